// The client from its first scene to a player standing in a world of the development venue
// server, on the real clock, with TLS on every role: the deep link and the login page, the
// failures that return to the start scene, and a drop in the world that reconnects.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include "app/friend/friend.h"
#include "app/main/main_scene_director.h"
#include "app/startup/start_up_scene.h"
#include "app/testing/app_world.h"
#include "app/ui/status_texts.h"
#include "devserver/wire.h"
#include "engine/application.h"
#include "engine/localization/localization.h"
#include "engine/localization/localize_string_event.h"
#include "engine/scene_object.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "foundation/constants/client_response.h"
#include "foundation/input/control_input_manager.h"
#include "protocol/api/lobby.h"
#include "protocol/api/user.h"
#include "protocol/responses.h"
#include "startup/audio/audio_manager.h"
#include "startup/connect/connection_manager.h"
#include "startup/fade/fade.h"
#include "startup/resource_gate/resource_gate.h"
#include "world/characters/my_player.h"
#include "world/characters/other_player.h"
#include "world/transport/field_area_manager.h"
#include "world/transport/field_region.h"

namespace Scenes {
namespace {

using namespace std::chrono_literals;
using Testing::AppWorld;
using Testing::AppWorldOptions;
using Zuq::DevServer::Fault;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::Engine::Application;
using Zuq::Engine::LogLevel;
using Zuqg::Protocol::ResponseExtensions;

// Asks for everything at once, because connection, main scene and fade finish at different times.
// The initialization response only has to be present here; whether it is a success is for the
// caller to check.
bool InTheWorld(AppWorld& app) {
  auto* manager = ConnectionManager::Current();
  auto* director = MainSceneDirector::Current();
  return manager && manager->ConnectingState() == ConnectingState::Success && director &&
         director->InitializationResponse() && !Fading::Fade::IsRunning() &&
         app.world->Scenes().FindLoaded(MainSceneDirector::SceneKey);
}

// Counts the web requests whose note starts with the fetch path: rfind with position 0 can match
// only at the beginning, and each comparison adds 0 or 1. A result of 1 shows that one sign-in
// took place.
std::size_t AccountFetches(AppWorld& app) {
  std::size_t fetches = 0;
  for (const auto& request : app.server->recorder().Requests(Role::Web)) {
    fetches += request.note.rfind("/api/fetch/", 0) == 0;
  }
  return fetches;
}

// Looked up afresh on each call, because reloading the start scene replaces the director and its
// view. Null while no director exists.
Zuq::Engine::WebView* LoginView(AppWorld&) {
  auto* director = StartUpSceneDirector::Current();
  return director ? director->webView.Get() : nullptr;
}

// Gives the form in which the recorder keeps a body, so an expected request can be compared byte
// for byte. The serialized request must have at least 10 bytes.
std::vector<std::uint8_t> BodyOf(const Zuq::Comm::Request& request) {
  auto bytes = request.ToByteString().ToArray();
  return {bytes.begin() + 10, bytes.end()};  // after the request header
}

// The text a localizer on the named object of the main scene shows now.
std::string ShownText(AppWorld& app, std::string_view objectName) {
  for (auto* localizer : app.world->FindObjectsOfType<Zuq::Engine::LocalizeStringEvent>()) {
    if (localizer->sceneObject().Name() == objectName) {
      return localizer->StringReference().GetLocalizedString(*app.world);
    }
  }
  // Differs from an empty text, so a missing object shows up as such in a failed comparison.
  return "(none)";
}

std::vector<std::int64_t> RemoteUsers(AppWorld& app) {
  std::vector<std::int64_t> users;
  for (auto* other : app.world->FindObjectsOfType<Character::OtherPlayer>()) {
    users.push_back(other->UserId());
  }
  // Sorted so that comparisons do not depend on the order in which objects are found. Duplicates
  // are kept on purpose: a user created twice gives {31, 31} and fails the test.
  std::sort(users.begin(), users.end());
  return users;
}

// Follows one sign-in to its end: no login page, the reports sent to the server, the status texts
// and the other users. Visitor 31 is in the area before the player and 32 enters afterwards, which
// covers both ways of learning about someone.
TEST(StartUpTest, ADeepLinkAtLaunchSignsInWithoutTheLoginPage) {
  AppWorldOptions options;
  options.visitors = {Zuq::DevServer::MakeTestAccount(31, "early"),
                      Zuq::DevServer::MakeTestAccount(32, "late")};
  AppWorld app(std::move(options));
  ASSERT_TRUE(app.EnterArea(*app.visitors[0]));
  // Set before Start, so the link is already waiting when the start-up director looks for a
  // parameter.
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  std::size_t pagesLoaded = 0;
  bool sawView = false;
  // The view is sampled during the wait because it belongs to the start scene. pagesLoaded keeps
  // the highest count seen, and sawView proves that a view was looked at, without which a count of
  // 0 would mean nothing.
  ASSERT_TRUE(app.RunUntil(
      [&] {
        if (auto* view = LoginView(app)) {
          sawView = true;
          pagesLoaded = std::max(pagesLoaded, view->LoadedUrls().size());
        }
        return InTheWorld(app);
      },
      10s));

  auto& manager = app.Manager();
  EXPECT_EQ(*MainSceneDirector::Current()->InitializationResponse(),
            Util::MainSceneResponse::Success());
  EXPECT_TRUE(Util::ControlInputManager::Current()->IsMasterEnabled());
  EXPECT_TRUE(sawView);
  EXPECT_EQ(pagesLoaded, 0u);
  EXPECT_EQ(AccountFetches(app), 1u);
  EXPECT_EQ(Zuq::Engine::Localization::Of(*app.world).SelectedLocale()->code, "ja");
  auto* me = Character::MyPlayer::Current(*app.world);
  ASSERT_TRUE(me);
  ASSERT_TRUE(me->BasicInformation);
  EXPECT_EQ(me->BasicInformation->DisplayName.Str(), "Tester");
  // Zero means that the suspension made before connecting was matched by the resume on success.
  EXPECT_EQ(manager.DisconnectionHandlingSuspensionCounter(), 0);

  // The entrance was reported as area 1, sub-area 0, and its entry recorded.
  Zuqg::Protocol::Api::SendCurrentFieldAreaRequest report;
  // Area 1 sits in the upper 32 bits and the lower ones stay 0, giving 4294967296. The cast comes
  // before the shift because shifting a 32-bit int by 32 is undefined.
  report.FieldAreaId = std::int64_t{1} << 32;
  const auto reports = app.server->recorder().Requests(Role::Api, 0x100C);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].body, BodyOf(report));
  Zuqg::Protocol::Api::RecordActionRequest entry;
  entry.Uid = AppWorld::kTokenUid;
  entry.ActionId = 101;
  entry.Remark = Zuqg::Protocol::Api::String300(R"({"subAreaId": 0})");
  entry.EnablesTracking = true;
  bool recorded = false;
  // Polled, since the record may arrive after the world is entered. Other actions can use the same
  // request code, so one matching body among them is enough.
  ASSERT_TRUE(app.RunUntil([&] {
    for (const auto& r : app.server->recorder().Requests(Role::Api, 0x1004)) {
      recorded = recorded || r.body == BodyOf(entry);
    }
    return recorded;
  }));

