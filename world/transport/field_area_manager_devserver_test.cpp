// The area transport against the development venue server, signed in through the connection
// manager with the local account: a world with the local player on a floor, the markers "out",
// "start" (range 0) and "spot" (range 1), the model "Area/Test" (2 frames) carrying the scene
// "Scenes/AreaExtra" (3 frames), and the music "Bgm/Test". Frames are 1/60 s of game time with a
// short real sleep, so the network threads make progress.
#include "world/transport/field_area_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "client/network_client.h"
#include "devserver/server.h"
#include "engine/assets/asset_catalog.h"
#include "engine/assets/bundle_catalog.h"
#include "engine/audio.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/protected_store.h"
#include "foundation/constants/client_response.h"
#include "foundation/settings/host_settings.h"
#include "protocol/api/user.h"
#include "protocol/responses.h"
#include "startup/audio/audio_manager.h"
#include "startup/boot/error_dialog_hook.h"
#include "startup/connect/connection_manager.h"
#include "startup/connect/testing.h"
#include "startup/fade/fade.h"
#include "world/cameras/testing.h"
#include "world/transport/additive_field_region_scene.h"

namespace Scenes::Field {
namespace {

using namespace std::chrono_literals;
using Zuq::DevServer::EventKind;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::VenueServer;
using Zuq::Engine::LogLevel;
using Zuq::Engine::Vec3;
using Zuqg::Protocol::ResponseExtensions;
using Results = Util::FieldRegionManagerResponse;

// The one account of these tests: SetUp registers it and signs in with it, RecordBody writes it
// into the expected requests, and the drop test closes its connection by this id.
constexpr std::int64_t kUid = 5;
// This and the next constant select requests in the server's recorder by command, so they must
// equal the command ids the client sends.
constexpr std::int16_t kRecordAction = 0x1004;
constexpr std::int16_t kSendCurrentFieldArea = 0x100C;
// About 120 units from kStart, so a check within 1e-4 can never mistake a parked player for one
// who has arrived.
const Vec3 kOut{90, 0, 90};
const Vec3 kStart{5, 0, 5};
const Vec3 kSpot{-10, 2, 20};

// The state a test region's readying built, and what its release saw.
struct RegionLog {
  // Counted on entry to EnsureReadyRoutine, before the deliberate throw, so a readying that breaks
  // counts too.
  int readyings = 0;
  int releases = 0;
  // Both flags are sampled once, at the moment the region's wait for the model ends, and
  // overwritten by the next readying.
  bool extraLoadedWhenModelCame = false;
  bool modelCame = false;
};

// Holds a reference to the region's log, not a copy, and the manager keeps the context after the
// readying, so the region must outlive it.
class TestContext final : public InstanceContext {
 public:
  TestContext(AreaResponse response, RegionLog& log) : response_(std::move(response)), log_(log) {}
  AreaResponse Response() const override { return response_; }
  // Completes the future before returning and hands back no routine, since there is nothing left
  // to wait for.
  std::optional<Zuq::Engine::Routine> ReleaseRoutine(
      Util::FutureInternal<AreaResponse> future) override {
    ++log_.releases;
    future.Complete(Results::Success());
    return std::nullopt;
  }

 private:
  AreaResponse response_;
  RegionLog& log_;
};

// A region that waits for its model, notes whether the extra scene was there by then, and
// completes with a context of `readyResponse`.
class TestRegion final : public FieldRegion {
 public:
  std::int32_t subAreaId = 0;
  // Given to the context at the end of readying. Anything but a success makes the transport take
  // its failure path at step 6, before the context is kept.
  AreaResponse readyResponse = Results::Success();
  bool throws = false;
  RegionLog log;

  std::int32_t SubAreaId() const override { return subAreaId; }

