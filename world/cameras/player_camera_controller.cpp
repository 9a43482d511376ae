/*
 * Moves a camera around the player's LookAt marker once per late frame. It carries the offset from
 * the last target position over to the new one, turns it by the follow mode and the player's
 * input, sets it to the preferred length and shortens it where something blocks the way. The
 * remembered target position links the frames, so whatever places the camera must update it too.
 * The follow mode is shared by all controllers of a world and reaches the preference store only
 * through SaveSettings.
 */
#include "world/cameras/player_camera_controller.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/input/control_input_manager.h"
#include "world/cameras/look_at.h"
#include "world/characters/my_player.h"

namespace Scenes::Camera {

using Zuq::Engine::Quat;
using Zuq::Engine::Vec3;
using Zuq::Engine::World;

namespace {

// Degrees between straight up and the camera's offset. Staying off both poles keeps a horizontal
// part in the offset, which the yaw and the pitch axis are derived from.
constexpr float kMinTiltFromUp = 2;
constexpr float kMaxTiltFromUp = 178;
constexpr float kEnableDistance = 0.5f;

// The camera-follow preference of a world; read from the store on first use.
struct DirectionSetting {
  bool loaded = false;
  bool fixed = true;
};

// Every access goes through here, so a value set before the first read is not overwritten by a
// later load. A reload replaces the value in memory, including one that was set but not saved; a
// missing key counts as fixed.
DirectionSetting& Setting(World& world, bool reload = false) {
  auto& setting = world.Statics<DirectionSetting>();
  if (!setting.loaded || reload) {
    setting.fixed =
        world.Prefs().GetInt(PlayerCameraController::kIsCameraDirectionFixedKey, 1) != 0;
    setting.loaded = true;
  }
  return setting;
}

// The signed angle in degrees about +y that turns the horizontal part of `from` onto that of
// `to`; 0 when either is (nearly) vertical.
float HorizontalAngle(Vec3 from, Vec3 to) {
  Vec3 a{from.x, 0, from.z};
  Vec3 b{to.x, 0, to.z};
  float lengths = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (lengths < 1e-15f) return 0;
  // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
  float cosine = std::clamp(Vec3::Dot(a, b) / lengths, -1.0f, 1.0f);
  float degrees = std::acos(cosine) * Zuq::Engine::kRadToDeg;
  // The sign comes from the y of the cross product: from +z to +x it is positive and gives 90, the
  // other way round -90.
  return Vec3::Cross(a, b).y < 0 ? -degrees : degrees;
}

}  // namespace

bool PlayerCameraController::IsCameraDirectionFixed() {
  return IsCameraDirectionFixed(World::Current());
}
bool PlayerCameraController::IsCameraDirectionFixed(World& world) {
  return Setting(world).fixed;
}
void PlayerCameraController::SetIsCameraDirectionFixed(bool fixed) {
  SetIsCameraDirectionFixed(World::Current(), fixed);
}
void PlayerCameraController::SetIsCameraDirectionFixed(World& world, bool fixed) {
  Setting(world).fixed = fixed;
}
void PlayerCameraController::SaveSettings() {
  SaveSettings(World::Current());
}
void PlayerCameraController::SaveSettings(World& world) {
  world.Prefs().SetInt(kIsCameraDirectionFixedKey, Setting(world).fixed ? 1 : 0);
  world.Prefs().Save();
}

void PlayerCameraController::OnWake() {
  CameraController::OnWake();
  Setting(world(), true);
}

bool PlayerCameraController::ShowsPlayer() const {
  auto* lookAt = LookAt();
  if (!lookAt) return true;
  Vec3 offset = transform().Position() - lookAt->transform().Position();
  // Compares squared lengths, so showPlayerThreshold is a squared distance.
  return offset.SqrMagnitude() > showPlayerThreshold;
}

void PlayerCameraController::PlaceBehind(float distance) {
  auto* lookAt = LookAt();
  if (!lookAt) return;
  const auto& target = lookAt->transform();
  // Remembering the target here makes the next late frame start from exactly this offset instead
  // of taking the jump for movement.
  previousTarget_ = target.Position();
  transform().SetPosition(previousTarget_ - target.Forward() * distance);
}

// Close behind at first, so the first frame pulls the camera out to the preferred distance.
void PlayerCameraController::OnEnabled() {
  PlaceBehind(kEnableDistance);
  isAvatarShown_ = ShowsPlayer();
}

void PlayerCameraController::OnTransport() {
  PlaceBehind(preferableDistance);
}

void PlayerCameraController::OnLateFrame() {
  auto* lookAt = LookAt();
  if (!lookAt) return;
  const float dt = DeltaSeconds();
  const Vec3 target = lookAt->transform().Position();
  const Vec3 camera = transform().Position();
  // Measured from the previous target, so in fixed mode the camera keeps its direction however the
  // target moves.
  Vec3 v = camera - previousTarget_;

  if (!IsCameraDirectionFixed(world())) {
    // Turns the offset towards where the camera now stands as seen from the new target, so it
    // trails behind. With the camera at (0, 0, -4) and the target going from the origin to (4, 0,
    // 0), the offset turns by 45 degrees. Only the yaw changes.
    v = Quat::AngleAxis(HorizontalAngle(v, camera - target), Vec3::Up()) * v;
  }

  Zuq::Engine::Vec2 input{};
  if (auto* manager = Util::ControlInputManager::Current()) input = manager->CameraControlInput();
  v = Quat::AngleAxis(input.x * rotateSpeed * dt, Vec3::Up()) * v;
  const float tilt = Vec3::Angle(v, Vec3::Up());
  const float pitch = input.y * rotateSpeed * dt;
  // A step that would leave the range is dropped whole, not cut short: at a tilt of 177 a pitch of
  // 2 changes nothing.
  if (kMinTiltFromUp < tilt + pitch && tilt + pitch < kMaxTiltFromUp) {
    // The axis is up x v, so a positive pitch widens the angle from up, which is why tilt + pitch
    // above is the resulting tilt.
    v = Quat::AngleAxis(pitch, Vec3{v.z, 0, -v.x}) * v;
  }

  // Only the direction of v counts here, so a camera that was pulled in returns to the full
  // distance as soon as the way is free.
  Vec3 wanted = target + v.Normalized() * preferableDistance;
  auto hit = Zuq::Engine::PhysicsWorld::Of(world()).Raycast(
      target, v, preferableDistance, static_cast<Zuq::Engine::LayerMask>(kCameraRayMask),
      Zuq::Engine::QueryTriggerInteraction::Ignore);
  // A hit close enough to the wanted place is ignored; otherwise the camera goes to goAroundScale
  // of the way from the target to the hit.
  if (hit && (hit->point - wanted).SqrMagnitude() > collisionDumperThreshold) {
    wanted = target + (hit->point - target) * goAroundScale;
  }

  transform().SetPosition(wanted);
  // Has to follow the move, since the aim depends on where the camera stands.
  transform().LookAt(lookAt->transform());
  previousTarget_ = target;

  // Measured after the move, and passed to the player only when the answer changes.
  const bool shown = ShowsPlayer();
  if (shown != isAvatarShown_) {
    if (auto* player = MyPlayer()) player->IsVisible(shown);
    isAvatarShown_ = shown;
  }
}

}  // namespace Scenes::Camera
