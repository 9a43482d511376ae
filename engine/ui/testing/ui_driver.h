#pragma once

// Drives a UI the way a user would, for tests: widgets are named by their path of child names
// under a root ("Panel/OkButton"). A use the user could not make (a hidden widget, one not
// interactable or under a non-interactable group, a missing path) is refused with UiRefused.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace Zuq::Engine {

class InputField;
class SceneObject;
class World;

namespace Testing {

class UiRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UiDriver {
 public:
  explicit UiDriver(World& world) : world_(world) {}

  // Clicks the button or toggle at `path` (and selects it).
  void Click(SceneObject& root, std::string_view path);
  // Holds the primary pointer down on the selectable at `path` (OnPointerDown), as a press that
  // stays; Release lifts it over the same widget: OnPointerUp, then the click of a release over
  // it (when it is still usable). Release refuses a widget that is not held.
  void Press(SceneObject& root, std::string_view path);
  void Release(SceneObject& root, std::string_view path);
  // Activates the input field at `path` if needed and types `text` into it.
  void Type(SceneObject& root, std::string_view path, std::string_view text);
  // Ends the edit of the input field at `path` (activating it first if needed): onEndEdit once.
  void Submit(SceneObject& root, std::string_view path);
  // A pointer click at `point` through the event system's raycast: the selectable hit is
  // clicked now, and the next frame reports a pointer press there (which focuses the window
  // hit). A plain graphic hit (a window's background) is only pressed. Refused when it hits
  // nothing, hits a selectable that cannot be used, or pointer input is off.
  void Tap(Vec2 point);
  // The text of the Text at `path` itself, or else the first one below it.
  std::string Text(SceneObject& root, std::string_view path);
  // Active in the hierarchy, under an active canvas, and not faded out by a group.
  bool IsShown(SceneObject& root, std::string_view path);
  // Shown, and its selectable usable.
  bool IsInteractable(SceneObject& root, std::string_view path);

 private:
  InputField& UsableField(SceneObject& root, std::string_view path);

  World& world_;
};

}  // namespace Testing
}  // namespace Zuq::Engine