 protected:
  // Either throws before any routine exists, leaving contextFuture uncompleted here, or returns
  // Run, which completes it once the model future is done.
  std::optional<Zuq::Engine::Routine> EnsureReadyRoutine(
      Util::FutureInternal<std::shared_ptr<InstanceContext>> contextFuture,
      ModelFuture modelFuture) override {
    ++log.readyings;
    if (throws) throw std::runtime_error("the region broke");
    return Run(this, contextFuture, modelFuture);
  }

 private:
  // Takes both futures by value: the routine's frame then holds its own copies, which stay valid
  // after EnsureReadyRoutine has returned.
  static Zuq::Engine::Routine Run(TestRegion* self,
                                  Util::FutureInternal<std::shared_ptr<InstanceContext>> context,
                                  ModelFuture model) {
    // ModelRoutine completes this future only after the scenes on the model's root have loaded, so
    // looking for "Extra" right after the wait checks that order. A failed model completes it as
    // well, with a null model, and the context is still delivered.
    co_await model;
    self->log.modelCame = model.Result().Model() != nullptr;
    self->log.extraLoadedWhenModelCame = self->world().FindObject("Extra") != nullptr;
    context.Complete(std::make_shared<TestContext>(self->readyResponse, self->log));
  }
};

class CountingDialogs final : public IErrorDialogHook {
 public:
  std::vector<std::string> shown;
  Zuq::Engine::Routine ShowRoutine(std::shared_ptr<const Zuq::Comm::Response> response,
                                   bool lock) override {
    // Folds the error code and the lock flag into one string, so a single comparison checks both,
    // as in "0-0001-00001 locked".
    shown.push_back(ResponseExtensions::ToErrorCode(response) + (lock ? " locked" : ""));
    // Ends at once, so the faded transport that awaits the dialog goes on and the screen can
    // clear.
    co_return;
  }
};

class TransportTest : public ::testing::Test {
 protected:
  TransportTest() {
    ServerOptions options;
    options.record = true;
    options.tick = 0ms;
    options.areas = {{1, 100, false}};
    options.default_area = 1;
    server_ = std::make_unique<VenueServer>(options);
    auto& world = w_.world;
    Zuq::Engine::IProtectedStore::Install(world,
                                          std::make_unique<Zuq::Engine::MemoryProtectedStore>());
    Zuq::Engine::BundleCatalog::Of(world).AddKey("Essentials", {});
    auto& localization = Zuq::Engine::Localization::Of(world);
    localization.AddLocale({"ja", "Japanese"});
    localization.SelectLocale("ja");
    auto& hosts = world.LoadSettingsAsset<Util::HostSettings>("HostSettings");
    // Points the client at the login port this server instance got. It has to be in place before
    // SetUp starts the sign-in.
    hosts.Current().overridableSettings.gameServerHost = {server_->host(),
                                                          server_->port(Role::Login), false, 1, ""};
    auto& network = world.CreateObject("Network");
    // Inactive while its components are added, so connectsAutomatically is already false when the
    // connection manager wakes. SetUp starts the sign-in itself, after the account is registered.
    network.SetActive(false);
    client_ = &network.AddComponent<ZuqgNetworkClient::NetworkClient>();
    connection_ = &network.AddComponent<ConnectionManager>();
    connection_->connectsAutomatically = false;
    network.SetActive(true);

    auto& audio = world.CreateObject("Audio");
    audio_ = &audio.AddComponent<Audio::AudioManager>();
    audio_->bgmAudioSource =
        world.CreateObject("Bgm", &audio.transform()).AddComponent<Zuq::Engine::AudioSource>();
    auto dialogs = std::make_unique<CountingDialogs>();
    // Taken before the move below: the world then owns the dialogs, and this pointer only observes
    // them.
    dialogs_ = dialogs.get();
    world.SetService<IErrorDialogHook>(std::move(dialogs));

    auto& catalog = Zuq::Engine::AssetCatalog::Of(world);
    catalog.AddAudioClip("Bgm/Test", {48000, 48000 * 60, 2});
    // Played between two entries into the region, so that the region's return to "Bgm/Test" shows
    // as a change.
    catalog.AddAudioClip("Bgm/Other", {48000, 48000 * 60, 2});
    catalog.AddScene(
        "Scenes/AreaExtra",
        [this](Zuq::Engine::Scene& scene) {
          ++extraBuilds_;
          scene.CreateObject("Extra");
        },
        Zuq::Engine::LoadProfile{3, ""});
    catalog.AddPrefab(
        "Area/Test",
        [](Zuq::Engine::SceneObject& root) {
          // The path has to be set while the prefab is built, because the component reads it in
          // OnFirstFrame. It sits on the root since ModelRoutine looks for these components there.
          root.AddComponent<AdditiveFieldRegionScene>().path = "Scenes/AreaExtra";
        },
        Zuq::Engine::LoadProfile{2, ""});

    out_ = &Marker("out", kOut, 0);
    // A yaw of 90 degrees turns the facing from +z to +x, which the first test reads back as a
    // forward of (1, 0, 0).
    Marker("start", kStart, 0, 90);
    Marker("spot", kSpot, 1, 180);
    // One unit thick around height 1.5, so its top is at 2, the height of kSpot. It reaches 3
    // units to each side of the marker, more than the marker's range of 1, so every landing point
    // has floor under it.
    w_.Box("SpotFloor", {-10, 1.5f, 20}, {6, 1, 6});
    auto& managerObject = world.CreateObject("FieldAreaManager");
    manager_ = &managerObject.AddComponent<FieldAreaManager>();
    manager_->outOfWorld = out_;
    me_ = &w_.player;
    region_ = &world.LoadSettingsAsset<TestRegion>("TestRegion");
    // Area 26 is expected as 0x1A in the area report and as action 100 + 26 = 126 in the action
    // log.
    region_->areaId = AreaId::Arena2023;
    region_->subAreaId = 3;
    region_->fieldModel = Util::AssetReferenceSceneObject("Area/Test");
    region_->bgm = Util::AssetReferenceAudioClip("Bgm/Test");
  }

