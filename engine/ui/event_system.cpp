#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/scene_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

// Enabling order in a world, so the newest enabled system is the current one.
struct EnableCounter {
  std::uint64_t last = 0;
};

}  // namespace

EventSystem* EventSystem::Current(World& world) {
  EventSystem* current = nullptr;
  for (EventSystem* e : world.FindObjectsOfType<EventSystem>()) {
    if (e->IsActiveAndEnabled() && (!current || e->enabledOrder_ > current->enabledOrder_)) {
      current = e;
    }
  }
  return current;
}

void EventSystem::OnEnabled() {
  enabledOrder_ = ++world().Statics<EnableCounter>().last;
  hook_ = world().FrameHook(FramePhase::BeforeFrame).Add(Ref<Object>(this), [this] { UiPhase(); });
}

void EventSystem::OnDisabled() {
  world().FrameHook(FramePhase::BeforeFrame).Remove(hook_);
  held_ = false;
  pressed_ = nullptr;
}

bool EventSystem::PrimaryPointerDown() const {
  auto* module = GetComponent<UiInputModule>();
  return module && module->PrimaryPointerDown();
}

Vec2 EventSystem::PointerPosition() const {
  auto* module = GetComponent<UiInputModule>();
  return module ? module->PointerPosition() : Vec2{};
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 point) const {
  struct Hit {
    RaycastResult result;
    std::size_t order;
  };
  std::vector<Hit> hits;
  std::vector<Graphic*> graphics = world().FindObjectsOfType<Graphic>();
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    Graphic* g = graphics[i];
    if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
    Canvas* canvas = g->OwningCanvas();
    const auto* rect = g->GetComponent<RectTransform>();
    if (!canvas || !rect || !rect->WorldRect().Contains(point)) continue;
    hits.push_back({{g, canvas->sortingOrder}, i});
  }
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
  return hits.front().graphic->sceneObject().GetComponentInParent<Selectable>();
}

bool EventSystem::Click(Selectable& target) {
  if (!target.IsActiveAndEnabled() || !target.IsInteractable()) return false;
  if (SceneObject* previous = selected_.Get(); previous && previous != &target.sceneObject()) {
    if (auto* field = previous->GetComponent<InputField>()) field->Deactivate();
  }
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
    if (held) lastPosition_ = module->PointerPosition();
    if (module->PrimaryPointerDown()) {
      pressed_ = SelectableAt(lastPosition_);
    } else if (held_ && !held) {
      Selectable* released = SelectableAt(lastPosition_);
      if (released && pressed_.Get() == released) Click(*released);
      pressed_ = nullptr;
    }
    held_ = held;
  }
  Navigate();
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
    return;
  }
  if (player->GetButtonDown(action("UISubmit")) && selected->IsInteractable()) {
    selected->OnSubmit();
  }
}

}  // namespace Zuq::Engine
