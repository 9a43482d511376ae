#pragma once

// The main camera of the world, driven by one of several camera controllers at a time. The
// manager sits on the camera's object with its controllers; the camera action cycles them in
// list order, skipping those not available now. The focus views (front, fixed bird's-eye,
// bird's-eye tour) frame one focus target near the camera, chosen when the cycle first reaches a
// view that needs one and kept while the focus views are cycled, so they all look at the same
// target. When the current controller disables itself (a focus view as soon as the player
// moves, or on a transport), the cycle starts again from the top of the list and lands on the
// first available controller: the orbit camera when it is first.

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "foundation/core/exclusive_component.h"

namespace Zuq::Engine {
class Camera;
}

namespace Util {
class ControlInputProxy;
}

namespace Scenes::Character {
class LookAt;
class MyPlayer;
}  // namespace Scenes::Character

namespace Scenes::Camera::Focus {
class FocusTarget;
}

namespace Scenes::Camera {

// Layers the camera's ray passes through: 8 to 13 (characters and the like).
inline constexpr int kCameraRayMask = -16129;

class CameraManager : public Util::ExclusiveComponent<CameraManager> {
 public:
  class CameraController;

  // Scene values: the controllers on this object in cycle order, and the largest distance at
  // which a focus target is chosen.
  std::vector<Zuq::Engine::Ref<CameraController>> cameraControllers;
  float videoFocusThreshold = 100;

  // Moves to the next available controller, wrapping round once at most: with none available in
  // a whole lap the current one stays. The camera action and the touch controls call it.
  void SwitchCameraMode();
  // The player was moved: tells the current controller.
  void OnTransport();

  CameraController* CurrentCameraController() const { return current_.Get(); }
  // The chosen focus target, or none.
  Focus::FocusTarget* FocusTarget() const { return focusTarget_.Get(); }
  // The scene's local player, look-at marker and this object's camera (each none when missing;
  // looked up again while missing).
  Character::MyPlayer* MyPlayer() const;
  Character::LookAt* LookAt() const;
  Zuq::Engine::Camera* Camera() const;
  // The control input's base proxy, or none without a control input manager.
  Util::ControlInputProxy* ControlInputProxy() const;

 protected:
  void OnWake() override;
  void OnFirstFrame() override;

 private:
  friend class CameraController;

  CameraController* ControllerAt(int index) const;
  // The current controller turned itself off: the cycle starts again from the top.
  void OnControllerDisabled(CameraController& controller);

  int index_ = -1;  // the cycle's position; -1 before the first controller
  Zuq::Engine::Ref<CameraController> current_;
  Zuq::Engine::Ref<Focus::FocusTarget> focusTarget_;
  mutable Zuq::Engine::Ref<Zuq::Engine::Camera> camera_;
  mutable Zuq::Engine::Ref<Character::MyPlayer> myPlayer_;
  mutable Zuq::Engine::Ref<Character::LookAt> lookAt_;
  bool switching_ = false;
};

// The base of the controllers: a component on the manager's object, enabled while it drives the
// camera. Kinds place the camera in their late step, after the player has moved.
class CameraManager::CameraController : public Zuq::Engine::Component {
 public:
  virtual bool RequiresFocusTarget() const = 0;
  // Whether the player's avatar is shown while this controller drives the camera.
  virtual bool ShowsPlayer() const = 0;
  virtual bool IsAvailable() const = 0;
  virtual void OnTransport() {}

  // Enables the controller and shows or hides the avatar by ShowsPlayer; std::logic_error
  // "<kind> は有効化できません" when it is not available.
  void Enable();
  // When the player moves (a movement axis beyond 0.001) or holds jump or levitation, disables
  // the controller and answers true.
  bool CancelWhenPlayerMoved();

  // The manager on this object, or none.
  CameraManager* Manager() const;
  Focus::FocusTarget* FocusTarget() const;
  Character::MyPlayer* MyPlayer() const;
  Zuq::Engine::Camera* Camera() const;
  Character::LookAt* LookAt() const;

 protected:
  void OnWake() override;
  void OnDisabled() override;
  // The frame time of this frame, in seconds.
  float DeltaSeconds() const;

 private:
  mutable Zuq::Engine::Ref<CameraManager> cameraManager_;
};

}  // namespace Scenes::Camera
