/*
 * Turns distances in content units into the normalized 0 to 1 positions a scroll view works with,
 * and back. The conversion rests on the range, which is the content's size minus the view's. The
 * button side adds distance / range to the current position, at once or spread over frames by a
 * routine. The reporting side multiplies the normalized position by the hidden size, and the
 * adjuster compares a newly selected item's edges with the view's bottom in the same units.
 */
#include "foundation/ui/scroll_addons.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "foundation/input/control_input_manager.h"

namespace Util {

using Zuq::Engine::Rect;
using Zuq::Engine::Vec2;

namespace {

float Along(Vec2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}

}  // namespace

// ---------------------------------------------------------------- ScrollButtonAddon

void ScrollButtonAddon::OnFirstFrame() {
  button_ = GetComponent<Zuq::Engine::Button>();
  if (auto* button = button_.Get()) {
    clickToken_ =
        button->onClick.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this), [this] { OnClick(); });
  }
}

void ScrollButtonAddon::OnDestroyed() {
  if (auto* button = button_.Get()) button->onClick.Remove(clickToken_);
}

void ScrollButtonAddon::OnClick() {
  // Checked before either path, because the code below treats whatever isn't Horizontal as
  // vertical.
  if (direction != Direction::Horizontal && direction != Direction::Vertical) {
    throw std::out_of_range("ScrollButtonAddon: no scroll direction " +
                            std::to_string(static_cast<std::int32_t>(direction)));
  }
  if (spanInSeconds <= 0) {
    ScrollBy(direction == Direction::Horizontal ? 0 : 1, value);
  } else {
    StartRoutine(ScrollSmoothly());
  }
}

void ScrollButtonAddon::ScrollHorizontally(float distance) {
  ScrollBy(0, distance);
}

void ScrollButtonAddon::ScrollVertically(float distance) {
  ScrollBy(1, distance);
}

void ScrollButtonAddon::ScrollBy(int axis, float distance) {
  Zuq::Engine::ScrollRect* scroll = scrollRect.Get();
  if (!scroll) return;
  // With content 1000 and view 400 the range is 600, so a distance of 150 adds 0.25 to the
  // normalized position.
  float range =
      Along(scroll->ContentBounds().Size(), axis) - Along(scroll->ViewBounds().Size(), axis);
  if (range <= kMinimumScrollRange) return;
  if (axis == 0) {
    scroll->SetHorizontalNormalizedPosition(scroll->HorizontalNormalizedPosition() +
                                            distance / range);
  } else {
    scroll->SetVerticalNormalizedPosition(scroll->VerticalNormalizedPosition() + distance / range);
  }
}

Zuq::Engine::Routine ScrollButtonAddon::ScrollSmoothly() {
  // Copied when the routine starts, so changing the fields during a scroll doesn't alter its
  // speed, length or axis. The scroll view itself is looked up again at each step.
  const float total = value;
  const float span = spanInSeconds;
  const int axis = direction == Direction::Horizontal ? 0 : 1;
  float left = std::abs(total);
  while (left > 0) {
    co_await Zuq::Engine::NextFrame{};  // the frames after the click, each by its own time
    // A total of 100 over 0.5 seconds with a frame of 0.1 seconds gives a step of 20, so about
    // five such frames finish it. The sign stays in the step, while `left` counts down by
    // magnitude.
    float step = total * world().Time().DeltaSeconds() / span;
    ScrollBy(axis, step);
    left -= std::abs(step);
  }
}

// ---------------------------------------------------------------- ScrollRectAddon

void ScrollRectAddon::OnWake() {
  scrollRect_ = GetComponent<Zuq::Engine::ScrollRect>();
  if (auto* scroll = scrollRect_.Get()) {
    token_ = scroll->onValueChanged.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                        [this](Vec2 v) { OnValueChanged(v); });
  }
}

void ScrollRectAddon::OnDestroyed() {
  if (auto* scroll = scrollRect_.Get()) scroll->onValueChanged.Remove(token_);
}

void ScrollRectAddon::OnValueChanged(Vec2 normalized) {
  auto* scroll = scrollRect_.Get();
  auto* own = GetComponent<Zuq::Engine::RectTransform>();
  if (!scroll || !own) return;
  // The visible size is taken from this object's own rectangle. Content 1000 high in a rectangle
  // of 400 hides 600, so a normalized y of 0.25 reports 150, or 450 when inverted.
  Vec2 hidden = scroll->ContentBounds().Size() - own->Size();
  float nx = invertHorizontal ? 1 - normalized.x : normalized.x;
  float ny = invertVertical ? 1 - normalized.y : normalized.y;
  // The floor of 0 covers content smaller than the rectangle, where the hidden size is negative.
  Vec2 direct{std::trunc(std::max(hidden.x * nx, 0.0f)), std::trunc(std::max(hidden.y * ny, 0.0f))};
  // The previous value starts at (0, 0), so a first report of exactly that raises nothing.
  if (direct == previousDirectValue_) return;
  previousDirectValue_ = direct;
  onDirectValueChanged.Raise(direct);
}

// ---------------------------------------------------------------- ScrollAdjuster

void ScrollAdjuster::OnWake() {
  if (!rectTransform) rectTransform = GetComponent<Zuq::Engine::RectTransform>();
  scrollRect_ = sceneObject().GetComponentInParent<Zuq::Engine::ScrollRect>();
}

void ScrollAdjuster::OnLateFrame() {
  auto* events = Zuq::Engine::EventSystem::Current(world());
  bool selected = events && events->Selected() == &sceneObject();
  // Acts on the change to selected, not on the state, so an item that stays selected doesn't pull
  // the view back while the user scrolls elsewhere.
  if (selected && !wasSelected_) OnSelect();
  wasSelected_ = selected;
}

void ScrollAdjuster::OnSelect() {
  auto* input = ControlInputManager::Current();
  // Outside cursor mode a selection leaves the view where it is.
  if (!input || !input->IsUiCursorEnabled()) return;
  auto* scroll = scrollRect_.Get();
  auto* item = rectTransform.Get();
  if (!scroll || !item || !scroll->content) return;
  Rect content = scroll->ContentBounds();
  float viewHeight = scroll->ViewBounds().Size().y;
  float range = content.Size().y - viewHeight;
  if (range <= kMinimumScrollRange) return;
  // In content units from the content's bottom: the item's edges, and the view's bottom.
  Rect itemRect = item->WorldRect();
  // `bottom` and `top` are the view bottoms at which the item's lower or upper edge just touches
  // the view. With content 1000, view 400 and the view's bottom at 300, an item from 100 to 150
  // scrolls down to 100 / 600, and one from 800 to 850 has a top of 450 and scrolls up to 0.75. An
  // item between the two limits causes no scroll.
  float bottom = itemRect.min.y - content.min.y;
  float top = itemRect.max.y - content.min.y - viewHeight;
  float viewBottom = range * scroll->VerticalNormalizedPosition();
  if (bottom < viewBottom) {
    scroll->SetVerticalNormalizedPosition(bottom / range);
  } else if (viewBottom < top) {
    scroll->SetVerticalNormalizedPosition(top / range);
  }
}

}  // namespace Util
