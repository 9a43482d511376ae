/*
 * Shows one action button for the local player's collider in a zone and wires its click to the
 * zone's action. Entering replaces the button with a new copy that follows the zone; the button's
 * own first frame then finds the action through the followed object. The button and the collider
 * it is shown for are set and cleared together, and leaving or disabling removes both.
 */
#include "world/events/actionable_area.h"

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Scenes::Field {

void StalkingActionButton::OnFirstFrame() {
  auto* stalker = GetComponent<Util::PositionStalker>();
  Zuq::Engine::Transform* target = stalker ? stalker->TargetTransform() : nullptr;
  auto* actionable = target ? target->sceneObject().GetComponent<IActionable>() : nullptr;
  Zuq::Engine::Button* clicked = button.Get();
  if (!actionable || !clicked) return;
  // IActionable is no engine Object, so a cast across to the component's Object side is needed for
  // the reference.
  auto* owner = dynamic_cast<Zuq::Engine::Object*>(actionable);
  clicked->onClick.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(owner),
                       [actionable] { actionable->Action(); });
}

void ActionableArea::OnWake() {
  collider_ = GetComponent<Zuq::Engine::Collider>();
}

void ActionableArea::OnEnabled() {
  if (auto* collider = collider_.Get()) collider->SetEnabled(true);
}

void ActionableArea::OnDisabled() {
  if (auto* collider = collider_.Get()) collider->SetEnabled(false);
  // The base call below reports an exit for each collider still listed; by then no button is left,
  // so those exits change nothing.
  DestroyButton();
  CharacterControllerColliderAddon::OnDisabled();
}

void ActionableArea::OnColliderEnter(Zuq::Engine::Collider& other) {
  if (!BelongsToLocalPlayer(other)) return;
  DestroyButton();  // never two: only the newest is shown
  auto* templateRoot = stalkingActionButtonTemplate.Get();
  auto* stalker = templateRoot ? templateRoot->GetComponent<Util::PositionStalker>() : nullptr;
  Zuq::Engine::Canvas* canvas = Util::DynamicCanvas::CurrentCanvas();
  if (!stalker || !canvas) {
    world().Log().Warning(Name() + ": " +
                          (stalker ? "DynamicCanvas がありません。"
                                   : "StalkingActionButton のテンプレートがありません。"));
    return;
  }
  positionStalker_ = &Util::PositionStalker::Instantiate(*stalker, *canvas, &transform());
  shownFor_ = &other;
}

void ActionableArea::OnColliderExit(Zuq::Engine::Collider* other) {
  // The shown button's collider going (destroyed ones read as none) takes the button with it.
  if (other && !(shownFor_ == Zuq::Engine::Ref<Zuq::Engine::Collider>(other))) return;
  // An exit without a collider may be another's; while the button's own collider lives, the button
  // stays.
  if (!other && shownFor_) return;
  DestroyButton();
}

void ActionableArea::DestroyButton() {
  if (auto* stalker = positionStalker_.Get()) world().Destroy(stalker->sceneObject());
  positionStalker_ = nullptr;
  shownFor_ = nullptr;
}

}  // namespace Scenes::Field
