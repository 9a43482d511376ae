/*
 * Keeps one controller of a list driving the camera and hands over between them. Waking disables
 * the listed controllers, the first frame enables the first available one, and SwitchCameraMode
 * makes the later changes. A controller that disables itself reports through OnDisabled, which
 * restarts the cycle from the top; switching_ marks the manager's own disabling, which that report
 * ignores. The focus target is chosen during a switch and dropped when the resulting controller
 * needs none.
 */
#include "world/cameras/camera_manager.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/kind_name.h"
#include "foundation/input/control_input_manager.h"
#include "world/cameras/focus/focus_target.h"
#include "world/cameras/look_at.h"
#include "world/characters/my_player.h"

namespace Scenes::Camera {

using Zuq::Engine::Ref;

namespace {

constexpr float kMovementThreshold = 0.001f;

// Answers the held object while the reference still resolves and searches again otherwise, so an
// object that appears later is picked up by the next call. While there is none, each call repeats
// the search.
template <class T, class Find>
T* Lookup(Ref<T>& held, Find&& find) {
  if (T* t = held.Get()) return t;
  held = find();
  return held.Get();
}

}  // namespace

// ---------------------------------------------------------------- manager

Character::MyPlayer* CameraManager::MyPlayer() const {
  return Lookup(myPlayer_, [&] { return Character::MyPlayer::Current(world()); });
}

Character::LookAt* CameraManager::LookAt() const {
  return Lookup(lookAt_, [&] { return world().FindFirstObjectOfType<Character::LookAt>(); });
}

Zuq::Engine::Camera* CameraManager::Camera() const {
  return Lookup(camera_, [&] { return GetComponent<Zuq::Engine::Camera>(); });
}

Util::ControlInputProxy* CameraManager::ControlInputProxy() const {
  auto* manager = Util::ControlInputManager::Current();
  return manager ? manager->BaseControlInputProxy() : nullptr;
}

void CameraManager::OnWake() {
  ExclusiveComponent::OnWake();
  // The results are not used here; the calls fill the held references.
  Camera();
  MyPlayer();
  LookAt();
  // One controller drives the camera at a time: the others wait disabled until the cycle
  // reaches them.
  switching_ = true;
  for (const auto& controller : cameraControllers) {
    if (controller) controller->SetEnabled(false);
  }
  switching_ = false;
  // The first controller is just noted here. Enabling waits for the first frame, when its
  // availability is asked.
  index_ = cameraControllers.empty() ? -1 : 0;
  current_ = ControllerAt(index_);
}

void CameraManager::OnFirstFrame() {
  auto* controller = current_.Get();
  if (controller && controller->IsAvailable()) return controller->Enable();
  // The first controller cannot start (a focus view with no target): the first one that can.
  index_ = -1;
  current_ = nullptr;
  SwitchCameraMode();
}

CameraManager::CameraController* CameraManager::ControllerAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= cameraControllers.size()) return nullptr;
  return cameraControllers[static_cast<std::size_t>(index)].Get();
}

void CameraManager::SwitchCameraMode() {
  const int count = static_cast<int>(cameraControllers.size());
  // An empty list must stop here, since the step below takes the remainder by count.
  if (count == 0) return;
  CameraController* previous = current_.Get();
  const int previousIndex = index_;
  bool searched = false;
  CameraController* found = nullptr;
  // One lap at most: with nothing available the current controller stays.
  for (int tries = 0; tries < count && !found; ++tries) {
    // From index 1 of 5 the tries run 2, 3, 4, 0, 1, so the current controller comes last and can
    // be found again; from -1 they start at 0.
    index_ = (index_ + 1) % count;
    CameraController* candidate = ControllerAt(index_);
    if (!candidate) continue;
    // The target has to be chosen before IsAvailable is asked, because the focus views answer by
    // it. One already held is kept, and a search that finds nothing is not repeated in this lap.
    if (candidate->RequiresFocusTarget() && !focusTarget_ && !searched) {
      searched = true;
      if (auto* camera = Camera()) {
        const auto& eye = camera->transform();
        focusTarget_ = Focus::FocusTarget::GetNearest(world(), eye.Position(), videoFocusThreshold,
                                                      true, eye.Forward());
      }
    }
    if (candidate->IsAvailable()) found = candidate;
  }
  if (!found) {
    // Putting the index back makes the next switch start from the same place as this one.
    index_ = previousIndex;
  } else {
    current_ = found;
    switching_ = true;
    // The old controller goes down before the new one is enabled, so the two do not drive the
    // camera together.
    if (previous && previous != found) previous->SetEnabled(false);
    switching_ = false;
    // When the lap came back to a controller that is still enabled, it simply runs on.
    if (!found->Enabled()) found->Enable();
  }
  // This also runs after a lap that found nothing, so a target picked up on the way is not kept
  // for a controller that needs none.
  CameraController* now = current_.Get();
  if (!now || !now->RequiresFocusTarget()) focusTarget_ = nullptr;
}