  // Once the real-time link has left its zero-position lock the player's place goes out.
  const auto enteredAt = std::chrono::steady_clock::now();
  bool placed = false;
  ASSERT_TRUE(app.RunUntil(
      [&] {
        for (const auto& r : app.server->recorder().Requests(Role::Realtime, 0)) {
          // Skips positions sent before this point and those of other users.
          if (r.at < enteredAt || r.uid != AppWorld::kTokenUid) continue;
          Zuq::DevServer::Reader position(r.body);
          // The declarators are evaluated from left to right, so the three reads follow the order
          // of the bytes.
          const float x = position.F32(), y = position.F32(), z = position.F32();
          // Height alone does not count as having a place: (0, 1.5, 0) is still rejected, while
          // (2, 0, 0) is accepted.
          placed = placed || ((x != 0 || z != 0) && std::isfinite(y));
        }
        return placed;
      },
      3s));

  // The status texts: the server, the clock at +09:00 and the area's name.
  EXPECT_EQ(ShownText(app, "Status"), "[JP, 1]");
  EXPECT_EQ(ShownText(app, "AreaName"), "エントランス");
  std::string clockText;
  auto* clock = app.world->FindObjectsOfType<NetworkClockSetter>().front();
  clock->onUpdate.Add([&](const std::string& text) { clockText = text; });
  // Leaves time for the clock to update after the handler was added.
  app.RunFor(50ms);
  EXPECT_NE(clockText.find(" +09:00"), std::string::npos) << clockText;