  PositionMarker& Marker(std::string id, Vec3 at, float range, float yaw = 0) {
    auto& o = w_.world.CreateObject("Marker " + id);
    o.SetActive(false);  // registered under its id when it wakes
    o.transform().localPosition = at;
    o.transform().localRotation = Zuq::Engine::Quat::AngleAxis(yaw, {0, 1, 0});
    auto& marker = o.AddComponent<PositionMarker>();
    marker.id = std::move(id);
    marker.range = range;
    o.SetActive(true);
    return marker;
  }

  void SetUp() override {
    ConnectTesting::RegisterLocalAccount(*server_, w_.world, kUid);
    const auto signedIn = connection_->ConnectWithLocalAccountAsFuture();
    ASSERT_TRUE(StepUntil([&] { return signedIn.IsComplete(); }));
    ASSERT_TRUE(ResponseExtensions::IsSuccess(signedIn.Result()));
    w_.world.Step();
    // Drops the requests of the sign-in, so the tests can compare whole lists of commands instead
    // of searching in them.
    server_->recorder().Clear();
  }

  void Frame() { ConnectTesting::Frame(w_.world); }
  bool StepUntil(const std::function<bool()>& done) {
    return ConnectTesting::StepUntil(w_.world, done);
  }
  // An empty optional means the future never completed while stepping, which keeps a transport
  // that hangs apart from one that ended with a failure.
  std::optional<AreaResponse> Wait(const Util::Future<AreaResponse>& future) {
    if (!StepUntil([&] { return future.IsComplete(); })) return std::nullopt;
    return future.Result();
  }

