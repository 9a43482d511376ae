// The client from its first scene to a player standing in a world of the development venue
// server, on the real clock, with TLS on every role: the deep link and the login page, the
// failures that return to the start scene, and a drop in the world that reconnects.

#include <gtest/gtest.h>

#include <climits>

#include "app/main/main_scene_director.h"
#include "app/startup/start_up_scene.h"
#include "app/testing/app_world.h"
#include "app/ui/status_texts.h"
#include "engine/application.h"
#include "engine/localization/localization.h"
#include "engine/localization/localize_string_event.h"
#include "engine/scene_object.h"
#include "foundation/constants/client_response.h"
#include "foundation/input/control_input_manager.h"
#include "protocol/responses.h"
#include "startup/connect/connection_manager.h"
#include "startup/fade/fade.h"
#include "world/characters/my_player.h"
#include "world/characters/other_player.h"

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

bool InTheWorld(AppWorld& app) {
  auto* manager = ConnectionManager::Current();
  auto* director = MainSceneDirector::Current();
  return manager && manager->ConnectingState() == ConnectingState::Success && director &&
         director->InitializationResponse() && !Fading::Fade::IsRunning() &&
         app.world->Scenes().FindLoaded(MainSceneDirector::SceneKey);
}

std::size_t AccountFetches(AppWorld& app) {
  std::size_t fetches = 0;
  for (const auto& request : app.server->recorder().Requests(Role::Web)) {
    fetches += request.note.rfind("/api/fetch/", 0) == 0;
  }
  return fetches;
}

Zuq::Engine::WebView* LoginView(AppWorld&) {
  auto* director = StartUpSceneDirector::Current();
  return director ? director->webView.Get() : nullptr;
}

std::vector<std::int64_t> RemoteUsers(AppWorld& app) {
  std::vector<std::int64_t> users;
  for (auto* other : app.world->FindObjectsOfType<Character::OtherPlayer>()) {
    users.push_back(other->UserId());
  }
  std::sort(users.begin(), users.end());
  return users;
}

TEST(StartUpTest, ADeepLinkAtLaunchSignsInWithoutTheLoginPage) {
  AppWorldOptions options;
  options.visitors = {Zuq::DevServer::MakeTestAccount(31, "early"),
                      Zuq::DevServer::MakeTestAccount(32, "late")};
  AppWorld app(std::move(options));
  ASSERT_TRUE(app.EnterArea(*app.visitors[0]));
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  std::size_t pagesLoaded = 0;
  bool sawView = false;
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
  EXPECT_EQ(manager.DisconnectionHandlingSuspensionCounter(), 0);

  ASSERT_TRUE(app.RunUntil([&] { return RemoteUsers(app) == std::vector<std::int64_t>{31}; }));
  ASSERT_TRUE(app.EnterArea(*app.visitors[1]));
  EXPECT_TRUE(app.RunUntil([&] {
    return RemoteUsers(app) == std::vector<std::int64_t>{31, 32};
  })) << "the later user by the creation event, and nobody twice";
  app.RunFor(300ms);
  EXPECT_EQ(RemoteUsers(app), (std::vector<std::int64_t>{31, 32}));
}

TEST(StartUpTest, TheLoginPageHandsTheTokenOverOnceAndASecondMessageIsIgnored) {
  AppWorld app;
  app.Start();
  ASSERT_TRUE(
      app.RunUntil([&] { return LoginView(app) && !LoginView(app)->CurrentUrl().empty(); }));
  auto* view = LoginView(app);
  const std::string page =
      "https://localhost:" + std::to_string(app.server->port(Role::Web)) + "/login/webview";
  EXPECT_EQ(view->CurrentUrl(), page);
  const std::string message = "zuqview://" + AppWorld::EncodedToken();
  ASSERT_TRUE(view->PostMessage(message));
  ASSERT_TRUE(view->PostMessage(message));
  EXPECT_TRUE(app.Logged(LogLevel::Warning, "フックパラメータを無視しました: WebView"));
  for (const auto& entry : app.world->Log().Entries()) {
    EXPECT_EQ(entry.text.find(AppWorld::EncodedToken()), std::string::npos) << entry.text;
  }
  ASSERT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
  EXPECT_EQ(AccountFetches(app), 1u);
}

