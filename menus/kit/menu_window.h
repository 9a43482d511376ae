#pragma once

// The kit every menus window opens through. A MenuWindow is the UiLayer base of these windows:
// its Closed() future completes once, when its object goes, by whatever path (a submit, a
// cancel, a close of its group or category, a fade's CloseAll, a destroy). The completion is
// shared-owned, so a routine that stopped waiting on it leaves nothing dangling. OpenMenu opens a
// window by name and hands back the opened instance; OpenAndWait also waits until it has gone.
// Main thread only.

#include <any>
#include <string>
#include <type_traits>

#include "engine/assets/asset_catalog.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/async/future.h"
#include "foundation/async/run_as_future.h"
#include "foundation/ui/ui_layer.h"

namespace Menus {

// How a window went. NotOpened: it never opened (its template is missing, or the category's
// lock was busy with another opening).
enum class CloseReason { NotOpened, Submitted, Cancelled, Closed };

class MenuWindow : public Util::UiLayer {
 public:
  // Complete once the window has gone; its result says how.
  Util::Future<CloseReason> Closed() const { return closed_; }

  // Each records how the window goes, then closes it (a derived window that does not close on
  // a submit or a cancel does not call these).
  void Submit() override;
  void Cancel() override;

 protected:
  void OnDestroyed() override;

 private:
  Util::FutureInternal<CloseReason> closed_;
  CloseReason reason_ = CloseReason::Closed;
};

namespace detail {
// The window that an opening just put in focus, when it is a T.
template <class T>
Zuq::Engine::Ref<T> FocusedAs() {
  Util::UiLayerManager* manager = Util::UiLayerManager::Current();
  return Zuq::Engine::Ref<T>(manager ? dynamic_cast<T*>(manager->UiLayerFocused()) : nullptr);
}

template <class T>
Zuq::Engine::Routine OpenMenuRoutine(Util::FutureInternal<Zuq::Engine::Ref<T>> result,
                                     std::string name, std::any argument, bool lock) {
  Util::UiLayerManager* manager = Util::UiLayerManager::Current();
  if (!manager) co_return;
  auto opened = manager->OpenAsFuture<T>(Util::Constants::UiLayerCategory::Menus, std::move(name),
                                         std::move(argument), {}, lock);
  co_await opened;
  if (opened.Result()) result.Complete(FocusedAs<T>());
}
}  // namespace detail

// Opens "Window/<name>" in the "Menus" category. The future's result is the opened window
// itself (not its template); none when the template is missing, the lock refused the opening
// (at once, for a second locked open while one is in progress) or there is no window manager.
template <class T>
Util::Future<Zuq::Engine::Ref<T>> OpenMenu(std::string name, std::any argument = {},
                                           bool lock = true) {
  static_assert(std::is_base_of_v<Util::UiLayer, T>);
  return Util::RunAsFuture(nullptr, Zuq::Engine::Ref<T>{},
                           [name = std::move(name), argument = std::move(argument),
                            lock](Util::FutureInternal<Zuq::Engine::Ref<T>> future) mutable {
                             return detail::OpenMenuRoutine<T>(future, std::move(name),
                                                               std::move(argument), lock);
                           });
}

// Opens the window and waits until it has gone; ends at once, with NotOpened, when it does not
// open. `reason`, when given, receives how it went.
template <class T>
Zuq::Engine::Routine OpenAndWait(std::string name, std::any argument = {}, bool lock = true,
                                 CloseReason* reason = nullptr) {
  static_assert(std::is_base_of_v<MenuWindow, T>);
  auto opened = OpenMenu<T>(std::move(name), std::move(argument), lock);
  co_await opened;
  CloseReason how = CloseReason::NotOpened;
  if (T* window = opened.Result().Get()) {
    Util::Future<CloseReason> closed = window->Closed();
    co_await closed;
    how = closed.Result();
  }
  if (reason) *reason = how;
}

// This layer's windows as catalogue templates "Window/<name>".
void RegisterMenuWindows(Zuq::Engine::AssetCatalog& catalog);

}  // namespace Menus