  Vec3 PlayerAt() const { return me_->transform().Position(); }
  std::vector<std::vector<std::uint8_t>> Bodies(std::int16_t command) const {
    std::vector<std::vector<std::uint8_t>> bodies;
    for (const auto& r : server_->recorder().Requests(Role::Api, command)) bodies.push_back(r.body);
    return bodies;
  }
  std::vector<std::int16_t> ApiCommands() const {
    std::vector<std::int16_t> commands;
    for (const auto& r : server_->recorder().Requests(Role::Api)) commands.push_back(r.command);
    return commands;
  }
  // The expected body comes from the protocol's own serializer, so comparing with it checks the
  // field values sent. The byte layout is checked only for the area reports, whose bytes the tests
  // spell out.
  static std::vector<std::uint8_t> RecordBody(std::int32_t actionId, const std::string& remark) {
    Zuqg::Protocol::Api::RecordActionRequest request;
    request.Uid = kUid;
    request.ActionId = actionId;
    request.Remark = Zuqg::Protocol::Api::String300(remark);
    request.EnablesTracking = true;
    const auto bytes = request.ToByteString().ToArray();
    return {bytes.begin() + 10, bytes.end()};  // after the request header
  }
  int ExtraScenesLoaded() {
    const auto scenes = w_.world.Scenes().LoadedScenes();
    return static_cast<int>(std::count_if(scenes.begin(), scenes.end(),
                                          [](auto* s) { return s->Name() == "Scenes/AreaExtra"; }));
  }

