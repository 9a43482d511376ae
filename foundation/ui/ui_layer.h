#pragma once

// Windows as UI layers. Every window (menus, settings windows, dialogs, profile cards, the chat
// window) is a UiLayer at the root of a catalogue template "Window/<name>", made with an
// argument. The UiLayerManager keeps them in named categories (in practice "Menus"), each a stack
// of groups: opening a window of a new group hides the group below, closing the last window of a
// group shows the previous one again. One window has the focus; only it reacts to its submit and
// cancel actions, a pointer press on a window gives it the focus, and the window that got the
// focus ignores those actions in that frame. A locked open refuses a second locked open of the
// same category while one is in progress. In cursor mode the focused window makes its selectables
// tagged "CursorTarget" navigable and selects one of them.
//
// A window's template carries a control-mode component on the window's root or above it; the
// window reads its actions through that mode's proxy, so a window covered by another mode ignores
// them. A foreground window draws at sorting order 101, above the screen fade, and holds the
// control master switch on (by count, like dialog modes) while it lives. Main thread only.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/asset_catalog.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/async/disposable_routine.h"
#include "foundation/async/future.h"
#include "foundation/async/run_as_future.h"
#include "foundation/async/single_routine_executor.h"
#include "foundation/core/component_with_load_argument.h"
#include "foundation/core/singleton_component.h"
#include "foundation/input/control_input_manager.h"

namespace Zuq::Engine {
class Canvas;
}

namespace Util {

struct SortingOrders {
  static constexpr int Foreground = 101;  // foreground windows
  static constexpr int Fade = 100;        // the screen fade, just below them
};

namespace Constants {
struct UiLayerCategory {
  static constexpr std::string_view Menus = "Menus";
};
}  // namespace Constants

// Marks the selectables of a window that take part in cursor navigation.
inline constexpr std::string_view kCursorTargetTag = "CursorTarget";

class UiLayer;
class UiLayerCategory;

// Windows shown and hidden together, in order of waking.
class UiLayerGroup {
 public:
  UiLayerGroup(std::weak_ptr<UiLayerCategory> category, std::string name);
  UiLayerGroup(const UiLayerGroup&) = delete;
  UiLayerGroup& operator=(const UiLayerGroup&) = delete;

  const std::string& Name() const { return name_; }
  // None once the manager that held the category is gone.
  std::shared_ptr<UiLayerCategory> Category() const { return category_.lock(); }
  const std::vector<UiLayer*>& UiLayers() const { return uiLayers_; }

  void Add(UiLayer& window);
  // The last window gone, the group leaves its category; otherwise its last window is focused.
  void Remove(UiLayer& window);
  // Activates or deactivates every window's scene object.
  void SetVisible(bool visible);
  // Closes every window; they go at the end of the frame.
  void CloseAll();

 private:
  std::string name_;
  std::weak_ptr<UiLayerCategory> category_;
  std::vector<UiLayer*> uiLayers_;  // each removes itself when destroyed
};

// A stack of groups (the last is current) and the opening lock.
class UiLayerCategory : public std::enable_shared_from_this<UiLayerCategory> {
 public:
  UiLayerCategory() = default;
  UiLayerCategory(const UiLayerCategory&) = delete;
  UiLayerCategory& operator=(const UiLayerCategory&) = delete;

  UiLayerGroup* CurrentGroup() const { return groups_.empty() ? nullptr : groups_.back().get(); }
  std::size_t GroupCount() const { return groups_.size(); }
  // Hides the current group, then makes `group` current.
  void Push(std::shared_ptr<UiLayerGroup> group);
  // Drops the current group, stops a locked open in progress, and shows the group below. So a
  // window that opens another and then closes itself closes once the new window's future has
  // completed: closing the last window of a group earlier would stop the opening.
  void Pop();
  // Pop when it is the current group; otherwise it only leaves the stack.
  void Remove(UiLayerGroup& group);
  // Stops the locked open in progress, if any (its future completes with none).
  void CancelOpen();
  // Closes every window of every group; with no group, stops a locked open instead.
  void CloseAll();
  bool IsOpening() const { return lock_.IsExecuting(); }

  // See UiLayerManager::OpenAsFuture.
  template <class T>
  Future<Zuq::Engine::Ref<T>> OpenAsFuture(std::string windowName, std::any argument,
                                           std::string groupName, bool acquireLock);
  // Runs a caller's own opening routine under the lock; false (and no routine) while busy.
  bool TryStartOriginalOpenRoutine(Zuq::Engine::Routine routine,
                                   RoutineExecution::DisposableRoutine& handle);

