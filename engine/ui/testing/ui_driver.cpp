/*
 * Finds a widget by path or screen point and operates it, throwing UiRefused when the call cannot
 * be carried out. Find, Shown and Usable are the shared checks, and Use delivers the click. Press
 * and Release work as a pair through the widget's pressed state, while Type and Submit share
 * UsableField, which clicks a field that is not yet being edited.
 */
#include "engine/ui/testing/ui_driver.h"

#include "engine/input/input_components.h"
#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace Zuq::Engine::Testing {

namespace {

SceneObject& Find(SceneObject& root, std::string_view path) {
  Transform* t = root.transform().Find(path);
  if (!t) throw UiRefused("no UI object at \"" + std::string(path) + "\"");
  return t->sceneObject();
}

// Being active is not enough: the object also needs an active canvas at or above it, and one
// enabled group with alpha 0 anywhere up the tree hides it.
bool Shown(const SceneObject& object) {
  if (!object.ActiveInHierarchy() || !Canvas::Nearest(object)) return false;
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    for (CanvasGroup* g : t->sceneObject().GetComponents<CanvasGroup>()) {
      if (g->IsActiveAndEnabled() && g->alpha <= 0) return false;
    }
  }
  return true;
}

// Accepts null, so callers can pass the result of GetComponent straight in.
bool Usable(const Selectable* s) {
  return s && s->IsActiveAndEnabled() && s->IsInteractable();
}

// The click goes through the current event system when there is one; without one the widget is
// called directly.
void Use(World& world, Selectable& target) {
  if (EventSystem* events = EventSystem::Current(world)) {
    events->Click(target);
  } else {
    target.OnPointerClick();
  }
}

}  // namespace

void UiDriver::Click(SceneObject& root, std::string_view path) {
  SceneObject& object = Find(root, path);
  if (!Shown(object)) throw UiRefused("\"" + std::string(path) + "\" is not shown");
  auto* target = object.GetComponent<Selectable>();
  if (!Usable(target)) throw UiRefused("\"" + std::string(path) + "\" is not interactable");
  Use(world_, *target);
}

void UiDriver::Press(SceneObject& root, std::string_view path) {
  SceneObject& object = Find(root, path);
  if (!Shown(object)) throw UiRefused("\"" + std::string(path) + "\" is not shown");
  auto* target = object.GetComponent<Selectable>();
  if (!Usable(target)) throw UiRefused("\"" + std::string(path) + "\" is not interactable");
  // Only the down half is sent. The widget stays pressed until Release, or until it is disabled,
  // which clears the flag.
  target->OnPointerDown();
}

void UiDriver::Release(SceneObject& root, std::string_view path) {
  auto* target = Find(root, path).GetComponent<Selectable>();
  if (!target || !target->IsPressed()) {
    throw UiRefused("\"" + std::string(path) + "\" is not held down");
  }
  // The up comes before the click, as Selectable's contract asks.
  target->OnPointerUp();
  // Checked afresh, because the widget may have become unusable since the press; it then gets the
  // up but no click.
  if (Usable(target)) Use(world_, *target);
}

InputField& UiDriver::UsableField(SceneObject& root, std::string_view path) {
  SceneObject& object = Find(root, path);
  auto* field = object.GetComponent<InputField>();
  if (!field) throw UiRefused("no input field at \"" + std::string(path) + "\"");
  if (!Shown(object)) throw UiRefused("\"" + std::string(path) + "\" is not shown");
  if (!Usable(field)) throw UiRefused("\"" + std::string(path) + "\" is not interactable");
  // Skipped during an edit, so several Type calls add to the same one.
  if (!field->IsFocused()) Use(world_, *field);
  return *field;
}

void UiDriver::Type(SceneObject& root, std::string_view path, std::string_view text) {
  UsableField(root, path).Type(text);
}

void UiDriver::Submit(SceneObject& root, std::string_view path) {
  // Ends the edit directly rather than by Return, which would add a line break to a multi-line
  // field.
  UsableField(root, path).Deactivate();
}

void UiDriver::Tap(Vec2 point) {
  EventSystem* events = EventSystem::Current(world_);
  if (!events) throw UiRefused("no event system to tap through");
  const std::string at = "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
  auto* module = events->GetComponent<UiInputModule>();
  // Either kind of pointer input is enough; the tap is refused only when both are off.
  if (!module || (!module->allowMouseInput && !module->allowTouchInput)) {
    throw UiRefused("pointer input is off: no tap at " + at);
  }
  std::vector<RaycastResult> hits = events->RaycastAll(point);
  if (hits.empty()) throw UiRefused("nothing at " + at);
  // Only the first hit counts. Its graphic may be a part of a widget, such as a label, so the
  // widget is looked for upwards from there.
  Selectable* target = hits.front().graphic->sceneObject().GetComponentInParent<Selectable>();
  // A hit with no widget above it is not refused: the press is still reported, and just the click
  // is left out.
  if (target && !Usable(target)) throw UiRefused("nothing usable at " + at);
  events->ReportPointerPress(point);
  if (target) events->Click(*target);
}

std::string UiDriver::Text(SceneObject& root, std::string_view path) {
  SceneObject& object = Find(root, path);
  // There is no Shown check here, unlike in Click or Type.
  auto* text = object.GetComponentInChildren<Engine::Text>(true);
  if (!text) throw UiRefused("no text at \"" + std::string(path) + "\"");
  return text->text();
}

bool UiDriver::IsShown(SceneObject& root, std::string_view path) {
  return Shown(Find(root, path));
}

bool UiDriver::IsInteractable(SceneObject& root, std::string_view path) {
  SceneObject& object = Find(root, path);
  return Shown(object) && Usable(object.GetComponent<Selectable>());
}

}  // namespace Zuq::Engine::Testing