  // The world owns the objects behind the raw pointers below. Members are destroyed in reverse
  // order, so the server goes before the world and its client.
  Scenes::Camera::Testing::CameraWorld w_;
  std::unique_ptr<VenueServer> server_;
  ZuqgNetworkClient::NetworkClient* client_ = nullptr;
  ConnectionManager* connection_ = nullptr;
  Audio::AudioManager* audio_ = nullptr;
  CountingDialogs* dialogs_ = nullptr;
  FieldAreaManager* manager_ = nullptr;
  PositionMarker* out_ = nullptr;
  Scenes::Character::MyPlayer* me_ = nullptr;
  TestRegion* region_ = nullptr;
  int extraBuilds_ = 0;
};

// On the ground plane exactly; the body settles a little into the floor it stands on.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 2e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(TransportTest, WithoutAnAreaThePlayerVisitsTheOutsideForOneFrameThenStandsOnTheMarker) {
  // The transport runs up to its first wait inside this call, so the player is parked before any
  // frame has passed.
  const auto future = manager_->TransportToAsFuture("start", nullptr);
  ExpectNear(PlayerAt(), kOut);  // frame N: parked
  Frame();
  ExpectNear(PlayerAt(), kStart);
  ExpectNear(me_->transform().Forward(), {1, 0, 0});
  int frames = 0;
  // Bounded, so a transport that never completes fails the count below instead of looping for
  // ever.
  while (!future.IsComplete() && frames < 60) {
    Frame();
    ++frames;
    ExpectNear(PlayerAt(), kStart);
  }
  // The settle time of 0.15 s at 60 frames a second is 9 frames, counted from the frame in which
  // the player reached the marker.
  EXPECT_EQ(frames, 9);
  EXPECT_TRUE(ResponseExtensions::IsSuccess(future.Result()));
  EXPECT_TRUE(Bodies(kSendCurrentFieldArea).empty());
  EXPECT_EQ(region_->log.releases, 0);
  EXPECT_EQ(manager_->Model(), nullptr);
}

TEST_F(TransportTest, EnteringARegionReportsRecordsAndPlaysItsMusic) {
  std::vector<AreaId> heard;
  manager_->AddOnAreaChanged([&](AreaId id) { heard.push_back(id); });
  EXPECT_EQ(heard, std::vector<AreaId>{AreaId::NoChange});  // at once

  const auto result = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(result);
  EXPECT_TRUE(ResponseExtensions::IsSuccess(*result));
  // Eight little-endian bytes: the sub-area 3 in the low four, the area 26 (0x1A) in the high
  // four.
  EXPECT_EQ(Bodies(kSendCurrentFieldArea),
            (std::vector<std::vector<std::uint8_t>>{{0x03, 0, 0, 0, 0x1A, 0, 0, 0}}));
  EXPECT_EQ(ApiCommands(), (std::vector<std::int16_t>{kSendCurrentFieldArea, kRecordAction}));
  EXPECT_EQ(Bodies(kRecordAction),
            (std::vector<std::vector<std::uint8_t>>{RecordBody(126, "{\"subAreaId\": 3}")}));
  EXPECT_EQ(heard, (std::vector<AreaId>{AreaId::NoChange, AreaId::Arena2023}));
  EXPECT_EQ(manager_->AreaId(), AreaId::Arena2023);
  ASSERT_TRUE(audio_->CurrentBaseAudioClipReference());
  EXPECT_EQ(audio_->CurrentBaseAudioClipReference()->AssetId(), "Bgm/Test");
  EXPECT_EQ(Zuq::Engine::AssetCatalog::Of(w_.world).AudioClipLoadCount("Bgm/Test"), 1);
  EXPECT_EQ(region_->log.readyings, 1);
  EXPECT_TRUE(region_->log.modelCame);
  EXPECT_TRUE(region_->log.extraLoadedWhenModelCame);
  EXPECT_NE(manager_->Model(), nullptr);
  // The instance hangs under the manager's own object, so destroying that object takes the model
  // along.
  EXPECT_EQ(&manager_->Model()->transform().Parent()->sceneObject(), &manager_->sceneObject());
  EXPECT_NE(dynamic_cast<TestContext*>(manager_->CurrentInstanceContext().get()), nullptr);
  ExpectNear(PlayerAt(), kStart);

  // The same region again: released, rebuilt and readied, its music set again; nothing sent.
  server_->recorder().Clear();
  audio_->ChangeBaseBgm(Util::AssetReferenceAudioClip("Bgm/Other"));
  const auto again = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(again);
  EXPECT_TRUE(ResponseExtensions::IsSuccess(*again));
  // Step 4 releases whatever context is held without comparing areas, so going to the same region
  // again still releases and rebuilds it.
  EXPECT_EQ(region_->log.releases, 1);
  EXPECT_EQ(region_->log.readyings, 2);
  // Built twice but loaded once: the old model's component unloaded its scene when the model was
  // destroyed, so entries do not pile up copies.
  EXPECT_EQ(extraBuilds_, 2);
  EXPECT_EQ(ExtraScenesLoaded(), 1);
  EXPECT_EQ(audio_->CurrentBaseAudioClipReference()->AssetId(), "Bgm/Test");
  // The area id equals the last one reported, so step 8 is skipped as a whole: no report, no
  // record and no event, which keeps the listener at two calls.
  EXPECT_TRUE(ApiCommands().empty());
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(TransportTest, ASubAreaWithTheTopBitSetFillsOnlyTheLowHalfAndLateAreasAreNotRecorded) {
  region_->subAreaId = -1;
  ASSERT_TRUE(
      ResponseExtensions::IsSuccess(*Wait(manager_->TransportToAsFuture("start", region_))));
  // A sub-area of -1 fills its own four bytes with 0xFF. Were its sign carried into the high half,
  // the area's 0x1A 0 0 0 would be damaged.
  EXPECT_EQ(Bodies(kSendCurrentFieldArea),
            (std::vector<std::vector<std::uint8_t>>{{0xFF, 0xFF, 0xFF, 0xFF, 0x1A, 0, 0, 0}}));
  EXPECT_EQ(Bodies(kRecordAction),
            (std::vector<std::vector<std::uint8_t>>{RecordBody(126, "{\"subAreaId\": -1}")}));

  server_->recorder().Clear();
  // Above the last recorded id of 99, so the area is reported and becomes the current one, but no
  // action 220 is logged. The enum has a fixed underlying type, so a value without an enumerator
  // is valid.
  region_->areaId = static_cast<AreaId>(120);
  region_->subAreaId = 0;
  ASSERT_TRUE(
      ResponseExtensions::IsSuccess(*Wait(manager_->TransportToAsFuture("start", region_))));
  EXPECT_EQ(Bodies(kSendCurrentFieldArea),
            (std::vector<std::vector<std::uint8_t>>{{0, 0, 0, 0, 120, 0, 0, 0}}));
  EXPECT_TRUE(Bodies(kRecordAction).empty());
  EXPECT_EQ(manager_->AreaId(), static_cast<AreaId>(120));
}

TEST_F(TransportTest, AFailingReadyingShutsTheClientDownOnceAndKeepsTheModel) {
  const auto failed = Results::IssueResponse(7);
  region_->readyResponse = failed;
  const auto result = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(result);
  // Shared pointers compare by address: this asks for the very object the region supplied, passed
  // on and not rebuilt.
  EXPECT_EQ(*result, failed);
  // The server notes the closing on its own threads, so the test waits for the events before it
  // counts them.
  EXPECT_TRUE(server_->recorder().WaitForEvent(Role::Api, EventKind::Closed, 3000ms));
  EXPECT_TRUE(server_->recorder().WaitForEvent(Role::Realtime, EventKind::Closed, 3000ms));
  EXPECT_EQ(server_->recorder().Count(Role::Api, EventKind::Closed), 1u);
  EXPECT_EQ(manager_->CurrentInstanceContext(), nullptr);
  // The failure path does not touch the model. It stays until the next model step or the manager's
  // end.
  EXPECT_NE(manager_->Model(), nullptr);
  EXPECT_TRUE(Bodies(kSendCurrentFieldArea).empty());
  ExpectNear(PlayerAt(), kOut);
}

TEST_F(TransportTest, AModelThatCannotBeMadeShutsTheClientDown) {
  // No prefab has this key, so the load fails while the region still readies with a success. The
  // failure can therefore come only from the model's own response.
  region_->fieldModel = Util::AssetReferenceSceneObject("Area/Missing");
  const auto result = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, Results::UnknownError());
  EXPECT_TRUE(server_->recorder().WaitForEvent(Role::Api, EventKind::Closed, 3000ms));
  EXPECT_EQ(manager_->Model(), nullptr);
  EXPECT_TRUE(Bodies(kSendCurrentFieldArea).empty());
  ExpectNear(PlayerAt(), kOut);
}

TEST_F(TransportTest, ATransportEndingWithoutAResultSaysSoAndFails) {
  region_->throws = true;
  const auto result = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, Results::UnknownError());
  EXPECT_TRUE(
      w_.world.Log().Contains(LogLevel::Error, "Future に結果が代入されないまま完了しました"));
  // The line moves on: the next transport runs.
  const auto next = Wait(manager_->TransportToAsFuture("start", nullptr));
  // The guard took the broken transport's ticket out of the line as its routine went. Had the
  // ticket stayed in front, this transport would wait for ever.
  ASSERT_TRUE(next);
  EXPECT_TRUE(ResponseExtensions::IsSuccess(*next));
}

