/*
 * Takes the application from its start scene to a connected player. The director's first frame
 * waits for the host override and enables the hook; a parameter already waiting there ends the
 * routine before the login page loads, otherwise messages from the web view are checked and passed
 * to that same hook. The outpost turns a parameter into a connection future, and reconnect and
 * direct boot supply futures of their own; ConnectCommonRoutine joins the future with the main
 * scene's loading and handles both results. IsReady keeps hook attempts from overlapping, and the
 * suspension made before the shared tail is resumed inside it.
 */
#include "app/startup/start_up_scene.h"

#include <string>

#include "app/main/main_scene_director.h"
#include "client/network_client.h"
#include "engine/application.h"
#include "engine/http/http_request.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/constants/client_response.h"
#include "foundation/constants/message_scheme.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/settings/host_settings.h"
#include "menus/menu/ok_dialog.h"
#include "menus/menu/small_dialogs.h"
#include "protocol/responses.h"
#include "startup/auth/token.h"
#include "startup/connect/connection_manager.h"
#include "startup/fade/fade.h"

namespace Scenes {

namespace {

using Zuq::Engine::Routine;
using Zuqg::Protocol::ResponseExtensions;

// Held through World::Statics instead of a global, so the current director belongs to one world.
struct DirectorSlot {
  Zuq::Engine::Ref<StartUpSceneDirector> current;
};

// Null when there is no input manager; QuitPressed reads that as not pressed.
const Util::ControlInputProxy* BaseProxy() {
  Util::ControlInputManager* manager = Util::ControlInputManager::Current();
  return manager ? manager->BaseControlInputProxy() : nullptr;
}

bool QuitPressed(const Util::ControlInputProxy* proxy) {
  return proxy && proxy->IsButtonDown(Util::ControlInputProxy::Action::Quit);
}

// The last return covers a value outside the enumerators.
const char* SenderName(HookUrlScheme::SenderType sender) {
  switch (sender) {
    case HookUrlScheme::SenderType::DeepLink:
      return "DeepLink";
    case HookUrlScheme::SenderType::WebView:
      return "WebView";
  }
  return "Unknown";
}

}  // namespace

// The name is taken by value so that the coroutine owns it: callers pass a temporary string that
// is gone before the load completes.
Routine LoadSceneRoutine(std::string name) {
  auto load = Zuq::Engine::World::Current().Scenes().LoadAsync(std::move(name));
  co_await load;
}

// ---- StartUpSceneDirector ----

StartUpSceneDirector* StartUpSceneDirector::Current() {
  Zuq::Engine::World* world = Zuq::Engine::World::CurrentOrNull();
  return world ? world->Statics<DirectorSlot>().current.Get() : nullptr;
}

void StartUpSceneDirector::OnWake() {
  auto& slot = world().Statics<DirectorSlot>();
  if (!slot.current) slot.current = Zuq::Engine::Ref<StartUpSceneDirector>(this);
}

void StartUpSceneDirector::OnFirstFrame() {
  StartRoutine(FirstFrameRoutine());
}

Routine StartUpSceneDirector::FirstFrameRoutine() {
  // The check warns without returning, so a second instance still goes through the steps below.
  if (Current() != this) {
    world().Log().Warning("ほかのインスタンスがすでに存在するため " + sceneObject().Name() +
                          " に配置された StartUpSceneDirector は Current から利用できません。");
  }
  controlInputProxy_ = BaseProxy();
  // Awaited before anything else because the login address read at the end of this routine comes
  // from these settings.
  if (Util::HostSettings* hosts = Util::HostSettings::Singleton()) {
    co_await hosts->TryOverrideRoutine();
  }
  HookUrlScheme* hook = HookUrlScheme::Current();
  if (hook) hook->SetEnabled(true);
  if (hook && hook->Parameter()) co_return;
  Zuq::Engine::WebView* view = webView.Get();
  if (!view) {
    world().Log().Warning("StartUpSceneDirector: ウェブビューがありません");
    co_return;
  }
  view->sceneObject().SetActive(true);
  // Subscribed before Load, so no message from the page can arrive without a handler.
  view->MessageReceived.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                            [this](const Zuq::Engine::WebViewMessage& m) { OnWebViewMessage(m); });
  const Util::HostSettings* hosts = Util::HostSettings::Singleton();
  view->Load(hosts ? hosts->LoginUrlWebView().value_or("") : "");
}