  ASSERT_TRUE(app.RunUntil([&] { return RemoteUsers(app) == std::vector<std::int64_t>{31}; }));
  ASSERT_TRUE(app.EnterArea(*app.visitors[1]));
  EXPECT_TRUE(app.RunUntil([&] {
    return RemoteUsers(app) == std::vector<std::int64_t>{31, 32};
  })) << "the later user by the creation event, and nobody twice";
  // Time for a late duplicate to appear; the exact comparison below would then fail.
  app.RunFor(300ms);
  EXPECT_EQ(RemoteUsers(app), (std::vector<std::int64_t>{31, 32}));
}

// The outpost outlives scene loads, so a count other than one means it was lost or doubled. The
// condition also holds before a first attempt, so tests of a failure answer the error dialog
// before they wait for it.
bool InStartUp(AppWorld& app) {
  auto outposts = app.world->FindObjectsOfType<StartUpSceneOutpost>();
  return outposts.size() == 1 && outposts[0]->IsReady && !Fading::Fade::IsRunning() &&
         app.world->Scenes().FindLoaded(StartUpSceneDirector::SceneName) &&
         !app.world->Scenes().FindLoaded(MainSceneDirector::SceneKey);
}

// A missing manager or source counts as silence. Without parameters it can be passed to RunUntil
// directly.
bool MusicPlaying() {
  auto* audio = Audio::AudioManager::Current();
  return audio && audio->bgmAudioSource && audio->bgmAudioSource->IsPlaying();
}

// Checks what must change and what must stay: the online marks follow the users in view, while the
// server and area texts keep their last value where the new area supplies none.
TEST(StartUpTest, InTheWorldTheStatusFollowsNormalAreasAndTheFollowedUsersInView) {
  AppWorldOptions options;
  options.visitors = {Zuq::DevServer::MakeTestAccount(31, "near")};
  AppWorld app(std::move(options));
  ASSERT_TRUE(app.EnterArea(*app.visitors[0]));
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  // Also waits for the visitor to appear, since the online mark checked below depends on a user in
  // view.
  ASSERT_TRUE(app.RunUntil([&] { return InTheWorld(app) && !RemoteUsers(app).empty(); }, 10s));
  EXPECT_TRUE(MusicPlaying());

  // The following panel marks the user in view online.
  auto& panelObject = app.world->CreateObject("Following");
  auto& panel = panelObject.AddComponent<Friend>();
  panel.networkClient =
      Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient>(app.Manager().NetworkClient());
  panel.followingGroup = Zuq::Engine::Ref<Zuq::Engine::LayoutGroup>(
      &panelObject.AddComponent<Zuq::Engine::VerticalLayoutGroup>());
  std::vector<Zuq::Engine::Text*> rows;
  // The rows must exist before the list is updated. There is one for each id: 31 is the visitor in
  // the area, 99 is nobody here.
  for (int i = 0; i < 2; ++i) {
    auto& row = app.world->CreateObject("Row", &panelObject.transform());
    row.AddComponent<FollowingEntry>();
    rows.push_back(&row.AddComponent<Zuq::Engine::Text>());
  }
  panel.SetFriendUserIds(std::vector<std::int64_t>{31, 99}, 0);
  panel.UpdateFollowingList();
  EXPECT_EQ(rows[0]->text(), "[ONLINE] UID: 31");
  EXPECT_EQ(rows[1]->text(), "[OFFLINE] UID: 99");

  // An event area's server leaves the server text; an area without a name leaves the name.
  const auto switched =
      app.Manager().SwitchAreaServerAsFuture(2, ConnectionManager::AreaTypeEnum::EventArea);
  ASSERT_TRUE(app.RunUntil([&] { return switched.IsComplete(); }));
  ASSERT_TRUE(ResponseExtensions::IsSuccess(switched.Result()));
  // Without these frames an unchanged text would prove nothing, as it might not have been
  // refreshed yet.
  app.RunFor(50ms);
  EXPECT_EQ(ShownText(app, "Status"), "[JP, 1]");
  auto& street = app.world->LoadSettingsAsset<Field::FieldRegionSimple>("Street");
  street.areaId = Field::AreaId::MainStreet;
  const auto moved =
      Field::FieldAreaManager::Current()->TransportToAsFuture("InitialPosition", &street);
  ASSERT_TRUE(app.RunUntil([&] { return moved.IsComplete(); }));
  ASSERT_TRUE(ResponseExtensions::IsSuccess(moved.Result()));
  // Shows that the area did change, so the old name below is kept for want of a new one and not
  // because the transport failed.
  EXPECT_EQ(Field::FieldAreaManager::Current()->AreaId(), Field::AreaId::MainStreet);
  EXPECT_EQ(ShownText(app, "AreaName"), "エントランス");
}