TEST_F(TransportTest, AFailedReportLeavesThePlayerOutsideWithoutAShutdown) {
  server_->Script(Role::Api, kSendCurrentFieldArea, Reply{.status = 1});
  const auto result = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(result);
  ASSERT_TRUE(*result);
  // The command and status are those of the server's reply, which shows that it reached the caller
  // as it came.
  EXPECT_EQ((*result)->CmdId(), kSendCurrentFieldArea);
  EXPECT_EQ((*result)->ResultStatus(), 1);
  EXPECT_EQ(ApiCommands(), std::vector<std::int16_t>{kSendCurrentFieldArea});
  // The id changes only after a successful report, so a later transport to the same area will
  // report it again.
  EXPECT_EQ(manager_->AreaId(), AreaId::NoChange);
  ExpectNear(PlayerAt(), kOut);
  // Gives an unwanted shutdown time to reach the server before the count of closings is taken as
  // zero.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(server_->recorder().Count(Role::Api, EventKind::Closed), 0u);
  EXPECT_EQ(connection_->ConnectingState(), ConnectingState::Success);
}

TEST_F(TransportTest, AMissingMarkerIsAnErrorAndAFailure) {
  const auto result = Wait(manager_->TransportToAsFuture("nowhere", nullptr));
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, Results::UnknownError());
  EXPECT_TRUE(
      w_.world.Log().Contains(LogLevel::Error, "PositionMarker \"nowhere\" は見つかりません。"));
  // Parking comes before the marker is looked up, so an unknown marker leaves the player outside.
  ExpectNear(PlayerAt(), kOut);
}

