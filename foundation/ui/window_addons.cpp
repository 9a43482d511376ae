/*
 * Connects widgets to the UiLayer found among their parents. The button add-on looks the window up
 * when it wakes and forwards clicks to it. The tab switcher turns on one toggle per action, and
 * the toggles' change events then reserve a single navigation update for the end of the frame. The
 * window is held through a Ref and tested before each later use.
 */
#include "foundation/ui/window_addons.h"

#include "engine/scene_object.h"
#include "engine/ui/selectable.h"
#include "foundation/core/scene_extensions.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/ui_layer.h"

namespace Util {

using Zuq::Engine::Object;
using Zuq::Engine::Ref;
using Zuq::Engine::Toggle;

void detail::WindowButtonAddon::Wire(bool enables) {
  UiLayer* window = sceneObject().GetComponentInParent<UiLayer>();
  if (!window) return;
  uiLayer_ = window;
  if (enables) {
    if (kind_ == Kind::Submit) {
      window->SetIsUiSubmitButtonEnabled(true);
    } else {
      window->SetIsUiCancelButtonEnabled(true);
    }
  }
  auto* button = GetComponent<Zuq::Engine::Button>();
  if (!button) return;
  // The window is looked up again at each click, so one that has gone by then is skipped.
  button->onClick.Add(Ref<Object>(this), [this] {
    UiLayer* target = uiLayer_.Get();
    if (!target) return;
    if (kind_ == Kind::Submit) {
      target->Submit();
    } else {
      target->Cancel();
    }
  });
}

// ---------------------------------------------------------------- TabSwitcher

void TabSwitcher::OnWake() {
  uiLayer_ = sceneObject().GetComponentInParent<UiLayer>();
}

void TabSwitcher::OnFirstFrame() {
  if (auto* mode = sceneObject().GetComponentInParent<ControlInputManager::ControlModeApplier>()) {
    controlInputProxy_ = &mode->OverridingControlInputProxy();
    proxyOwner_ = mode;
  }
  for (const auto& t : toggles) {
    Toggle* toggle = t.Get();
    // An empty entry gets the token 0, so tokens_[i] always belongs to toggles[i].
    tokens_.push_back(
        toggle ? toggle->onValueChanged.Add(Ref<Object>(this),
                                            [this](bool) { ReserveCursorNavigationUpdate(); })
               : 0);
  }
}

void TabSwitcher::OnDestroyed() {
  // The second bound covers destruction before the first frame, when no tokens exist yet.
  for (std::size_t i = 0; i < toggles.size() && i < tokens_.size(); ++i) {
    if (Toggle* toggle = toggles[i].Get()) toggle->onValueChanged.Remove(tokens_[i]);
  }
  tokens_.clear();
}

void TabSwitcher::OnFrame() {
  // The proxy is a raw pointer into the mode, so it is used only while proxyOwner_ is alive.
  if (!controlInputProxy_ || !proxyOwner_) return;
  if (controlInputProxy_->IsButtonDown(ControlInputProxy::Action::NextTab)) {
    ToNext();
  } else if (controlInputProxy_->IsButtonDown(ControlInputProxy::Action::PreviousTab)) {
    ToPrevious();
  }
}

int TabSwitcher::FirstOn() const {
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    if (Toggle* t = toggles[i].Get(); t && t->IsOn()) return static_cast<int>(i);
  }
  return -1;
}

void TabSwitcher::TurnOn(int index) {
  if (Toggle* t = toggles[static_cast<std::size_t>(index)].Get()) t->SetIsOn(true);
}

void TabSwitcher::ToNext() {
  int on = FirstOn();
  if (on < 0) return;
  TurnOn((on + 1) % static_cast<int>(toggles.size()));
}

void TabSwitcher::ToPrevious() {
  int on = FirstOn();
  if (on < 0) return;
  int count = static_cast<int>(toggles.size());
  // Adding count avoids a negative remainder: with 3 tabs and the first on, (0 + 3 - 1) % 3 = 2.
  TurnOn((on + count - 1) % count);
}

void TabSwitcher::ReserveCursorNavigationUpdate() {
  // A reservation whose routine was stopped (the object went inactive) is gone.
  if (isCursorNavigationUpdateReserved_ && reservation_.IsRunning()) return;
  isCursorNavigationUpdateReserved_ = true;
  reservation_ = ComponentExtensions::ExecuteAtEndOfFrame(*this, [this] {
    // Cleared before the update, so a toggle changed during it can reserve another.
    isCursorNavigationUpdateReserved_ = false;
    if (UiLayer* window = uiLayer_.Get()) window->UpdateCursorNavigation();
  });
}

}  // namespace Util
