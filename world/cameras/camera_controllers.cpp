/*
 * Moves the camera for a first-person view and for three views of a focus target. The controllers
 * get the look-at point, target, lens and player from the manager through their base class, and
 * leave the camera alone when something they need is missing. In the focus views the late step
 * begins with FocusViewEnds, which can disable the controller and thereby let the manager start
 * another one within the same call. The fixed view places the camera once on enabling, while the
 * tour places it anew at each switch and lets it drift in between.
 */
#include "world/cameras/camera_controllers.h"

#include <stdexcept>
#include <string>

#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/input/control_input_manager.h"
#include "world/cameras/look_at.h"
#include "world/characters/my_player.h"

namespace Scenes::Camera {

using Zuq::Engine::Quat;
using Zuq::Engine::Transform;
using Zuq::Engine::Vec3;

namespace {

// Turns the local player to face the target horizontally.
void FacePlayerTo(Character::MyPlayer* player, const Transform& target) {
  if (!player) return;
  // Dropping the height difference keeps the player upright: from (0, 0, 0) to a target at (3, 5,
  // 4) the player looks along (3, 0, 4).
  Vec3 toward = target.Position() - player->transform().Position();
  toward.y = 0;
  player->transform().SetRotation(Quat::LookRotation(toward));
}

// Places the camera where the target fills the view at `magnification`, looking at it, then
// turns it round the target: `yaw` degrees about the target's up axis, then `pitch` about its
// right axis.
void PlaceRound(Transform& camera, const Zuq::Engine::Camera& lens,
                const Focus::FocusTarget& target, float magnification, float yaw, float pitch) {
  const Transform& t = target.transform();
  camera.SetPosition(target.WatchingCameraPosition(lens, magnification));
  camera.LookAt(t);
  // The order matters because the pitch axis is the target's own right, not the yawed one. After a
  // yaw of 90 the camera stands on that axis, so the pitch no longer changes its position.
  camera.RotateAround(t.Position(), t.Up(), yaw);
  camera.RotateAround(t.Position(), t.Right(), pitch);
}

// A focus view ends as soon as the player moves, and when its target is gone.
bool FocusViewEnds(CameraManager::CameraController& view) {
  // Movement is checked first; when it answers true the view is already disabled, and the code
  // below must not disable it again.
  if (view.CancelWhenPlayerMoved()) return true;
  if (view.FocusTarget()) return false;
  // Disabling reaches the manager through OnDisabled, which restarts the cycle. Another controller
  // may have placed the camera by the time this returns, so a caller must leave the transform
  // alone after true.
  view.SetEnabled(false);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- first person

void FirstPersonCameraController::OnEnabled() {
  // The look-at point's rotation is taken over once, here; afterwards the late step copies its
  // position alone and turns the camera by input.
  auto* lookAt = LookAt();
  if (!lookAt) return;
  transform().SetPosition(lookAt->transform().Position());
  transform().SetRotation(lookAt->transform().Rotation());
}

void FirstPersonCameraController::OnLateFrame() {
  auto* lookAt = LookAt();
  if (!lookAt) return;
  const Vec3 eye = lookAt->transform().Position();
  const float dt = DeltaSeconds();
  // Without an input manager the input stays zero, and the camera still follows the eye.
  Zuq::Engine::Vec2 input{};
  if (auto* manager = Util::ControlInputManager::Current()) {
    input = manager->CameraControlInputNoReverse();
  }
  // Yaw turns about the world's up axis rather than the camera's, so the horizon stays level when
  // the view is tilted.
  transform().RotateAround(eye, Vec3::Up(), input.x * rotateSpeed * dt);
  const float fromDown = Vec3::Angle(transform().Forward(), Vec3::Down());
  const float pitch = -input.y * rotateSpeed * dt;
  // A step that would reach a limit is dropped whole, not shortened. With the defaults and 60
  // frames a second a full step is 50 / 60 = 0.833 degrees, so looking up from level (90) stops
  // after 89 steps at 164.17, as the next would give 165, which fails the strict comparison.
  if (fromDown - pitch < elevationAngleMax + 90 && fromDown - pitch > 90 - depressionAngleMax) {
    transform().RotateAround(eye, transform().Right(), pitch);
  }
  // The position is set last because the turns above also swing any offset that arose when the eye
  // moved since the previous frame.
  transform().SetPosition(eye);
}

// ---------------------------------------------------------------- front view

bool FrontCameraController::IsAvailable() const {
  auto* target = FocusTarget();
  return target && target->FrontViewSupport();
}

// Just the player is turned here. The camera stays where the previous controller left it, and the
// late step moves it on from there.
void FrontCameraController::OnEnabled() {
  if (auto* target = FocusTarget()) FacePlayerTo(MyPlayer(), target->transform());
}

void FrontCameraController::OnLateFrame() {
  if (FocusViewEnds(*this)) return;
  auto* target = FocusTarget();
  auto* lens = Camera();
  auto* support = target ? target->FrontViewSupport() : nullptr;
  if (!support || !lens) return;
  // The goal is worked out anew each frame, so a moving target is followed; the support's
  // magnification and this controller's multiply.
  Vec3 goal = target->WatchingCameraPosition(*lens, support->Magnification() * magnification);
  // The speed is scaled by the frame time: 50 units a second at 60 frames a second is a step of
  // 0.83 units.
  transform().SetPosition(
      Vec3::MoveTowards(transform().Position(), goal, moveSpeed * DeltaSeconds()));
  transform().LookAt(target->transform());
}

// ---------------------------------------------------------------- fixed bird's-eye view

bool FixedBirdsEyeCameraController::IsAvailable() const {
  auto* target = FocusTarget();
  return target && target->FixedBirdsEyeSupport();
}

void FixedBirdsEyeCameraController::OnEnabled() {
  auto* target = FocusTarget();
  auto* lens = Camera();
  auto* support = target ? target->FixedBirdsEyeSupport() : nullptr;
  if (!support || !lens) return;
  // This is the one placement of the view; later changes to the angle or to the target's position
  // show when the view is next enabled.
  PlaceRound(transform(), *lens, *target, magnification * support->Magnification(),
             support->Angle().x, support->Angle().y);
}

void FixedBirdsEyeCameraController::OnLateFrame() {
  FocusViewEnds(*this);
}

// ---------------------------------------------------------------- bird's-eye tour

int BirdsEyeCameraController::NextIndex(ModeEnum mode, int count, int previous,
                                        Zuq::Engine::Random& random) {
  // The mode is checked before the count, so an unknown mode gives std::out_of_range even when
  // there are no entries.
  if (mode != ModeEnum::Ordered && mode != ModeEnum::Random) {
    throw std::out_of_range("mode: not a bird's-eye mode: " +
                            std::to_string(static_cast<int>(mode)));
  }
  if (count <= 0) throw std::invalid_argument("a bird's-eye index over no entries");
  // A previous index of -1 gives 0, and with five entries 4 wraps to 0.
  if (mode == ModeEnum::Ordered) return (previous + 1) % count;
  if (previous < 0) return random.Range(0, count);
  // A single entry has to repeat; returning here also avoids a draw over count - 1 = 0 entries.
  if (count < 2) return 0;
  // Drawing from one entry fewer and stepping over the previous one avoids redrawing. With count 5
  // and previous 2, the draws 0 and 1 stand, while 2 and 3 become 3 and 4.
  int r = random.Range(0, count - 1);
  return r >= previous ? r + 1 : r;
}

bool BirdsEyeCameraController::IsAvailable() const {
  auto* target = FocusTarget();
  auto* support = target ? target->BirdsEyeSupport() : nullptr;
  return support && support->IsUsable();
}

void BirdsEyeCameraController::OnEnabled() {
  auto* target = FocusTarget();
  support_ = target ? target->BirdsEyeSupport() : nullptr;
  // Starting from -1 makes an ordered tour begin at entry 0 each time it is enabled, and lets a
  // random one draw from the whole list.
  horizontalAngleIndex_ = verticalAngleIndex_ = movementIndex_ = -1;
  if (!support_) return;
  FacePlayerTo(MyPlayer(), target->transform());
  SwitchSubMode();
}

void BirdsEyeCameraController::SwitchSubMode() {
  auto* support = support_.Get();
  auto* target = FocusTarget();
  auto* lens = Camera();
  // Usability is checked again at each switch because the support's lists can change during a tour
  // and NextIndex throws on an empty one. After this return the timer keeps its value, so the late
  // step tries again next frame.
  if (!support || !support->IsUsable() || !target || !lens) return;
  auto& random = world().Rng();
  const auto& magnifications = support->Magnifications();
  // The magnification is drawn at random in both modes and may repeat; the mode governs the three
  // indices below.
  magnification_ = magnifications[static_cast<std::size_t>(
      random.Range(0, static_cast<int>(magnifications.size())))];
  // The three lists advance separately, so their lengths may differ: in order, lists of 2 and 3
  // entries run 0, 1, 0 and 0, 1, 2.
  auto next = [&](int count, int previous) {
    return NextIndex(support->Mode(), count, previous, random);
  };
  horizontalAngleIndex_ =
      next(static_cast<int>(support->HorizontalAngles().size()), horizontalAngleIndex_);
  verticalAngleIndex_ =
      next(static_cast<int>(support->VerticalAngles().size()), verticalAngleIndex_);
  movementIndex_ = next(static_cast<int>(support->DirectionOfMovements().size()), movementIndex_);
  movement_ = support->DirectionOfMovements()[static_cast<std::size_t>(movementIndex_)];
  PlaceRound(transform(), *lens, *target, magnification_,
             support->HorizontalAngles()[static_cast<std::size_t>(horizontalAngleIndex_)],
             support->VerticalAngles()[static_cast<std::size_t>(verticalAngleIndex_)]);
  timeSinceSwitch_ = 0;
}

void BirdsEyeCameraController::OnLateFrame() {
  if (FocusViewEnds(*this)) return;
  auto* support = support_.Get();
  auto* target = FocusTarget();
  if (!support || !target) return;
  const float dt = DeltaSeconds();
  timeSinceSwitch_ += dt;
  // Switching comes before the drift, so this frame already moves in the new direction. Time
  // beyond the span is dropped, since the switch sets the timer to 0.
  if (timeSinceSwitch_ > support->SwitchingSpan()) SwitchSubMode();
  const Transform& t = target->transform();
  const Vec3 center = t.Position();
  const float turn = support->RotateSpeed() * dt;
  switch (movement_) {
    case DirectionOfMovement::Approach:
    case DirectionOfMovement::Depart: {
      Vec3 toward = (center - transform().Position()).Normalized();
      float sign = movement_ == DirectionOfMovement::Approach ? 1.0f : -1.0f;
      transform().SetPosition(transform().Position() + toward * (sign * support->MoveSpeed() * dt));
      break;
    }
    case DirectionOfMovement::SlideLeft:
      transform().RotateAround(center, t.Up(), turn);
      break;
    case DirectionOfMovement::SlideRight:
      transform().RotateAround(center, t.Up(), -turn);
      break;
    case DirectionOfMovement::Rise:
      transform().RotateAround(center, t.Right(), turn);
      break;
    case DirectionOfMovement::Fall:
      transform().RotateAround(center, t.Right(), -turn);
      break;
  }
  // Approaching or departing keeps the camera on its line to the target; aiming again after the
  // move also keeps a moving target centred.
  transform().LookAt(t);
}

}  // namespace Scenes::Camera
