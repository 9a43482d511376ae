#pragma once

// The director of the main scene, the world. It is loaded while the connection is still being
// made; it spawns a remote player for every nearby user the network client reports, builds the
// local player's avatar and card from the records the connection arranged, moves the player to
// the initial position and reports readiness through a result the start-up flow waits for. In
// the world it maps the camera, chat, menu and quit actions, and turns a handled disconnection
// into a notice followed by a reconnect.
//
// Both waits follow the connection attempt (ConnectionManager::HasReached and Attempt), not the
// live state alone, which a drop can set back to Idle: an attempt that ended without success
// ends them with ConnectionError. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "client/util/event.h"
#include "comm/message.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/async/future.h"
#include "foundation/core/exclusive_component.h"

namespace Util {
class ControlInputProxy;
}
namespace ZuqgNetworkClient {
class NetworkClient;
class NetworkView;
}  // namespace ZuqgNetworkClient
namespace Zuq::Engine {
class SceneObject;
}
namespace Scenes::Camera {
class CameraManager;
}

namespace Scenes {

class MainSceneDirector : public Util::ExclusiveComponent<MainSceneDirector> {
 public:
  using Response = std::shared_ptr<const Zuq::Comm::Response>;
  // The catalogue key of the main scene.
  static constexpr const char* SceneKey = "Scenes/Main";

  // The catalogue key of the remote-player template instantiated for each nearby user.
  std::string otherPlayerTemplate;

  // Loads the main scene once the connection allows it and completes with the director's
  // initialisation result (MainSceneResponse, or the transport's failure).
  static Util::Future<Response> LoadAndInitializeMainScene();

  const std::optional<Response>& InitializationResponse() const { return initializationResponse_; }

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  static Zuq::Engine::Routine LoadRoutine(Util::FutureInternal<Response> result);
  Zuq::Engine::Routine InitializationRoutine();
  Util::Future<Response> TransportToInitialPosition();
  void SpawnOtherPlayer(ZuqgNetworkClient::NetworkView& view);
  void OnDisconnected();
  static Zuq::Engine::Routine ReconnectRoutine();

  const Util::ControlInputProxy* controlInputProxy_ = nullptr;
  // The scene's camera manager, looked up on first use and then kept.
  Zuq::Engine::Ref<Camera::CameraManager> cameraManager_;
  std::optional<Response> initializationResponse_;
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> otherPlayerTemplateRoot_;
  bool templateHeld_ = false;
  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClient_;
  ZuqgNetworkClient::util::Event<ZuqgNetworkClient::NetworkView&>::Token viewCreatedToken_ = 0;
  Zuq::Engine::Event<>::Token disconnectedToken_ = 0;
};

}  // namespace Scenes