TEST(StartUpTest, ARefusedAccountShowsItsCodeReturnsToTheStartAndANewTokenSucceeds) {
  AppWorld app;
  app.Start();
  ASSERT_TRUE(
      app.RunUntil([&] { return LoginView(app) && !LoginView(app)->CurrentUrl().empty(); }));
  ASSERT_TRUE(LoginView(app)->PostMessage("zuqview://" + AppWorld::EncodedToken("unknown")));
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("0-0002-00103"), std::string::npos) << *text;
  auto outposts = app.world->FindObjectsOfType<StartUpSceneOutpost>();
  ASSERT_EQ(outposts.size(), 1u);
  ASSERT_TRUE(app.RunUntil([&] { return outposts[0]->IsReady && !Fading::Fade::IsRunning(); }));
  EXPECT_FALSE(app.Manager().UserInformation());
  EXPECT_FALSE(app.world->Scenes().FindLoaded(MainSceneDirector::SceneKey));
  ASSERT_TRUE(
      app.RunUntil([&] { return LoginView(app) && !LoginView(app)->CurrentUrl().empty(); }));
  ASSERT_TRUE(LoginView(app)->PostMessage("zuqview://" + AppWorld::EncodedToken()));
  EXPECT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
}

TEST(StartUpTest, AnOutdatedClientShowsTheCodeOpensTheDownloadPageAndQuits) {
  AppWorldOptions options;
  options.server = [](Zuq::DevServer::ServerOptions& o) {
    o.version = {0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  };
  AppWorld app(std::move(options));
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("0-0002-00104"), std::string::npos) << *text;
  ASSERT_TRUE(app.RunUntil([&] { return Application::Of(*app.world).QuitRequested(); }));
  EXPECT_EQ(Application::Of(*app.world).OpenedUrls(),
            std::vector<std::string>{"https://store.test/download"});
}

TEST(StartUpTest, AConnectionClosedDuringTheRecordsShowsTheCodeAndReturnsToTheStart) {
  AppWorld app;
  app.server->Script(Role::Api, 0x1007, Reply{.fault = Fault::Close});
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  const auto text = app.AnswerOkDialog(5s);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("0-0000-00000"), std::string::npos) << *text;
  auto outposts = app.world->FindObjectsOfType<StartUpSceneOutpost>();
  ASSERT_EQ(outposts.size(), 1u);
  EXPECT_TRUE(app.RunUntil([&] { return outposts[0]->IsReady && !Fading::Fade::IsRunning(); }, 5s));
  EXPECT_TRUE(app.world->Scenes().FindLoaded(StartUpSceneDirector::SceneName));
  EXPECT_FALSE(app.world->Scenes().FindLoaded(MainSceneDirector::SceneKey));
}

TEST(StartUpTest, ADropInTheWorldShowsTheNoticeAndReconnectsAfterOk) {
  AppWorld app;
  Application::Of(*app.world).launchUrl = AppWorld::DeepLink();
  app.Start();
  ASSERT_TRUE(app.RunUntil([&] { return InTheWorld(app); }, 10s));
  auto* firstDirector = MainSceneDirector::Current();
  const auto loginsBefore = app.server->recorder().Requests(Role::Login, 5).size();

  ASSERT_TRUE(app.server->CloseClient(Role::Api, AppWorld::kTokenUid));
  const auto droppedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(app.RunUntil(
      [] {
        auto* fade = Fading::Fade::Current();
        return fade && fade->Level() >= 1.0f;
      },
      3s));
  EXPECT_LT(std::chrono::steady_clock::now() - droppedAt, 1s);
  const auto text = app.AnswerOkDialog();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "サーバーとの接続が切断されました。");
  ASSERT_TRUE(app.RunUntil(
      [&] { return InTheWorld(app) && MainSceneDirector::Current() != firstDirector; }, 10s));
  EXPECT_EQ(app.server->recorder().Requests(Role::Login, 5).size(), loginsBefore + 1);
}

TEST(StartUpTest, LaunchBrowserOpensTheBrowserLoginPageAndQuits) {
  AppWorld app;
  app.Start();
  ASSERT_TRUE(app.RunUntil([&] { return StartUpSceneDirector::Current() != nullptr; }));
  StartUpSceneDirector::Current()->LaunchBrowser();
  EXPECT_EQ(
      Application::Of(*app.world).OpenedUrls(),
      std::vector<std::string>{"https://localhost:" + std::to_string(app.server->port(Role::Web)) +
                               "/login/browser"});
  EXPECT_TRUE(Application::Of(*app.world).QuitRequested());
}

}  // namespace
}  // namespace Scenes
