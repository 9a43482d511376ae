#pragma once

// The first scene of the application ("StartUp") and its development twin ("DirectBoot").
//
// The start-up director applies the downloadable host-settings override, then lets a pending
// deep link through or shows the login page in the in-app web view. When a token arrives, the
// start-up outpost starts the connection and, beside it, the loading of the main scene, all
// behind a screen fade, and handles the outcome: success leaves the player in the world; a
// failure shows the error and returns to the start scene or, for an outdated client, opens the
// download page and quits. The direct boot does the same with the local account and no login
// page.
//
// The outpost sits on the start-up scene's kept object, so it outlives the scene loads it causes
// and the main scene always finds it for a reconnect. Its routines run inside the persistent
// fade's routine. Main thread only.

#include <memory>

#include "comm/message.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/web/web_view.h"
#include "foundation/async/future.h"
#include "startup/boot/hook_url_scheme.h"

class ConnectionManager;

namespace Util {
class ControlInputProxy;
}

namespace Scenes {

using Response = std::shared_ptr<const Zuq::Comm::Response>;

class StartUpSceneDirector : public Zuq::Engine::Component {
 public:
  static constexpr const char* SceneName = "StartUp";

  // The scene's in-app web view of the first kind (with its WebViewAddon).
  Zuq::Engine::Ref<Zuq::Engine::WebView> webView;

  // The first director that woke; none after it is destroyed.
  static StartUpSceneDirector* Current();

  // Opens the login page in the external browser and quits: the browser comes back by deep link
  // to a new start of the app.
  void LaunchBrowser();

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  Zuq::Engine::Routine FirstFrameRoutine();
  void OnWebViewMessage(const Zuq::Engine::WebViewMessage& message);

  const Util::ControlInputProxy* controlInputProxy_ = nullptr;
};

class StartUpSceneOutpost : public Zuq::Engine::Component {
 public:
  // True while the outpost accepts a hook parameter: from the start, and again once a failed
  // attempt has reloaded the start scene.
  bool IsReady = true;
  // Raised when an attempt's connection and main scene have both succeeded: the player stands
  // in the world.
  Zuq::Engine::Event<> onWorldEntered;

  ConnectionManager* GetConnectionManager() const { return connectionManager_.Get(); }

  // The hook's handler: starts an attempt with the token, or, while one runs, ignores it with a
  // warning that names the sender, never the token.
  void AuthenticateAndLogin(const HookUrlScheme::HookParameter& parameter);
  // After a drop in the world: reconnects with the kept user information and loads the main
  // scene afresh.
  Zuq::Engine::Routine ReconnectRoutine();
  // The shared tail: the main scene beside the connection, and the outcome of both.
  Zuq::Engine::Routine ConnectCommonRoutine(Util::Future<Response> connectFuture);
  // Loads this flow's start scene and waits for it.
  virtual Zuq::Engine::Routine LoadStartUpScene();

 protected:
  void OnFirstFrame() override;
  ConnectionManager* Manager();

 private:
  Zuq::Engine::Routine ConnectRoutine(HookUrlScheme::HookParameter parameter);
  Zuq::Engine::Routine FailureTail();

  Zuq::Engine::Ref<ConnectionManager> connectionManager_;
};

// The development start: the local account, no login page.
class DirectBoot : public Zuq::Engine::Component {
 public:
  static constexpr const char* SceneName = "DirectBoot";

 protected:
  void OnFirstFrame() override;
};

class DirectBootOutpost : public StartUpSceneOutpost {
 public:
  // Suspends disconnection handling once, waits until the outpost is ready, then runs the shared
  // tail with the local account.
  Zuq::Engine::Routine ConnectRoutine();
  Zuq::Engine::Routine LoadStartUpScene() override;
};

// Loads the scene by its name and waits until it is loaded.
Zuq::Engine::Routine LoadSceneRoutine(std::string name);

}  // namespace Scenes