TEST_F(TransportTest, TheFadedTransportFadesTheMusicOnlyWithMusicAndShowsItsFailure) {
  struct Case {
    IAreaInformation* area;
    const char* marker;
    bool fadesAudio;
    bool fails;
  };
  const Case cases[] = {{nullptr, "start", false, false},
                        {region_, "start", true, false},
                        {nullptr, "nowhere", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker + std::string(c.area ? " with the region" : ""));
    // The dialogs are shared by all cases, so an earlier failure would otherwise be counted again.
    dialogs_->shown.clear();
    manager_->TransportTo(c.marker, c.area);
    float lowestAudio = 1;
    int framesToDark = 0, framesDarkToClear = 0;
    Frame();
    ASSERT_TRUE(StepUntil([&] {
      lowestAudio = std::min(lowestAudio, audio_->FadeVolumeBias());
      const float level = Fading::Fade::Current()->Level();
      // Frames count towards the dark only until the level first reaches 1. From then on every
      // frame goes to the second counter, even when the level falls again: levels 0.5, 1, 0.5 give
      // one frame and then two.
      if (framesDarkToClear == 0 && level < 1) ++framesToDark;
      if (level >= 1 || framesDarkToClear > 0) ++framesDarkToClear;
      return !Fading::Fade::IsRunning();
    }));
    // Both screen fades at 1 a second: a second to dark and (after the transport) back.
    EXPECT_NEAR(framesToDark, 60, 2);
    // More than the 60 frames of the fade back, because the transport itself runs while the screen
    // is dark.
    EXPECT_GT(framesDarkToClear, 60);
    if (c.fadesAudio) {
      EXPECT_LT(lowestAudio, 0.05f);
    } else {
      // Without music the audio speeds are 0, so the volume must stay at exactly 1 and not merely
      // near it.
      EXPECT_EQ(lowestAudio, 1);
    }
    EXPECT_EQ(dialogs_->shown.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(dialogs_->shown[0], "0-0001-00001 locked");
    }
  }
}

TEST_F(TransportTest, TwoTransportsOfOneFrameRunOneAfterTheOther) {
  const auto first = manager_->TransportToAsFuture("start", region_);
  const auto second = manager_->TransportToAsFuture("spot", nullptr);
  bool parkedAgainBeforeFirstEnded = false;
  bool reachedStart = false;
  ASSERT_TRUE(StepUntil([&] {
    const bool atOut = Vec3::Distance(PlayerAt(), kOut) < 1e-3f;
    reachedStart = reachedStart || Vec3::Distance(PlayerAt(), kStart) < 1e-3f;
    // The player also stands outside before the first arrival, so being there counts as a second
    // parking only once the start has been reached.
    if (reachedStart && atOut && !first.IsComplete()) parkedAgainBeforeFirstEnded = true;
    return second.IsComplete();
  }));
  EXPECT_TRUE(reachedStart);
  EXPECT_FALSE(parkedAgainBeforeFirstEnded);
  EXPECT_TRUE(ResponseExtensions::IsSuccess(first.Result()));
  EXPECT_TRUE(ResponseExtensions::IsSuccess(second.Result()));
  EXPECT_EQ(region_->log.readyings, 1);
  // The marker's range of 1 plus a little slack for the height, since this distance includes the
  // body's settling into the floor.
  EXPECT_LT(Vec3::Distance(PlayerAt(), kSpot), 1.01f);
}

