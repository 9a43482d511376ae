/*
 * Turns pointer state and UI actions into presses, clicks, text and selection moves on widgets. An
 * enabled system joins a list kept per world and hooks a callback into the phase before each
 * frame. That callback handles the pointer first and then the keys, which go either to the field
 * being edited or to navigation. Pointer targets come from a walk over the scenes that collects
 * the graphics under a point and sorts them front to back.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

// The enabled systems of a world in the order they were enabled: the last is the current one.
// Read every frame by the window manager, so no search of the scenes.
struct EnabledSystems {
  std::vector<EventSystem*> list;
};

}  // namespace

EventSystem* EventSystem::Current(World& world) {
  const auto& enabled = world.Statics<EnabledSystems>().list;
  // With A and then B enabled, B is current; once B is disabled, A is again.
  return enabled.empty() ? nullptr : enabled.back();
}

void EventSystem::OnEnabled() {
  world().Statics<EnabledSystems>().list.push_back(this);
  hook_ = world().FrameHook(FramePhase::BeforeFrame).Add(Ref<Object>(this), [this] { UiPhase(); });
}

void EventSystem::OnDisabled() {
  std::erase(world().Statics<EnabledSystems>().list, this);
  world().FrameHook(FramePhase::BeforeFrame).Remove(hook_);
  // Ends a press in progress: the widget gets its pointer-up but no click, and a later enable does
  // not mistake the old held state for a release.
  held_ = false;
  if (Selectable* down = pressed_.Get()) down->OnPointerUp();
  pressed_ = nullptr;
}

bool EventSystem::PrimaryPointerDown() const {
  // A reported press comes before the module and works even when this object has none.
  if (world().Time().frameCount == reportedPressFrame_) return true;
  auto* module = GetComponent<UiInputModule>();
  return module && module->PrimaryPointerDown();
}

Vec2 EventSystem::PointerPosition() const {
  if (world().Time().frameCount == reportedPressFrame_) return reportedPressPosition_;
  auto* module = GetComponent<UiInputModule>();
  return module ? module->PointerPosition() : Vec2{};
}

void EventSystem::ReportPointerPress(Vec2 point) {
  // A report made in frame 5 is seen during frame 6. Nothing clears it; it lapses when the count
  // moves on, and a second report in the same frame replaces the first.
  reportedPressFrame_ = world().Time().frameCount + 1;
  reportedPressPosition_ = point;
}

namespace {

struct Hit {
  RaycastResult result;
  std::size_t order;  // pre-order position in the hierarchy
};

// One pass down the hierarchy, carrying the parent's rectangle and the nearest canvas, so each
// object's rectangle is worked out once.
void CollectHits(const SceneObject& object, const Rect& parentRect, const Canvas* canvas,
                 Vec2 point, std::size_t& order, std::vector<Hit>& hits) {
  // Stops the whole subtree, so the object's own flag is enough and its parents need no second
  // look.
  if (!object.ActiveSelf()) return;
  // A nested canvas brings its own sorting order to its subtree. A disabled one leaves the
  // inherited canvas in force, or none, and without a canvas nothing is hit.
  if (auto* c = object.GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) canvas = c;
  Rect rect = parentRect;
  if (auto* r = object.GetComponent<RectTransform>()) {
    rect = r->RectIn(parentRect);
    // One graphic draws an object.
    auto* g = object.GetComponent<Graphic>();
    if (g && canvas && g->raycastTarget && g->IsActiveAndEnabled() && rect.Contains(point)) {
      hits.push_back({{g, canvas->sortingOrder}, order});
    }
    // Counted whether hit or not, and shared by reference across roots and scenes, so no two hits
    // have the same order.
    ++order;
  }
  const Transform& t = object.transform();
  for (std::size_t i = 0; i < t.ChildCount(); ++i) {
    // Children are visited even when the point is outside this rectangle, so one that sticks out
    // of its parent can still be hit.
    CollectHits(t.Child(i).sceneObject(), rect, canvas, point, order, hits);
  }
}

}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 point) const {
  std::vector<Hit> hits;
  std::size_t order = 0;
  for (Scene* scene : world().Scenes().AllScenes()) {
    for (SceneObject* root : scene->RootObjects()) {
      CollectHits(*root, Rect{}, nullptr, point, order, hits);
    }
  }
  // Within one sorting order a child beats its parent and a later sibling an earlier one, as what
  // comes later in the walk counts as in front. Orders are unique, so the unstable sort still
  // gives one fixed result.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.result.sortingOrder != b.result.sortingOrder) {
      return a.result.sortingOrder > b.result.sortingOrder;
    }
    return a.order > b.order;
  });
  std::vector<RaycastResult> out;
  out.reserve(hits.size());
  for (const Hit& h : hits) out.push_back(h.result);
  return out;
}

Selectable* EventSystem::SelectableAt(Vec2 point) const {
  std::vector<RaycastResult> hits = RaycastAll(point);
  if (hits.empty()) return nullptr;
  // Just the front hit counts. A label on a button leads up to the button, but an unrelated
  // graphic covering the button blocks it.
  return hits.front().graphic->sceneObject().GetComponentInParent<Selectable>();
}

bool EventSystem::Click(Selectable& target) {
  if (!target.IsActiveAndEnabled() || !target.IsInteractable()) return false;
  if (SceneObject* previous = selected_.Get(); previous && previous != &target.sceneObject()) {
    if (auto* field = previous->GetComponent<InputField>()) field->Deactivate();
  }
  // Set before the click is delivered, so a handler that asks for the selection sees the target.
  selected_ = &target.sceneObject();
  target.OnPointerClick();
  return true;
}

void EventSystem::TypeText(std::string_view text) {
  SceneObject* selected = selected_.Get();
  if (auto* field = selected ? selected->GetComponent<InputField>() : nullptr) field->Type(text);
}

void EventSystem::UiPhase() {
  if (auto* module = GetComponent<UiInputModule>()) {
    bool held = module->PrimaryPointerHeld();
    // Followed only while held, so a release is tested at the last held point and not at whatever
    // the module reports afterwards.
    if (held) lastPosition_ = module->PointerPosition();
    if (module->PrimaryPointerDown()) {
      pressed_ = SelectableAt(lastPosition_);
      if (Selectable* down = pressed_.Get()) {
        if (down->IsActiveAndEnabled() && down->IsInteractable()) {
          down->OnPointerDown();
        } else {
          // Forgotten, so that releasing over a widget that was disabled at the press cannot click
          // it.
          pressed_ = nullptr;
        }
      }
    } else if (held_ && !held) {
      Selectable* released = SelectableAt(lastPosition_);
      Selectable* down = pressed_.Get();
      pressed_ = nullptr;
      if (down) down->OnPointerUp();
      // Pressing on one widget and releasing on another clicks neither; the first still gets its
      // pointer-up.
      if (released && down == released) Click(*released);
    }
    held_ = held;
  }
  if (!FeedEditingField()) Navigate();
}

bool EventSystem::FeedEditingField() {
  SceneObject* selected = selected_.Get();
  auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
  if (!field || !field->IsFocused()) return false;
  InputSystem* input = InputSystem::Find(world());
  // Still true without an input system: the field is being edited, so navigation must stay off.
  if (!input) return true;
  if (input->Raw().GetKeyDown(Key::Return)) field->PressReturn();
  if (input->Raw().GetKeyDown(Key::Escape)) field->PressEscape();
  return true;
}

void EventSystem::Navigate() {
  InputSystem* input = InputSystem::Find(world());
  InputPlayer* player = input ? input->Mapper().Player("Player") : nullptr;
  SceneObject* selectedObject = selected_.Get();
  Selectable* selected = selectedObject ? selectedObject->GetComponent<Selectable>() : nullptr;
  if (!player || !selected || !selected->IsActiveAndEnabled()) return;
  InputMapper& mapper = input->Mapper();
  auto action = [&](std::string_view name) { return mapper.FindAction(name).value_or(kNoAction); };
  ActionId horizontal = action("UIHorizontal");
  ActionId vertical = action("UIVertical");
  Selectable* next = nullptr;
  // One direction a frame, horizontal first: right and up together try right alone, even when
  // nothing lies there.
  if (player->GetButtonDown(horizontal)) {
    next = selected->FindSelectableOnRight();
  } else if (player->GetNegativeButtonDown(horizontal)) {
    next = selected->FindSelectableOnLeft();
  } else if (player->GetButtonDown(vertical)) {
    next = selected->FindSelectableOnUp();
  } else if (player->GetNegativeButtonDown(vertical)) {
    next = selected->FindSelectableOnDown();
  }
  if (next) {
    selected_ = &next->sceneObject();
    // A move uses up the frame, so a submit pressed with it reaches neither widget. When no
    // neighbour was found, the submit is still tested.
    return;
  }
  if (player->GetButtonDown(action("UISubmit")) && selected->IsInteractable()) {
    selected->OnSubmit();
  }
}

}  // namespace Zuq::Engine