TEST(StartUpTest, TheMainSceneWaitsBehindTheDownloadConfirmation) {
  // The process id keeps test runs in parallel from sharing a directory.
  const auto content =
      std::filesystem::temp_directory_path() / ("zuq-app-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(content / "bundles");
  // The 2000 characters match the size given in the catalog entry below. The temporary stream
  // closes at the end of the statement, so the file is complete before the server starts.
  std::ofstream(content / "bundles" / "essentials") << std::string(2000, 'e');
  AppWorldOptions options;
  options.server = [&](Zuq::DevServer::ServerOptions& o) { o.content_dir = content.string(); };
  options.contentCatalog["Essentials"] = {{"essentials", "h1", 2000, "/bundles/essentials"}};
  AppWorld app(std::move(options));
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  ASSERT_TRUE(app.RunUntil([&] { return app.FindWindow("DownloadConfirmationDialog"); }));
  // Gives the main scene time to load if it did not wait for the answer.
  app.RunFor(300ms);
  EXPECT_FALSE(app.world->Scenes().FindLoaded(MainSceneDirector::SceneKey));
  EXPECT_EQ(app.Manager().ConnectingState(), ConnectingState::EnsuringExternalResources);
  ASSERT_TRUE(app.AnswerWindow("DownloadConfirmationDialog", true));
  EXPECT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
  std::filesystem::remove_all(content);
}

// Here the sign-in succeeds and a later step fails, so a live connection has to be closed on the
// way back to the start scene, without a notice about the disconnection.
TEST(StartUpTest, AnAreaReportRefusedAfterSignInShutsDownAndReturnsToTheStart) {
  AppWorld app;
  app.server->Script(Role::Api, 0x100C, Reply{.status = 1});
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  // The code names its cause: 100C is the refused request and 00001 the scripted status 1.
  EXPECT_NE(text->find("2-100C-00001"), std::string::npos) << *text;
  ASSERT_TRUE(app.RunUntil([&] { return InStartUp(app); }, 5s));
  // A notice caused by the shutdown could come late, so its absence is checked only after half a
  // second in the start scene.
  app.RunFor(500ms);
  EXPECT_FALSE(app.OkDialogText()) << "no disconnection notice";
  // Removed by the failure path before it accepts a new attempt.
  EXPECT_FALSE(app.Manager().UserInformation());
}

TEST(StartUpTest, TheLoginPageHandsTheTokenOverOnceAndASecondMessageIsIgnored) {
  AppWorld app;
  app.Start();
  ASSERT_TRUE(
      app.RunUntil([&] { return LoginView(app) && !LoginView(app)->CurrentUrl().empty(); }));
  auto* view = LoginView(app);
  // Built at run time because the port is known only from the running server.
  const std::string page =
      "https://localhost:" + std::to_string(app.server->port(Role::Web)) + "/login/webview";
  EXPECT_EQ(view->CurrentUrl(), page);
  const std::string message = "zuqview://" + AppWorld::EncodedToken();
  // No frame runs between the two messages, so the second arrives while the first attempt is only
  // starting and must be refused by IsReady.
  ASSERT_TRUE(view->PostMessage(message));
  ASSERT_TRUE(view->PostMessage(message));
  EXPECT_TRUE(app.Logged(LogLevel::Warning, "フックパラメータを無視しました: WebView"));
  // Searches the whole log, not just the warning, so the token may not appear in an entry from any
  // other step either.
  for (const auto& entry : app.world->Log().Entries()) {
    EXPECT_EQ(entry.text.find(AppWorld::EncodedToken()), std::string::npos) << entry.text;
  }
  ASSERT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
  EXPECT_EQ(AccountFetches(app), 1u);
}

// Covers recovery: after a refused token the same outpost has to accept another one without a
// restart.
TEST(StartUpTest, ARefusedAccountShowsItsCodeReturnsToTheStartAndANewTokenSucceeds) {
  AppWorld app;
  app.Start();
  ASSERT_TRUE(
      app.RunUntil([&] { return LoginView(app) && !LoginView(app)->CurrentUrl().empty(); }));
  ASSERT_TRUE(LoginView(app)->PostMessage("zuqview://" + AppWorld::EncodedToken("unknown")));
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("0-0002-00103"), std::string::npos) << *text;
  // The kept outpost must still be the only one, not joined by a copy from the reloaded scene.
  auto outposts = app.world->FindObjectsOfType<StartUpSceneOutpost>();
  ASSERT_EQ(outposts.size(), 1u);
  ASSERT_TRUE(app.RunUntil([&] { return InStartUp(app); }));
  EXPECT_FALSE(app.Manager().UserInformation());
  // The page loads again only if the failed attempt's parameter was cleared from the hook;
  // otherwise the new director would stop before loading it. The view is fetched anew, as the
  // earlier one went with its scene.
  ASSERT_TRUE(
      app.RunUntil([&] { return LoginView(app) && !LoginView(app)->CurrentUrl().empty(); }));
  ASSERT_TRUE(LoginView(app)->PostMessage("zuqview://" + AppWorld::EncodedToken()));
  EXPECT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
}