 private:
  template <class T>
  static Zuq::Engine::Routine OpenRoutine(std::weak_ptr<UiLayerCategory> category,
                                          FutureInternal<Zuq::Engine::Ref<T>> future,
                                          std::string windowName, std::any argument,
                                          std::string groupName);
  // The group a window of `groupName` joins: the current one when it has that name, else a new
  // one pushed on the stack.
  std::shared_ptr<UiLayerGroup> GroupFor(const std::string& groupName);

  std::vector<std::shared_ptr<UiLayerGroup>> groups_;
  RoutineExecution::SingleRoutineExecutor lock_;
};

class UiLayerManager : public SingletonComponent<UiLayerManager>, public ICursorNavigationHook {
 public:
  // Loads "Window/" + windowName and opens a copy of it in the category (made on first use):
  // in the current group when `groupName` (or, when that is empty, the template's GroupName())
  // names it, else in a new group stacked above. With `acquireLock`, a category already opening
  // under its lock refuses at once (the future completes with none). Disposing the future stops
  // the opening.
  //
  // The result is the loaded *template* component, not the opened window: callers test it only
  // for none (the template was missing or the lock refused). The opened window is
  // UiLayerFocused() once the future is complete.
  template <class T>
  Future<Zuq::Engine::Ref<T>> OpenAsFuture(std::string_view categoryName, std::string windowName,
                                           std::any argument = {}, std::string groupName = {},
                                           bool acquireLock = true) {
    return Category(categoryName)
        .OpenAsFuture<T>(std::move(windowName), std::move(argument), std::move(groupName),
                         acquireLock);
  }
  // OpenAsFuture of a plain UiLayer, the future dropped.
  void OpenAsync(std::string_view categoryName, std::string windowName, std::any argument = {},
                 std::string groupName = {}, bool acquireLock = true);
  bool TryStartOriginalOpenRoutine(std::string_view categoryName, Zuq::Engine::Routine routine,
                                   RoutineExecution::DisposableRoutine& handle);
  // Closes every window of every category.
  void CloseAll();

  // The category of `name`, made on first use.
  UiLayerCategory& Category(std::string_view name);
  UiLayerCategory* FindCategory(std::string_view name) const;

  // Gives `window` the focus; a change makes the focused window skip its next update, so it
  // never reacts to a submit or cancel press of the frame it got the focus in.
  void Focus(UiLayer& window);
  UiLayer* UiLayerFocused() const { return uiLayerFocused_.Get(); }
  void SetUiLayerFocused(UiLayer* window) { uiLayerFocused_ = window; }

  // Forwarded to the focused window, when there is one.
  void UpdateCursorNavigation() override;
  void ResetCursorNavigation();

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  std::map<std::string, std::shared_ptr<UiLayerCategory>, std::less<>> categories_;
  bool isUpdateToBeSkipped_ = false;
  Zuq::Engine::Ref<UiLayer> uiLayerFocused_;
};

// The base of all windows. A derived window's Submit or Cancel calls the base operation to close
// when it is done; one with its own wake, enable, disable or destroy steps calls the base steps.
class UiLayer : public ComponentWithLoadArgument {
 public:
  // What a window receives through its load argument: the caller's argument and its group.
  struct ArgumentWrapper {
    std::any Argument;
    std::shared_ptr<UiLayerGroup> Group;
  };

  // The group name the template asks for; empty: the template object's name. Set to the
  // group's name when the window wakes.
  std::string groupName;
  // Draws above everything and holds the control master switch on.
  bool isForeground = false;
  bool isUiSubmitButtonEnabled = false;
  bool isUiCancelButtonEnabled = false;
  std::vector<ControlInputProxy::Action> uiSubmitButtons{ControlInputProxy::Action::UISubmit};
  std::vector<ControlInputProxy::Action> uiCancelButtons{ControlInputProxy::Action::UICancel};

  // The caller's argument (also during the window's own wake).
  const std::any& Argument() const;
  template <class T>
  const T* ArgumentAs() const {
    return std::any_cast<T>(&Argument());
  }
  std::string GroupName() const;
  bool IsUiSubmitButtonEnabled() const { return isUiSubmitButtonEnabled; }
  void SetIsUiSubmitButtonEnabled(bool value) { isUiSubmitButtonEnabled = value; }
  bool IsUiCancelButtonEnabled() const { return isUiCancelButtonEnabled; }
  void SetIsUiCancelButtonEnabled(bool value) { isUiCancelButtonEnabled = value; }
  UiLayerGroup* Group() const { return group_.get(); }
  // The proxy of the nearest control mode at or above the window; none without one.
  Util::ControlInputProxy* ControlProxy() const;
  Zuq::Engine::SceneObject* CursorTarget() const { return cursorTarget_.Get(); }