void CameraManager::OnTransport() {
  if (auto* controller = current_.Get()) controller->OnTransport();
}

void CameraManager::OnControllerDisabled(CameraController& controller) {
  if (switching_ || current_.Get() != &controller) return;
  // Only a controller that turned itself off; not one going down with its object or the world.
  if (controller.Enabled() || IsDestroying() || !IsActiveAndEnabled() || world().IsQuitting()) {
    return;
  }
  // The lap starts at entry 0, while current_ still names the controller that went down; if the
  // lap comes back to it, it is enabled anew.
  index_ = -1;
  SwitchCameraMode();
}

// ---------------------------------------------------------------- controller base

void CameraManager::CameraController::OnWake() {
  cameraManager_ = GetComponent<CameraManager>();
}

void CameraManager::CameraController::OnDisabled() {
  if (auto* manager = Manager()) manager->OnControllerDisabled(*this);
}

void CameraManager::CameraController::Enable() {
  // Refusing before any change leaves both the enabled state and the avatar as they were.
  if (!IsAvailable()) throw std::logic_error(Util::KindName(typeid(*this)) + " は有効化できません");
  SetEnabled(true);
  if (auto* player = MyPlayer()) player->IsVisible(ShowsPlayer());
}

bool CameraManager::CameraController::CancelWhenPlayerMoved() {
  using Action = Util::ControlInputProxy::Action;
  auto* manager = Manager();
  auto* proxy = manager ? manager->ControlInputProxy() : nullptr;
  // Without a manager or an input proxy the player counts as standing still, and the view goes on.
  if (!proxy) return false;
  const bool moved = std::abs(proxy->GetAxis(Action::MoveHorizontal)) > kMovementThreshold ||
                     std::abs(proxy->GetAxis(Action::MoveVertical)) > kMovementThreshold ||
                     proxy->IsButtonHeld(Action::Jump) || proxy->IsButtonHeld(Action::LevitateUp) ||
                     proxy->IsButtonHeld(Action::LevitateDown);
  if (!moved) return false;
  // This runs through OnDisabled into the manager's switch, so the next controller may be enabled
  // before true is returned.
  SetEnabled(false);
  return true;
}

CameraManager* CameraManager::CameraController::Manager() const {
  return Lookup(cameraManager_, [&] { return GetComponent<CameraManager>(); });
}

Focus::FocusTarget* CameraManager::CameraController::FocusTarget() const {
  auto* manager = Manager();
  return manager ? manager->FocusTarget() : nullptr;
}

Character::MyPlayer* CameraManager::CameraController::MyPlayer() const {
  auto* manager = Manager();
  return manager ? manager->MyPlayer() : nullptr;
}

Zuq::Engine::Camera* CameraManager::CameraController::Camera() const {
  auto* manager = Manager();
  return manager ? manager->Camera() : nullptr;
}

Character::LookAt* CameraManager::CameraController::LookAt() const {
  auto* manager = Manager();
  return manager ? manager->LookAt() : nullptr;
}

float CameraManager::CameraController::DeltaSeconds() const {
  return world().Time().DeltaSeconds();
}

}  // namespace Scenes::Camera