TEST(StartUpTest, AnOutdatedClientShowsTheCodeOpensTheDownloadPageAndQuits) {
  AppWorldOptions options;
  options.server = [](Zuq::DevServer::ServerOptions& o) {
    // The INT_MAX fields put the server's version beyond that of the client, whatever its number.
    o.version = {0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  };
  AppWorld app(std::move(options));
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("0-0002-00104"), std::string::npos) << *text;
  // The quit follows the answer to the dialog, so it is awaited only after OK.
  ASSERT_TRUE(app.RunUntil([&] { return Application::Of(*app.world).QuitRequested(); }));
  EXPECT_EQ(Application::Of(*app.world).OpenedUrls(),
            std::vector<std::string>{"https://store.test/download"});
}

// The drop falls within the attempt, where disconnection handling is suspended, so it is reported
// as the attempt's own error and leads back to the start scene.
TEST(StartUpTest, AConnectionClosedDuringTheRecordsShowsTheCodeAndReturnsToTheStart) {
  AppWorld app;
  app.server->Script(Role::Api, 0x1007, Reply{.fault = Fault::Close});
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  const auto text = app.AnswerOkDialog(5s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("0-0000-00000"), std::string::npos) << *text;
  EXPECT_TRUE(app.RunUntil([&] { return InStartUp(app); }, 5s));
}

