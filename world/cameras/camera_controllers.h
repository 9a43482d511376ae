#pragma once

// The camera controllers besides the orbit camera: the first-person view, and the three views
// of the chosen focus target. The focus views end as soon as the player moves and on a
// transport.

#include <vector>

#include "engine/math.h"
#include "engine/random.h"
#include "world/cameras/camera_manager.h"
#include "world/cameras/focus/focus_target.h"

namespace Scenes::Camera {

// From the look-at point, turned by the camera input without its reversal; the tilt is kept
// between 2 degrees (from straight down, looking down) and 165.
class FirstPersonCameraController : public CameraManager::CameraController {
 public:
  float rotateSpeed = 50;
  float depressionAngleMax = 88;
  float elevationAngleMax = 75;

  bool RequiresFocusTarget() const override { return false; }
  bool ShowsPlayer() const override { return false; }
  bool IsAvailable() const override { return true; }

 protected:
  void OnEnabled() override;
  void OnLateFrame() override;
};

// Walks the camera up to where the focus target fills the view, and looks at it.
class FrontCameraController : public CameraManager::CameraController {
 public:
  float moveSpeed = 50;
  float magnification = 1;

  bool RequiresFocusTarget() const override { return true; }
  bool ShowsPlayer() const override { return false; }
  // A focus target with a front-view support is chosen.
  bool IsAvailable() const override;
  void OnTransport() override { SetEnabled(false); }

 protected:
  void OnEnabled() override;
  void OnLateFrame() override;
};

// A still view of the focus target from the support's angle.
class FixedBirdsEyeCameraController : public CameraManager::CameraController {
 public:
  // A magnification of 0 would put the camera at infinity, so an unset one is 1.
  float magnification = 1;

  bool RequiresFocusTarget() const override { return true; }
  bool ShowsPlayer() const override { return true; }
  // A focus target with a fixed bird's-eye support is chosen.
  bool IsAvailable() const override;
  void OnTransport() override { SetEnabled(false); }

 protected:
  void OnEnabled() override;
  void OnLateFrame() override;
};

// A tour round the focus target: every switching span a new magnification, angle and drift.
class BirdsEyeCameraController : public CameraManager::CameraController {
 public:
  using ModeEnum = Focus::FocusTargetBirdsEyeSupport::ModeEnum;
  using DirectionOfMovement = Focus::FocusTargetBirdsEyeSupport::DirectionOfMovement;

  // The next index over `count` entries after `previous` (-1 at first): in order, wrapping; or
  // drawn at random, never the previous one when there are two or more. std::out_of_range
  // naming "mode" for another mode, std::invalid_argument for no entries.
  static int NextIndex(ModeEnum mode, int count, int previous, Zuq::Engine::Random& random);

  bool RequiresFocusTarget() const override { return true; }
  bool ShowsPlayer() const override { return true; }
  // A focus target with a bird's-eye support whose four lists all hold something is chosen.
  bool IsAvailable() const override;
  void OnTransport() override { SetEnabled(false); }

  int HorizontalAngleIndex() const { return horizontalAngleIndex_; }
  int VerticalAngleIndex() const { return verticalAngleIndex_; }
  int MovementIndex() const { return movementIndex_; }
  float Magnification() const { return magnification_; }

 protected:
  void OnEnabled() override;
  void OnLateFrame() override;

 private:
  void SwitchSubMode();

  Zuq::Engine::Ref<Focus::FocusTargetBirdsEyeSupport> support_;
  int horizontalAngleIndex_ = -1;
  int verticalAngleIndex_ = -1;
  int movementIndex_ = -1;
  DirectionOfMovement movement_ = DirectionOfMovement::Approach;
  float magnification_ = 1;
  float timeSinceSwitch_ = 0;
};

}  // namespace Scenes::Camera