TEST_F(TransportTest, TheSpotTakesThePlayerWithinItsRangeAtItsHeightTheCameraBehind) {
  Frame();
  ASSERT_EQ(w_.manager->CurrentCameraController(), w_.orbit);
  // Repeated because any point within the range is a valid landing, and the limits have to hold
  // for each of them.
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const auto result = Wait(manager_->TransportToAsFuture("spot", nullptr));
    ASSERT_TRUE(result && ResponseExtensions::IsSuccess(*result));
    const Vec3 at = PlayerAt();
    EXPECT_LE(std::hypot(at.x - kSpot.x, at.z - kSpot.z), 1.0f);
    EXPECT_NEAR(at.y, kSpot.y, 2e-3f);
    EXPECT_NEAR(Vec3::Distance(w_.CameraPosition(), w_.Eye()), 3, 1e-3f);
    // Behind the player: the marker faces -z, so the camera stands on its +z side.
    EXPECT_NEAR(w_.CameraPosition().z - w_.Eye().z, 3, 1e-3f);
  }
}

TEST_F(TransportTest, LeavingTheRegionReleasesItAndDropsTheModel) {
  ASSERT_TRUE(
      ResponseExtensions::IsSuccess(*Wait(manager_->TransportToAsFuture("start", region_))));
  ASSERT_NE(manager_->Model(), nullptr);
  const auto result = Wait(manager_->ExitFromCurrentRegionAsFuture());
  ASSERT_TRUE(result);
  EXPECT_TRUE(ResponseExtensions::IsSuccess(*result));
  EXPECT_EQ(manager_->Model(), nullptr);
  // The empty area is an area like others to the transport: it readies with a plain context, which
  // replaces the region's. So the manager holds a context here, not null.
  ASSERT_NE(manager_->CurrentInstanceContext(), nullptr);
  const InstanceContext& plain = *manager_->CurrentInstanceContext();
  EXPECT_EQ(typeid(plain), typeid(InstanceContext));
  EXPECT_EQ(region_->log.releases, 1);
  EXPECT_EQ(manager_->AreaId(), AreaId::Arena2023);  // never reset
  EXPECT_EQ(Zuq::Engine::AssetCatalog::Of(w_.world).RefCount("Area/Test"), 0);
  // The scene is unloaded asynchronously once the model's component is destroyed, so it may need
  // some frames to disappear.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(ExtraScenesLoaded(), 0);
  ExpectNear(PlayerAt(), kOut);
}

// The start-up holds disconnection handling off while the main scene moves the player in; a
// drop then sets the live state back to Idle. The transport goes on on the attempt's mark and
// ends (its report finds no connection) instead of waiting for ever.
TEST_F(TransportTest, ADropWhileHandlingIsSuspendedDoesNotHoldTheTransportForEver) {
  // Has to come before the drop, so that the connection falls back to Idle with its handling held
  // off.
  connection_->SuspendDisconnectionHandling();
  ASSERT_TRUE(server_->CloseClient(Role::Api, kUid));
  ASSERT_TRUE(StepUntil([&] { return connection_->ConnectingState() == ConnectingState::Idle; }));
  const auto result = Wait(manager_->TransportToAsFuture("start", region_));
  ASSERT_TRUE(result);
  // Step 7 lets the transport through on the mark of the earlier sign-in, and the report then
  // fails for want of a connection. The area therefore stays NoChange.
  EXPECT_FALSE(ResponseExtensions::IsSuccess(*result));
  EXPECT_EQ(manager_->AreaId(), AreaId::NoChange);
  connection_->ResumeDisconnectionHandling();
}

}  // namespace
}  // namespace Scenes::Field
