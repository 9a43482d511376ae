#pragma once

// Widgets a user selects and uses: the base with its navigation, the button and the toggle.

#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

// Which directions the selection may leave a selectable by; it never wraps around.
enum class NavigationMode { None, Horizontal, Vertical, Automatic };

struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
};

// The animator trigger names a selectable fires as its state changes.
struct AnimationTriggers {
  std::string normalTrigger = "Normal";
  std::string highlightedTrigger = "Highlighted";
  std::string pressedTrigger = "Pressed";
  std::string selectedTrigger = "Selected";
  std::string disabledTrigger = "Disabled";
};

class Selectable : public Component {
 public:
  bool interactable = true;
  Navigation navigation;
  AnimationTriggers animationTriggers;

  // Its own flag and every canvas group above it allow use.
  bool IsInteractable() const;

  // The neighbour the selection moves to in a direction (y up): among the interactable, active
  // selectables of the same canvas, the one whose centre offset d from this centre has the
  // largest dot(dir, d) / |d|² with dot > 0; the earliest in the hierarchy on a tie. None when
  // there is none, or when this navigation mode does not allow the direction.
  Selectable* FindSelectableOnLeft() const { return FindSelectable({-1, 0}); }
  Selectable* FindSelectableOnRight() const { return FindSelectable({1, 0}); }
  Selectable* FindSelectableOnUp() const { return FindSelectable({0, 1}); }
  Selectable* FindSelectableOnDown() const { return FindSelectable({0, -1}); }
  Selectable* FindSelectable(Vec2 direction) const;

  // A completed pointer click, or a submit while selected; only called when interactable.
  virtual void OnPointerClick() {}
  virtual void OnSubmit() { OnPointerClick(); }

  // The primary pointer went down on it (only while it is usable), and came up again after that,
  // wherever it is then (before the click of a release over it). A derived widget calls these
  // too, so IsPressed stays true from the down to the up.
  virtual void OnPointerDown() { isPointerDown_ = true; }
  virtual void OnPointerUp() { isPointerDown_ = false; }
  bool IsPressed() const { return isPointerDown_; }

  // Plays the pressed transition from code, as a press would: sets the trigger named
  // animationTriggers.pressedTrigger on the animator of its object, when it has one.
  void PlayPressedTransition();

 protected:
  void OnDisabled() override { isPointerDown_ = false; }

 private:
  bool isPointerDown_ = false;
};

class Button : public Selectable {
 public:
  Event<> onClick;

  // Raises onClick when active and interactable.
  void Press();
  void OnPointerClick() override { Press(); }
};

class ToggleGroup;

// An on/off widget. In a group, turning one on turns the group's others off, and a click does
// not turn off the one that is on unless the group allows none to be on.
class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Raises onValueChanged when the value changes (after the group's others turned off).
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  void OnPointerClick() override;

  ToggleGroup* Group() const { return group_.Get(); }
  // Leaves its group (if any) for `group` (none: no group).
  void SetGroup(ToggleGroup* group);

 protected:
  void OnDestroyed() override { SetGroup(nullptr); }

 private:
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  // Its toggles still alive, in the order they joined.
  std::vector<Toggle*> Toggles() const;

 private:
  friend class Toggle;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Zuq::Engine
