#pragma once

// Add-ons that tie widgets to the window (UiLayer) above them: buttons that submit or cancel the
// window, and tab switching by the NextTab and PreviousTab actions.

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Zuq::Engine {
class Button;
class Toggle;
}  // namespace Zuq::Engine

namespace Util {

class ControlInputProxy;
class UiLayer;

namespace detail {

// A click on the button of the add-on's object calls the window's Submit or Cancel (overrides
// included); `enables` also lets the window take its submit (cancel) actions. Without a window
// among the parents it does nothing.
class WindowButtonAddon : public Zuq::Engine::Component {
 protected:
  enum class Kind { Submit, Cancel };
  explicit WindowButtonAddon(Kind kind) : kind_(kind) {}
  void Wire(bool enables);

 private:
  Kind kind_;
  Zuq::Engine::Ref<UiLayer> uiLayer_;
};

}  // namespace detail

class SubmitButtonAddon : public detail::WindowButtonAddon {
 public:
  bool enablesUiSubmitButton = true;
  SubmitButtonAddon() : WindowButtonAddon(Kind::Submit) {}

 protected:
  void OnWake() override { Wire(enablesUiSubmitButton); }
};

class CancelButtonAddon : public detail::WindowButtonAddon {
 public:
  bool enablesUiCancelButton = true;
  CancelButtonAddon() : WindowButtonAddon(Kind::Cancel) {}

 protected:
  void OnWake() override { Wire(enablesUiCancelButton); }
};

// Tabs as toggles, one per tab in tab order: NextTab turns on the toggle after the first one that
// is on (wrapping to the first), PreviousTab the one before it (wrapping to the last). A change of
// any toggle brings the window's cursor navigation up to date at the end of that frame, once
// however many toggles changed.
class TabSwitcher : public Zuq::Engine::Component {
 public:
  std::vector<Zuq::Engine::Ref<Zuq::Engine::Toggle>> toggles;

  void ToNext();
  void ToPrevious();

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  // The index of the first toggle that is on, or -1.
  int FirstOn() const;
  void TurnOn(int index);
  void ReserveCursorNavigationUpdate();

  Zuq::Engine::Ref<UiLayer> uiLayer_;
  ControlInputProxy* controlInputProxy_ = nullptr;
  Zuq::Engine::Ref<Zuq::Engine::Component> proxyOwner_;  // the mode whose proxy that is
  bool isCursorNavigationUpdateReserved_ = false;
  Zuq::Engine::RoutineHandle reservation_;
  std::vector<std::uint64_t> tokens_;
};

}  // namespace Util
