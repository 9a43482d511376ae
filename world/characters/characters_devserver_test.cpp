// Two clients in one area of the development venue server, each on a world of its own: A has the
// local player, walking and jumping on scripted input; B puts a remote player on A's view and
// replays what A's records say. Frames are 1/60 s of game time, paced to real time so the
// position timer samples A as a real run would.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "client/test_support.h"
#include "devserver/server.h"
#include "foundation/core/scene_hooks.h"
#include "protocol/responses.h"
#include "startup/connect/connection_manager.h"
#include "world/characters/other_player.h"
#include "world/characters/testing.h"

namespace Scenes::Character {
namespace {

using Zuq::DevServer::Role;
using Zuq::Engine::Key;
using Zuq::Engine::Vec3;
using Zuqg::Protocol::ResponseExtensions;
using ZuqgNetworkClient::NetworkClient;
using ZuqgNetworkClient::NetworkView;
using GroundingState = Common::InGameCharacter::GroundingState;

const Zuq::DevServer::Account kA = Zuq::DevServer::MakeTestAccount(21, "alice");
const Zuq::DevServer::Account kB = Zuq::DevServer::MakeTestAccount(22, "bob");
constexpr std::int32_t kArea = 7;
constexpr int kRemoteLayer = 8;
constexpr std::int16_t kUpdateBasicInformation2 = 0x1006;
constexpr std::int16_t kGetUserBasicInformation2 = 0x1007;
constexpr std::int16_t kAddMyBadge = 0x1008;

// The connection hook the local player takes its client from.
class ConnectionSource final : public Zuq::Engine::Component, public Util::IConnectionSource {
 public:
  NetworkClient* client = nullptr;
  NetworkClient* Client() const override { return client; }
  std::optional<std::string> KavuToken() const override { return std::nullopt; }
  std::optional<bool> IsAdministrator() const override { return std::nullopt; }
  bool SetAdministrator(bool) override { return false; }
};

// One client with its world. `client` refers to a component inside `w`, so `w` must stay declared
// first: it is built before the reference is bound.
struct Side {
  Testing::CharacterWorld w;
  NetworkClient& client;

  Side(Zuq::DevServer::VenueServer& server, const Zuq::DevServer::Account& account)
      : client(w.world.CreateObject("Network").AddComponent<NetworkClient>()) {
    client.ServerAddress = server.host();
    client.ServerPort = server.port(Role::Login);
    client.Guid = ZuqgNetworkClient::testing::ToVector(account.guid);
    client.Key = ZuqgNetworkClient::testing::ToVector(account.key);
    client.RegionId = "JP";
    client.LanguageId = "ja";
  }
};

Zuq::DevServer::ServerOptions Options() {
  Zuq::DevServer::ServerOptions options;
  options.record = true;
  options.record_positions = false;
  options.accounts = {kA, kB};
  options.areas = {{kArea, 100, false}};
  return options;
}

class CharactersOverTheServerTest : public ::testing::Test {
 protected:
  // B is subscribed and in the area before A enters, so A's arrival raises the view that `remote_`
  // is taken from. The last wait gives that remote up to 8 s to come within 0.1 of A.
  void SetUp() override {
    // A's world is made last, so it is the thread's current world its player's hooks read.
    b_.client.OnNetworkViewCreated.Subscribe([this](NetworkView& view) {
      auto& o = b_.w.Character<Common::InGameCharacterPassive>("Remote", {0, 0, 0}, kRemoteLayer);
      auto& other = o.AddComponent<OtherPlayer>();
      o.SetActive(true);
      other.AttachNetworkView(view);
      // The uid check keeps `remote_` to the view that stands for A.
      if (view.UserId() == kA.uid) remote_ = &other;
    });
    // The source must be in place before A's first frame, when MyPlayer looks for it once.
    a_.w.world.CreateObject("Connection").AddComponent<ConnectionSource>().client = &a_.client;
    me_ = &a_.w.LocalPlayer({10, 0, 0}, nullptr);
    b_.client.GetNetworkPlayer().Position({20, 0, 0});
    ASSERT_TRUE(SignInAndEnter(b_));
    ASSERT_TRUE(SignInAndEnter(a_));
    ASSERT_TRUE(Run([&] { return RemoteNearA(0.1f); }, 8.0));
  }