  // The canvas whose sorting order a foreground window sets: by default the one on its object.
  virtual Zuq::Engine::Canvas* GetCanvas();
  // Each frame while focused: a submit action that went down calls Submit, then a cancel action
  // that went down calls Cancel (each only when enabled).
  virtual void UpdateWhenFocused();
  virtual void Submit() { Close(); }
  virtual void Cancel() { Close(); }

  // Destroys the window's scene object (at the end of the frame).
  void Close();
  void CloseGroup();
  void CloseCategory();

  // Enters or leaves cursor navigation as the control input's cursor mode says.
  void UpdateCursorNavigation();
  // Forgets the cursor target and the selection, then UpdateCursorNavigation.
  void ResetCursorNavigation();

  // The T component of the template "Window/" + windowName (see ComponentWithLoadArgument).
  template <class T>
  static Future<Zuq::Engine::Ref<T>> LoadAsFuture(const std::string& windowName) {
    return ComponentWithLoadArgument::LoadAsFuture<T>(KeyOf(windowName));
  }
  static std::string KeyOf(const std::string& windowName) { return "Window/" + windowName; }
  // A copy of the template with an ArgumentWrapper of `argument` and `group`.
  template <class T>
  static T& InstantiateWithArgument(T& templateComponent, std::any argument,
                                    std::shared_ptr<UiLayerGroup> group) {
    static_assert(std::is_base_of_v<UiLayer, T>);
    return ComponentWithLoadArgument::InstantiateWithArgument(
        templateComponent, std::any(ArgumentWrapper{std::move(argument), std::move(group)}));
  }

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void EnableCursorMode(bool on);

  std::shared_ptr<UiLayerGroup> group_;
  Zuq::Engine::Ref<ControlInputManager::ControlModeApplier> controlModeApplier_;
  bool holdsMaster_ = false;
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> cursorTarget_;
};

// ---------------------------------------------------------------- opening

template <class T>
Future<Zuq::Engine::Ref<T>> UiLayerCategory::OpenAsFuture(std::string windowName, std::any argument,
                                                          std::string groupName, bool acquireLock) {
  static_assert(std::is_base_of_v<UiLayer, T>);
  FutureInternal<Zuq::Engine::Ref<T>> future;
  // The scope lives in the routine's frame: a refused, stopped or failing opening completes the
  // future with none.
  Zuq::Engine::Routine routine =
      detail::HoldingScope(future.GetDefaultResultScope({}),
                           OpenRoutine<T>(weak_from_this(), future, std::move(windowName),
                                          std::move(argument), std::move(groupName)));
  RoutineExecution::DisposableRoutine handle;
  if (acquireLock) {
    if (!lock_.TryStart(std::move(routine), handle)) return future;
  } else {
    handle = RoutineExecution::DisposableRoutine::Start(std::move(routine));
  }
  if (handle.IsRunning()) future.AddOnDispose([handle]() mutable { handle.Stop(); });
  return future;
}

template <class T>
Zuq::Engine::Routine UiLayerCategory::OpenRoutine(std::weak_ptr<UiLayerCategory> category,
                                                  FutureInternal<Zuq::Engine::Ref<T>> future,
                                                  std::string windowName, std::any argument,
                                                  std::string groupName) {
  Future<Zuq::Engine::Ref<T>> loaded = UiLayer::LoadAsFuture<T>(windowName);
  // A template loaded but never opened (the opening was stopped, or the category went) gives
  // its catalogue reference back; an opened copy gives it back when it is destroyed.
  struct GiveBack {
    Future<Zuq::Engine::Ref<T>>& loaded;
    std::string key;
    bool opened = false;
    ~GiveBack() {
      if (opened || !loaded.IsComplete() || !loaded.Result()) return;
      Zuq::Engine::AssetCatalog::Of(Zuq::Engine::World::Current()).Release(key);
    }
  } giveBack{loaded, UiLayer::KeyOf(windowName)};
  co_await loaded;
  T* templateComponent = loaded.Result().Get();
  std::shared_ptr<UiLayerCategory> self = category.lock();
  if (!templateComponent || !self) {
    future.Complete({});
    co_return;
  }
  std::shared_ptr<UiLayerGroup> group =
      self->GroupFor(groupName.empty() ? templateComponent->GroupName() : groupName);
  try {
    UiLayer::InstantiateWithArgument(*templateComponent, std::move(argument), group);
  } catch (...) {
    // No window joined a group made for it: it leaves the stack again.
    if (group->UiLayers().empty()) self->Remove(*group);
    throw;
  }
  giveBack.opened = true;
  future.Complete(Zuq::Engine::Ref<T>(templateComponent));
}

}  // namespace Util