void StartUpSceneDirector::OnWebViewMessage(const Zuq::Engine::WebViewMessage& message) {
  if (message.scheme != Util::MessageScheme::DefaultScheme) return;
  // A token counts only from the login page itself: any other page the view shows could
  // otherwise sign the player in to an account of its choosing.
  const Util::HostSettings* hosts = Util::HostSettings::Singleton();
  const Zuq::Engine::WebView* view = webView.Get();
  if (!hosts || !view || !hosts->IsAccountPage(view->CurrentUrl())) {
    // Only the host is logged, since the message path carries the token.
    world().Log().Warning("ログインページ以外からのメッセージを無視しました: " +
                          Zuq::Engine::UrlHost(view ? view->CurrentUrl() : ""));
    return;
  }
  if (HookUrlScheme* hook = HookUrlScheme::Current()) {
    hook->Hook(HookUrlScheme::SenderType::WebView, message.path);
  }
}

void StartUpSceneDirector::OnFrame() {
  // The proxy stays null until FirstFrameRoutine has set it, so frames before that ignore the quit
  // button.
  if (QuitPressed(controlInputProxy_)) Menus::ExitDialogDirector::ShowExitDialog();
}

void StartUpSceneDirector::LaunchBrowser() {
  const Util::HostSettings* hosts = Util::HostSettings::Singleton();
  auto& application = Zuq::Engine::Application::Of(world());
  if (hosts) {
    if (auto url = hosts->LoginUrlBrowser()) application.OpenUrl(*url);
  }
  // Reached even when no address is known.
  application.Quit();
}

void StartUpSceneDirector::OnDestroyed() {
  auto& slot = world().Statics<DirectorSlot>();
  // A second instance never held the slot, so its end must not clear the first one's entry.
  if (slot.current.Get() == this) slot.current = nullptr;
}

// ---- StartUpSceneOutpost ----

void StartUpSceneOutpost::OnFirstFrame() {
  // Called to fill connectionManager_, because GetConnectionManager returns the field without
  // looking it up.
  Manager();
}

// The lookup is repeated on each call until a manager is found, so callers must handle null.
ConnectionManager* StartUpSceneOutpost::Manager() {
  if (!connectionManager_) {
    connectionManager_ = Zuq::Engine::Ref<ConnectionManager>(ConnectionManager::Current());
  }
  return connectionManager_.Get();
}

void StartUpSceneOutpost::AuthenticateAndLogin(const HookUrlScheme::HookParameter& parameter) {
  if (!IsReady) {
    // The value is the account token: only the sender is named.
    world().Log().Warning(std::string("フックパラメータを無視しました: ") +
                          SenderName(parameter.SenderType));
    return;
  }
  // Cleared before the fade starts, so a second message in the same frame is already refused.
  IsReady = false;
  Fading::Fade::StartFade(ConnectRoutine(parameter), 0, 1, 1, 1);
}

// The parameter is a copy because the routine outlives the caller's reference.
Routine StartUpSceneOutpost::ConnectRoutine(HookUrlScheme::HookParameter parameter) {
  for (Zuq::Engine::WebView* view : world().FindObjectsOfType<Zuq::Engine::WebView>()) {
    view->sceneObject().SetActive(false);
  }
  const auto acquirer = parameter.SenderType == HookUrlScheme::SenderType::DeepLink
                            ? Auth::Token::AcquirerType::Browser
                            : Auth::Token::AcquirerType::WebView;
  ConnectionManager* manager = Manager();
  if (!manager) {
    world().Log().Error("StartUpSceneOutpost: ConnectionManager がありません");
    // FailureTail does not run on this path, so readiness is restored here; otherwise later
    // parameters would be refused.
    IsReady = true;
    co_return;
  }
  // Suspended before connecting, so that a drop during the attempt is answered by the shared tail.
  manager->SuspendDisconnectionHandling();
  co_await ConnectCommonRoutine(manager->ConnectWithTokenAsFuture(parameter.Value, acquirer));
}