TEST(StartUpTest, ADropInTheWorldShowsTheNoticeAndReconnectsAfterOk) {
  AppWorld app;
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  ASSERT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
  // Kept only for comparing addresses: the reconnect loads the main scene afresh, so this director
  // may be gone by then.
  auto* firstDirector = MainSceneDirector::Current();
  // The baseline for showing that the reconnect logs in exactly once.
  const auto loginsBefore = app.server->recorder().Requests(Role::Login, 5).size();
  ASSERT_TRUE(app.RunUntil(MusicPlaying, 2s));

  ASSERT_TRUE(app.server->CloseClient(Role::Api, AppWorld::kTokenUid));
  // Game time from the fade's start to black: a tenth of a second, reached in the first frame
  // that gets there.
  ASSERT_TRUE(app.RunUntil(Fading::Fade::IsRunning, 3s));
  const double fadeStart = app.world->Time().time.TotalSeconds();
  // Holds the game time of the last check at which the screen was not yet black. Measuring to that
  // moment instead of to the first black frame keeps the limit independent of frame length: with
  // 40 ms frames, black is first seen at 0.12 s, but the last value before it is 0.08 s, which
  // passes.
  double before = fadeStart;
  ASSERT_TRUE(app.RunUntil(
      [&] {
        auto* fade = Fading::Fade::Current();
        if (fade && fade->Level() >= 1.0f) return true;
        before = app.world->Time().time.TotalSeconds();
        return false;
      },
      3s));
  EXPECT_LT(before - fadeStart, 0.1 + 1e-3);
  // The music has to be silent by the time the screen is black.
  EXPECT_FALSE(MusicPlaying());
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "サーバーとの接続が切断されました。");
  // InTheWorld alone could be satisfied by the old scene, so a different director is required as
  // well.
  ASSERT_TRUE(app.RunUntil(
      [&] { return InTheWorld(app) && MainSceneDirector::Current() != firstDirector; }, 10s));
  EXPECT_EQ(app.server->recorder().Requests(Role::Login, 5).size(), loginsBefore + 1);
  EXPECT_TRUE(app.RunUntil(MusicPlaying, 2s)) << "the area's music again";
}

TEST(StartUpTest, TheDirectBootSignsInWithTheLocalAccountAndRetriesAfterAFailure) {
  AppWorld app;
  // The same local data the direct boot signs in with, so the account added later matches its GUID
  // and key.
  const auto user = UserInformation::GetLocalUserInformation(*app.world);
  Zuq::DevServer::Account account;
  std::copy(user.Guid().begin(), user.Guid().end(), account.guid.begin());
  std::copy(user.Key().begin(), user.Key().end(), account.key.begin());
  account.uid = 5;
  account.display_name = user.PlayerName();
  // The server does not know the account yet: the login is refused and shown.
  app.Start(DirectBoot::SceneName);
  ASSERT_TRUE(app.AnswerOkDialog());
  // Added only after the refusal was answered, so the first attempt is sure to fail and the next
  // can succeed.
  app.server->AddAccount(account);
  // Nothing here triggers the retry: the failure path reloads the direct boot scene, and its first
  // frame starts a new attempt, which waits until the outpost is ready again.
  EXPECT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s))
      << "the reloaded direct boot starts the attempt again";
  EXPECT_EQ(app.world->FindObjectsOfType<DirectBootOutpost>(true).size(), 1u);
}

TEST(StartUpTest, LaunchBrowserOpensTheBrowserLoginPageAndQuits) {
  AppWorld app;
  app.Start();
  // The director is current from its waking, so the login page need not have loaded.
  ASSERT_TRUE(app.RunUntil([&] { return StartUpSceneDirector::Current() != nullptr; }));
  StartUpSceneDirector::Current()->LaunchBrowser();
  // Exactly one address may be opened, and it is the browser's login page, not the one for the web
  // view.
  EXPECT_EQ(
      Application::Of(*app.world).OpenedUrls(),
      std::vector<std::string>{"https://localhost:" + std::to_string(app.server->port(Role::Web)) +
                               "/login/browser"});
  EXPECT_TRUE(Application::Of(*app.world).QuitRequested());
}

}  // namespace
}  // namespace Scenes
