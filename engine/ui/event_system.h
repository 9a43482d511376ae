#pragma once

// Routes pointers and the UI actions to widgets, once a frame in the UI phase (before the
// frames of components): a primary pointer down and up on one selectable clicks it (a button
// raises onClick, a toggle flips), and selects it; the pointer is read through the UiInputModule
// on the same object, so mouse or touch is ignored while that module forbids it. The input
// player "Player"'s `UIHorizontal`/`UIVertical` move the selection by navigation, `UISubmit`
// submits the selected widget. While the selected input field is editing, the keys are its own:
// the Return and Escape keys go to it, and neither navigation nor submit moves the selection.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Zuq::Engine {

class Graphic;
class SceneObject;
class Selectable;

struct RaycastResult {
  Graphic* graphic = nullptr;
  int sortingOrder = 0;
};

class EventSystem : public Component {
 public:
  // The most recently enabled event system of `world` still enabled, or none.
  static EventSystem* Current(World& world);

  SceneObject* Selected() const { return selected_.Get(); }
  void SetSelected(SceneObject* object) { selected_ = object; }

  // The primary pointer went down this frame, and where it is.
  bool PrimaryPointerDown() const;
  Vec2 PointerPosition() const;
  // Makes the next frame report a primary pointer press at `point` (PrimaryPointerDown and
  // PointerPosition), clicking nothing: how a test's tap reaches the readers of pointer presses,
  // such as the window manager's focus.
  void ReportPointerPress(Vec2 point);

  // The active, enabled raycast targets on an active canvas whose rectangle holds `point`: the
  // highest canvas sorting order first, then those later in the hierarchy first.
  std::vector<RaycastResult> RaycastAll(Vec2 point) const;
  // The selectable a pointer at `point` would use: the one on or above the first hit, or none.
  Selectable* SelectableAt(Vec2 point) const;
  // Clicks `target` when it is active and interactable, and selects it (ending the edit of a
  // field selected before); false otherwise.
  bool Click(Selectable& target);
  // Typed or pasted text, for the selected input field while it is editing.
  void TypeText(std::string_view text);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void UiPhase();
  void Navigate();
  // True when the selected field is editing: it took this frame's Return and Escape.
  bool FeedEditingField();

  Ref<SceneObject> selected_;
  Ref<Selectable> pressed_;
  bool held_ = false;
  Vec2 lastPosition_{};
  std::int64_t reportedPressFrame_ = -1;
  Vec2 reportedPressPosition_{};
  std::uint64_t hook_ = 0;
};

}  // namespace Zuq::Engine