// IsReady is still false from the attempt that entered the world, so hook parameters stay refused
// while this runs.
Routine StartUpSceneOutpost::ReconnectRoutine() {
  ConnectionManager* manager = Manager();
  if (!manager) {
    world().Log().Error("StartUpSceneOutpost: ConnectionManager がありません");
    co_await LoadStartUpScene();
    co_return;
  }
  manager->SuspendDisconnectionHandling();
  co_await ConnectCommonRoutine(manager->ReconnectAsFuture());
}

Routine StartUpSceneOutpost::ConnectCommonRoutine(Util::Future<Response> connectFuture) {
  // Started before the first wait, so loading and connecting overlap. Both are awaited even if one
  // fails, so no load is still running when the failure path changes scenes.
  auto mainScene = MainSceneDirector::LoadAndInitializeMainScene();
  co_await connectFuture;
  co_await mainScene;
  const Response connection = connectFuture.Result();
  const Response main = mainScene.Result();
  ConnectionManager* manager = Manager();
  if (ResponseExtensions::IsSuccess(connection) && ResponseExtensions::IsSuccess(main)) {
    if (manager) manager->ResumeDisconnectionHandling();
    onWorldEntered.Raise();
    co_return;
  }
  if (ResponseExtensions::IsSuccess(connection)) {
    // The connection stands although the main scene failed, so it is shut down first. What that
    // shutdown leaves pending is cleared while handling is still suspended, before FailureTail
    // resumes it.
    if (manager && manager->NetworkClient()) {
      auto shutdown = manager->NetworkClient()->ShutdownAsFuture();
      co_await shutdown;
      co_await manager->EnsureClearSuspendedDisconnectionHandling();
    }
    co_await Menus::ErrorDialog::ShowRoutine(main, true);
  } else {
    // If both failed, the connection's error is the one shown.
    co_await Menus::ErrorDialog::ShowRoutine(connection, true);
    if (ResponseExtensions::ToErrorCode(connection) ==
        ResponseExtensions::ToErrorCode(Util::ConnectionManagerResponse::UpdateRequiredError())) {
      auto& application = Zuq::Engine::Application::Of(world());
      const Util::HostSettings* hosts = Util::HostSettings::Singleton();
      if (hosts) {
        if (auto url = hosts->DownloadUrl()) application.OpenUrl(*url);
      }
      // Quitting does not leave the routine; FailureTail still follows.
      application.Quit();
    }
  }
  co_await FailureTail();
}

// The order matters. The hook is reset before the load because a leftover parameter would make the
// new director skip the login page. IsReady returns only after the scene is loaded and the old
// user information deleted, so a new attempt cannot lose its own data to this cleanup.
Routine StartUpSceneOutpost::FailureTail() {
  if (HookUrlScheme* hook = HookUrlScheme::Current()) hook->Reset();
  co_await LoadStartUpScene();
  ConnectionManager* manager = Manager();
  if (manager) manager->DeleteUserInformation();
  IsReady = true;
  if (manager) manager->ResumeDisconnectionHandling();
}

Routine StartUpSceneOutpost::LoadStartUpScene() {
  return LoadSceneRoutine(StartUpSceneDirector::SceneName);
}

// ---- DirectBoot ----

void DirectBoot::OnFirstFrame() {
  auto outposts = world().FindObjectsOfType<DirectBootOutpost>();
  if (outposts.empty()) {
    world().Log().Error("DirectBoot: DirectBootOutpost がありません");
    return;
  }
  Fading::Fade::StartFade(outposts.front()->ConnectRoutine(), 0, 1, 1, 1);
}

Routine DirectBootOutpost::ConnectRoutine() {
  ConnectionManager* manager = Manager();
  if (!manager) {
    world().Log().Error("DirectBootOutpost: ConnectionManager がありません");
    co_return;
  }
  // Comes before the wait below: after a failure the reloaded scene can start this routine while
  // the earlier FailureTail is still finishing, and that tail's resume then only undoes its own
  // suspension.
  manager->SuspendDisconnectionHandling();
  while (!IsReady) co_await Zuq::Engine::NextFrame{};
  IsReady = false;
  co_await ConnectCommonRoutine(manager->ConnectWithLocalAccountAsFuture());
}

Routine DirectBootOutpost::LoadStartUpScene() {
  return LoadSceneRoutine(DirectBoot::SceneName);
}

}  // namespace Scenes
