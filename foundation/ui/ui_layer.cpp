/*
 * Manages windows as categories of stacked groups, with one focused window that receives submit
 * and cancel input. A window joins its group when it wakes and leaves it when destroyed; an
 * emptied group leaves its category, which shows the group below again. Showing a window enables
 * it, and enabling it asks the manager for focus, so focus follows the stack. The manager's frame
 * step lets a pointer press move the focus, then passes the update to the focused window. Each
 * window also keeps a cursor target, from which selection resumes when cursor mode returns.
 */
#include "foundation/ui/ui_layer.h"

#include <algorithm>
#include <limits>

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "foundation/core/scene_extensions.h"
#include "foundation/ui/navigation_value_holder.h"

namespace Util {

using Zuq::Engine::EventSystem;
using Zuq::Engine::SceneObject;
using Zuq::Engine::Selectable;

// ---------------------------------------------------------------- groups

UiLayerGroup::UiLayerGroup(std::weak_ptr<UiLayerCategory> category, std::string name)
    : name_(std::move(name)), category_(std::move(category)) {}

void UiLayerGroup::Add(UiLayer& window) {
  // The list holds plain pointers in order of waking, newest last. A window takes itself out in
  // OnDestroyed, which is what keeps them valid.
  uiLayers_.push_back(&window);
}

void UiLayerGroup::Remove(UiLayer& window) {
  auto it = std::find(uiLayers_.begin(), uiLayers_.end(), &window);
  if (it == uiLayers_.end()) return;
  uiLayers_.erase(it);
  // The last window to leave takes the group out of its category. Otherwise the newest remaining
  // window gets the focus.
  if (uiLayers_.empty()) {
    if (auto category = Category()) category->Remove(*this);
  } else if (auto* manager = UiLayerManager::Current()) {
    manager->Focus(*uiLayers_.back());
  }
}

void UiLayerGroup::SetVisible(bool visible) {
  // Over a copy: a window's enable and disable steps may change the list.
  std::vector<UiLayer*> windows = uiLayers_;
  for (UiLayer* window : windows) {
    // Skips a window that an earlier one's step has removed from the list, since its pointer may
    // no longer be valid.
    if (std::find(uiLayers_.begin(), uiLayers_.end(), window) == uiLayers_.end()) continue;
    if (!window->sceneObject().IsDestroying()) window->sceneObject().SetActive(visible);
  }
}

void UiLayerGroup::CloseAll() {
  // Works on a copy because closing a window leads to Remove, which erases from uiLayers_.
  std::vector<UiLayer*> windows = uiLayers_;
  for (UiLayer* window : windows) window->Close();
}

// ---------------------------------------------------------------- categories

void UiLayerCategory::Push(std::shared_ptr<UiLayerGroup> group) {
  // The group in front is hidden before the new one is added, so its windows stay open but
  // inactive until Pop shows them again.
  if (UiLayerGroup* current = CurrentGroup()) current->SetVisible(false);
  groups_.push_back(std::move(group));
}

void UiLayerCategory::Pop() {
  if (groups_.empty()) return;
  // Kept alive until the end of this step: a window of it may be the caller.
  std::shared_ptr<UiLayerGroup> popped = std::move(groups_.back());
  groups_.pop_back();
  // An opening still running under the lock is stopped together with the group that was in front.
  CancelOpen();
  if (UiLayerGroup* current = CurrentGroup()) current->SetVisible(true);
}

void UiLayerCategory::Remove(UiLayerGroup& group) {
  // Only removing the current group brings up the one below. A group further down is already
  // hidden, so erasing it changes no visibility.
  if (&group == CurrentGroup()) return Pop();
  std::erase_if(groups_, [&](const std::shared_ptr<UiLayerGroup>& g) { return g.get() == &group; });
}

void UiLayerCategory::CancelOpen() {
  lock_.Stop();
}

void UiLayerCategory::CloseAll() {
  // With no group there may still be a locked opening under way, and no Pop would come to stop it.
  if (groups_.empty()) return CancelOpen();
  // The copied pointers keep the groups alive while their closing windows remove them from
  // groups_.
  std::vector<std::shared_ptr<UiLayerGroup>> groups = groups_;
  for (const auto& group : groups) group->CloseAll();
}

bool UiLayerCategory::TryStartOriginalOpenRoutine(Zuq::Engine::Routine routine,
                                                  RoutineExecution::DisposableRoutine& handle) {
  return lock_.TryStart(std::move(routine), handle);
}

std::shared_ptr<UiLayerGroup> UiLayerCategory::GroupFor(const std::string& groupName) {
  // Just the newest group is matched by name. With A below B, a request for B joins it, while a
  // request for A pushes a second group named A.
  if (!groups_.empty() && groups_.back()->Name() == groupName) return groups_.back();
  // weak_from_this needs the category to be owned by a shared_ptr, which Category() ensures by
  // using make_shared. The weak link also avoids an ownership cycle between group and category.
  auto group = std::make_shared<UiLayerGroup>(weak_from_this(), groupName);
  Push(group);
  return group;
}

// ---------------------------------------------------------------- manager

void UiLayerManager::OpenAsync(std::string_view categoryName, std::string windowName,
                               std::any argument, std::string groupName, bool acquireLock) {
  OpenAsFuture<UiLayer>(categoryName, std::move(windowName), std::move(argument),
                        std::move(groupName), acquireLock);
}

bool UiLayerManager::TryStartOriginalOpenRoutine(std::string_view categoryName,
                                                 Zuq::Engine::Routine routine,
                                                 RoutineExecution::DisposableRoutine& handle) {
  return Category(categoryName).TryStartOriginalOpenRoutine(std::move(routine), handle);
}

void UiLayerManager::CloseAll() {
  for (const auto& [name, category] : categories_) category->CloseAll();
}

UiLayerCategory& UiLayerManager::Category(std::string_view name) {
  auto it = categories_.find(name);
  if (it == categories_.end()) {
    it = categories_.emplace(std::string(name), std::make_shared<UiLayerCategory>()).first;
  }
  return *it->second;
}

UiLayerCategory* UiLayerManager::FindCategory(std::string_view name) const {
  auto it = categories_.find(name);
  return it == categories_.end() ? nullptr : it->second.get();
}

void UiLayerManager::Focus(UiLayer& window) {
  // Focusing the same window again returns early, so it doesn't cost that window an update.
  if (uiLayerFocused_.Get() == &window) return;
  uiLayerFocused_ = &window;
  // The next focused update is skipped, so a button press that brought this window forward isn't
  // also read by it as a submit or cancel.
  isUpdateToBeSkipped_ = true;
}

void UiLayerManager::UpdateCursorNavigation() {
  if (UiLayer* focused = uiLayerFocused_.Get()) focused->UpdateCursorNavigation();
}

void UiLayerManager::ResetCursorNavigation() {
  if (UiLayer* focused = uiLayerFocused_.Get()) focused->ResetCursorNavigation();
}

void UiLayerManager::OnFrame() {
  if (EventSystem* events = EventSystem::Current(world()); events && events->PrimaryPointerDown()) {
    // Takes the first hit that lies inside a window; hits on graphics outside windows are passed
    // over.
    for (const Zuq::Engine::RaycastResult& hit : events->RaycastAll(events->PointerPosition())) {
      if (auto* window = hit.graphic->sceneObject().GetComponentInParent<UiLayer>()) {
        Focus(*window);
        break;
      }
    }
  }
  // Tested after the pointer check, so a press that moves the focus to another window also skips
  // that window's update in this same frame.
  if (isUpdateToBeSkipped_) {
    isUpdateToBeSkipped_ = false;
    return;
  }
  if (UiLayer* focused = uiLayerFocused_.Get(); focused && !focused->sceneObject().IsDestroying()) {
    focused->UpdateWhenFocused();
  }
}

void UiLayerManager::OnDestroyed() {
  // The categories go with the manager: their locked openings stop (their futures complete with
  // none); openings without the lock find their category gone and open nothing.
  for (const auto& [name, category] : categories_) category->CancelOpen();
  categories_.clear();
  SingletonComponent::OnDestroyed();
}

// ---------------------------------------------------------------- windows

const std::any& UiLayer::Argument() const {
  // Calls the base version by name, as this method hides it. A window opened through the manager
  // receives its argument inside a wrapper along with its group, and callers get just the inner
  // value.
  const std::any& received = ComponentWithLoadArgument::Argument();
  if (const auto* wrapper = std::any_cast<ArgumentWrapper>(&received)) return wrapper->Argument;
  return received;
}

std::string UiLayer::GroupName() const {
  return groupName.empty() ? sceneObject().Name() : groupName;
}

ControlInputProxy* UiLayer::ControlProxy() const {
  auto* applier = controlModeApplier_.Get();
  return applier ? &applier->OverridingControlInputProxy() : nullptr;
}

Zuq::Engine::Canvas* UiLayer::GetCanvas() {
  return GetComponent<Zuq::Engine::Canvas>();
}

void UiLayer::UpdateWhenFocused() {
  Util::ControlInputProxy* proxy = ControlProxy();
  // Without a control mode applier there is no proxy to read buttons from, so the window takes no
  // submit or cancel.
  if (!proxy) return;
  auto anyDown = [proxy](const std::vector<ControlInputProxy::Action>& actions) {
    return std::any_of(actions.begin(), actions.end(),
                       [proxy](ControlInputProxy::Action a) { return proxy->IsButtonDown(a); });
  };
  if (isUiSubmitButtonEnabled && anyDown(uiSubmitButtons)) Submit();
  if (isUiCancelButtonEnabled && anyDown(uiCancelButtons)) Cancel();
}

void UiLayer::Close() {
  // Leaving the group and releasing input happen in OnDestroyed, so they also run when the object
  // is destroyed by other means.
  world().Destroy(sceneObject());
}

void UiLayer::CloseGroup() {
  if (group_) group_->CloseAll();
}

void UiLayer::CloseCategory() {
  if (!group_) return;
  if (auto category = group_->Category()) category->CloseAll();
}

void UiLayer::OnWake() {
  // Asks the base class for the wrapper itself, since this class's own Argument() would already
  // have unwrapped it.
  const auto* wrapper = ComponentWithLoadArgument::ArgumentAs<ArgumentWrapper>();
  if (wrapper && wrapper->Group) {
    group_ = wrapper->Group;
    group_->Add(*this);
    // The group's name replaces the configured one, so GroupName() reports the group actually
    // joined.
    groupName = group_->Name();
  } else {
    world().Log().Warning(sceneObject().Name() +
                          " は UiLayerManager から開かれていないため、グループに属しません。");
  }
  if (isForeground) {
    if (Zuq::Engine::Canvas* canvas = GetCanvas()) canvas->sortingOrder = SortingOrders::Foreground;
    if (auto* manager = ControlInputManager::Current()) {
      manager->HoldMasterEnabled();
      // Remembers that the hold was really taken, so OnDestroyed releases it once and not for a
      // window that found no input manager here.
      holdsMaster_ = true;
    }
  }
  controlModeApplier_ =
      sceneObject().GetComponentInParent<ControlInputManager::ControlModeApplier>(true);
}

void UiLayer::OnEnabled() {
  // Also runs when a hidden group is shown again. SetVisible goes from oldest to newest, so the
  // newest window it enables asks for the focus last.
  if (auto* manager = UiLayerManager::Singleton()) manager->Focus(*this);
  // Put off to the end of the frame, so that selectables other components set up or switch during
  // this frame are taken into account.
  ComponentExtensions::ExecuteAtEndOfFrame(*this, [this] { UpdateCursorNavigation(); });
}

void UiLayer::OnDisabled() {
  // Leaving cursor mode stores the current selection in cursorTarget_, so the cursor can return to
  // it when the window is enabled again.
  EnableCursorMode(false);
}

void UiLayer::OnDestroyed() {
  if (std::exchange(holdsMaster_, false)) {
    if (auto* manager = ControlInputManager::Current()) manager->ReleaseMasterEnabled();
  }
  // Moving the pointer to a local clears the member and keeps the group alive through Remove,
  // which may drop the category's own reference to it.
  if (std::shared_ptr<UiLayerGroup> group = std::move(group_)) group->Remove(*this);
  ComponentWithLoadArgument::OnDestroyed();
}

// ---------------------------------------------------------------- cursor navigation

void UiLayer::UpdateCursorNavigation() {
  auto* manager = ControlInputManager::Current();
  EnableCursorMode(manager && manager->IsUiCursorEnabled());
}

void UiLayer::ResetCursorNavigation() {
  // Both the remembered target and the selection must be cleared before the update:
  // EnableCursorMode copies a live selection back into cursorTarget_, which would undo the reset.
  cursorTarget_ = nullptr;
  if (EventSystem* events = EventSystem::Current(world())) events->SetSelected(nullptr);
  UpdateCursorNavigation();
}

void UiLayer::EnableCursorMode(bool on) {
  EventSystem* events = EventSystem::Current(world());
  // Recorded before anything changes the selection. With nothing selected, the earlier target is
  // kept.
  if (events && events->Selected()) cursorTarget_ = events->Selected();

  // Before the neighbour search below, so that it moves by the navigation of cursor mode: the
  // one of pointer mode is none. Also the hidden ones: leaving cursor mode takes every tagged
  // selectable out of navigation.
  std::vector<Selectable*> tagged;
  for (Selectable* s : sceneObject().GetComponentsInChildren<Selectable>(true)) {
    if (!s->sceneObject().CompareTag(kCursorTargetTag)) continue;
    tagged.push_back(s);
    s->animationTriggers.highlightedTrigger = "Normal";  // no highlight under a hovering pointer
    if (!on) {
      s->navigation = NavigationValueHolder::NavigationNone;
    } else if (auto* holder = s->GetComponent<INavigationValueHolder>()) {
      s->navigation = holder->Navigation();
    } else {
      s->navigation = NavigationValueHolder::NavigationAutomatic;
    }
  }

  SceneObject* target = cursorTarget_.Get();
  if (on && target) {
    auto* selectable = target->GetComponent<Selectable>();
    // A target that can no longer be used passes the cursor to a neighbour, tried in the order
    // right, down, left, up. If there is none the target becomes null and the search below picks
    // one. A target without a Selectable is kept as it is.
    if (selectable && !selectable->IsInteractable()) {
      Selectable* next = selectable->FindSelectableOnRight();
      if (!next) next = selectable->FindSelectableOnDown();
      if (!next) next = selectable->FindSelectableOnLeft();
      if (!next) next = selectable->FindSelectableOnUp();
      target = next ? &next->sceneObject() : nullptr;
      cursorTarget_ = target;
    }
  }
  // A target hidden by itself or by a parent doesn't count, so the cursor doesn't land on
  // something that isn't shown.
  const bool usable = target && target->ActiveInHierarchy();

  if (on && !usable) {
    // The top-left one: the highest top-left corner, where corners less than 0.1 below the best
    // so far count as level and the leftmost wins. Taken in the descendants' order, so near ties
    // follow that order.
    float bestX = std::numeric_limits<float>::infinity();
    // Starting at minus infinity lets the first candidate win on height alone.
    float bestY = -std::numeric_limits<float>::infinity();
    SceneObject* best = nullptr;
    for (Selectable* s : tagged) {
      if (!s->IsActiveAndEnabled() || !s->IsInteractable()) continue;
      const auto* rect = s->GetComponent<Zuq::Engine::RectTransform>();
      if (!rect) continue;
      Zuq::Engine::Vec2 topLeft = rect->WorldCorners()[1];
      // With the best corner at (200, 500), one at (50, 499.95) wins because it is level and
      // further left, and bestY drops to 499.95. One at (50, 480) loses, and one at (300, 501)
      // wins by height despite lying further right.
      if (topLeft.y > bestY || (bestY - topLeft.y < 0.1f && topLeft.x < bestX)) {
        bestX = topLeft.x;
        bestY = topLeft.y;
        best = &s->sceneObject();
      }
    }
    // When no candidate qualifies this stores null, and the selection below is cleared.
    cursorTarget_ = best;
  }

  // Switching off clears the selection but leaves cursorTarget_ in place for the next time cursor
  // mode comes on.
  if (events) events->SetSelected(on ? cursorTarget_.Get() : nullptr);
}

}  // namespace Util