  // Logs in, then enters the area, giving each request up to 5 s of frames. A request that times
  // out or is answered with a failure returns false; the response is read only after completion.
  bool SignInAndEnter(Side& side) {
    const auto login = side.client.LoginAsFuture2();
    if (!Run([&] { return login->IsComplete(); }, 5.0) ||
        !ResponseExtensions::IsSuccess(login->Response().Response)) {
      return false;
    }
    const auto room = side.client.EnterRoomAsFuture2(kArea);
    return Run([&] { return room->IsComplete(); }, 5.0) &&
           ResponseExtensions::IsSuccess(room->Response().Response);
  }

  // A frame of each world, paced to real time.
  void Frame() {
    a_.w.world.Step();
    b_.w.world.Step();
    ++frames_;
    // The deadline counts from `start_`, not from the previous frame, so oversleeping does not add
    // up: frame 60 is due at 1.00002 s, and a frame that is already late does not wait.
    std::this_thread::sleep_until(start_ + std::chrono::microseconds(frames_ * 16'667));
    // Called after both worlds have stepped, so a hook compares A and the remote at the same
    // frame.
    if (onFrame_) onFrame_();
  }
  // Frames until `done` holds, at most `seconds` of them.
  bool Run(const std::function<bool()>& done, double seconds) {
    // 2.0 s is 120 frames. The condition is checked before each frame and once more after the
    // last, so a result of the final frame still counts.
    for (int i = 0; i < seconds * 60; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Run(double seconds) {
    Run([] { return false; }, seconds);
  }
  bool RemoteNearA(float within) const {
    return remote_ &&
           Vec3::Distance(remote_->transform().Position(), me_->transform().Position()) < within;
  }
  std::size_t Count(std::int64_t uid, std::int16_t command) {
    std::size_t n = 0;
    // Both clients talk to the same server, so the uid separates their requests.
    for (const auto& r : server_.recorder().Requests(Role::Api, command)) n += r.uid == uid;
    return n;
  }

  // The sides read the server's host and login port as they are built, so it is declared first;
  // destruction runs backwards, and both worlds go before the server.
  Zuq::DevServer::VenueServer server_{Options()};
  Side b_{server_, kB};
  Side a_{server_, kA};
  MyPlayer* me_ = nullptr;
  OtherPlayer* remote_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  long frames_ = 0;
  // Set by a test to a lambda over its own locals, so no frame may run once the test body has
  // ended.
  std::function<void()> onFrame_;
};

TEST_F(CharactersOverTheServerTest, ARunningJumpIsReplayedOnce) {
  std::optional<Vec3> aLanding;
  std::optional<Vec3> remoteLanding;
  bool aAirborne = false;
  onFrame_ = [&] {
    const bool airborne = me_->Body()->State() != GroundingState::OnGround;
    if (aAirborne && !airborne && !aLanding) aLanding = me_->transform().Position();
    aAirborne = airborne;
    auto* jump = std::get_if<OtherPlayer::Jump>(&remote_->CurrentAction().kind);
    // A jump action may begin while the remote is still on the ground, so ground contact counts as
    // the landing only after takeoff.
    if (jump && jump->alreadyTookOff && remote_->GetGroundingState() == GroundingState::OnGround &&
        !remoteLanding) {
      remoteLanding = remote_->transform().Position();
    }
  };
  // D stays down until A has landed, so the takeoff has horizontal speed and is sent as a
  // RunningJump.
  a_.w.input.Hold(Key::D);
  Run(2.0);
  a_.w.input.Press(Key::Space);
  ASSERT_TRUE(Run([&] { return aLanding.has_value(); }, 2.0));
  a_.w.input.Release(Key::D);
  Run(0.1);
  Run(1.0);
  EXPECT_TRUE(RemoteNearA(0.1f)) << remote_->transform().Position().x << " against "
                                 << me_->transform().Position().x;
  // A repeats the jump's record with the same counter while it is in the air, so the remote must
  // take the repeats as one jump.
  EXPECT_EQ(remote_->JumpsStarted(), 1);
  ASSERT_TRUE(remoteLanding.has_value());
  EXPECT_LT(Vec3::Distance(*remoteLanding, *aLanding), 0.1f)
      << remoteLanding->x << " against " << aLanding->x;
}

TEST_F(CharactersOverTheServerTest, EquipmentChangesReachTheOtherClientOnce) {
  Common::AvatarEquipments first(Race::KOY, 1, 2, 1, 0, 0, 3, 0, 1, 0, 128);
  Common::AvatarEquipments second(Race::TQF, 4, 3, 2, 1, 1, 2, 2, 0, 0, 100);
  Common::AvatarEquipments third(Race::RXF, 0, 1, 0, 0, 0, 1, 1, 0, 0, 128);
  // B has fetched one record by now, the base for the count of 2 below.
  ASSERT_TRUE(Run([&] { return Count(kB.uid, kGetUserBasicInformation2) == 1; }, 2.0));

  // Before the record is known the avatar changes here only.
  me_->StartRoutine(me_->UpdateEquipment(first));
  Run(0.2);
  EXPECT_TRUE(a_.w.world.Log().Contains(
      Zuq::Engine::LogLevel::Warning,
      "BasicInformation が設定される前の装備更新はフィードバックされません"));
  EXPECT_EQ(Count(kA.uid, kUpdateBasicInformation2), 0u);

  Zuqg::Protocol::Api::BasicInformation2 record;
  record.DisplayName.Str("alice");
  me_->BasicInformation = record;
  me_->StartRoutine(me_->UpdateEquipment(first));  // equal: nothing
  Run(0.2);
  EXPECT_EQ(Count(kA.uid, kUpdateBasicInformation2), 0u);
  EXPECT_EQ(me_->EquipmentVersion(), 0);

  // The new set is uploaded and the version steps to 1 once the reply is in. The version travels
  // with A's position records, and its change makes B fetch A's record again.
  me_->StartRoutine(me_->UpdateEquipment(second));
  ASSERT_TRUE(Run([&] { return me_->EquipmentVersion() == 1; }, 2.0));
  EXPECT_EQ(Count(kA.uid, kUpdateBasicInformation2), 1u);
  ASSERT_TRUE(Run([&] { return remote_->AvatarEquipments() == second; }, 3.0));
  // A further second would show a repeated fetch: one at the start and one for `second` make 2.
  Run(1.0);
  EXPECT_EQ(Count(kB.uid, kGetUserBasicInformation2), 2u);
  EXPECT_EQ(remote_->AvatarEquipments(), second);

  // A refused upload still steps the version.
  Zuq::DevServer::Reply refused;
  refused.status = 1;
  server_.Script(Role::Api, kUpdateBasicInformation2, refused);
  me_->StartRoutine(me_->UpdateEquipment(third));
  ASSERT_TRUE(Run([&] { return me_->EquipmentVersion() == 2; }, 2.0));
  EXPECT_EQ(Count(kA.uid, kUpdateBasicInformation2), 2u);
}

TEST_F(CharactersOverTheServerTest, BadgesGoThroughTheConnection) {
  // Without a connection manager nothing is sent.
  me_->StartRoutine(me_->UpdateBadgesBitMask(0x2000));
  Run(0.2);
  EXPECT_TRUE(a_.w.world.Log().Contains(Zuq::Engine::LogLevel::Warning,
                                        "ConnectionManager がないためバッジを追加できません"));
  EXPECT_EQ(Count(kA.uid, kAddMyBadge), 0u);

  auto& manager = a_.client.sceneObject().AddComponent<ConnectionManager>();
  // Automatic connecting is turned off before the manager's first frame, so this client keeps the
  // connection SetUp made.
  manager.connectsAutomatically = false;
  bool done = false;
  // The player and the flag go in as parameters, not captures: parameters live in the coroutine's
  // frame, while the lambda itself is gone once this statement ends.
  me_->StartRoutine([](MyPlayer& me, bool& done) -> Zuq::Engine::Routine {
    co_await me.UpdateBadgesBitMask(0x4000);
    done = true;
  }(*me_, done));
  ASSERT_TRUE(Run([&] { return done; }, 2.0));
  EXPECT_EQ(Count(kA.uid, kAddMyBadge), 1u);
  EXPECT_EQ(manager.BadgesBitMask() & 0x4000, 0x4000);
}

}  // namespace
}  // namespace Scenes::Character
