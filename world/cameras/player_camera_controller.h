#pragma once

// The third-person orbit camera: follows the look-at point at the preferred distance along its
// previous offset, turns with the camera input (the tilt kept between 2 and 178 degrees from
// straight up), stops in front of obstacles between the point and the camera, and hides the
// avatar while it is closer than 0.7. With the camera direction fixed (the default, a stored
// preference) it keeps its world direction when the player walks sideways and only translates;
// otherwise it swings round behind the player.

#include <string_view>

#include "engine/math.h"
#include "world/cameras/camera_manager.h"

namespace Zuq::Engine {
class World;
}

namespace Scenes::Camera {

class PlayerCameraController : public CameraManager::CameraController {
 public:
  static constexpr std::string_view kIsCameraDirectionFixedKey = "IsCameraDirectionFixed";

  // Scene values.
  float rotateSpeed = 50;  // degrees per second at full input
  float preferableDistance = 3;
  float collisionDumperThreshold = 0.0001f;  // squared
  float showPlayerThreshold = 0.49f;         // squared
  float goAroundScale = 0.98f;

  // The camera-follow preference of the world (the current world's for the forms without one):
  // read from the stored preference when a controller wakes, or on first use before that.
  static bool IsCameraDirectionFixed();
  static bool IsCameraDirectionFixed(Zuq::Engine::World& world);
  static void SetIsCameraDirectionFixed(bool fixed);
  static void SetIsCameraDirectionFixed(Zuq::Engine::World& world, bool fixed);
  // Writes the preference as 1 or 0 and saves the preferences.
  static void SaveSettings();
  static void SaveSettings(Zuq::Engine::World& world);

  bool RequiresFocusTarget() const override { return false; }
  // The camera is farther than the threshold from the look-at point.
  bool ShowsPlayer() const override;
  bool IsAvailable() const override { return true; }
  void OnTransport() override;

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnLateFrame() override;

 private:
  // Puts the camera `distance` behind the look-at point, which becomes the previous one.
  void PlaceBehind(float distance);

  Zuq::Engine::Vec3 previousTarget_{};  // the look-at point of the previous frame
  bool isAvatarShown_ = false;
};

}  // namespace Scenes::Camera
