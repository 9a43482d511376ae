#pragma once

// What scroll views share: buttons that scroll by a distance in content units, a report of the
// scroll position in whole content units, and the least scroll that shows a list item selected by
// cursor navigation. A content that fits its view within 0.1 units never scrolls: there is no
// range to divide by.

#include <cstdint>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/scroll_rect.h"

namespace Zuq::Engine {
class Button;
}  // namespace Zuq::Engine

namespace Util {

// The content scrolls only when it is more than this much larger than its view.
inline constexpr float kMinimumScrollRange = 0.1f;

class ScrollButtonAddon : public Zuq::Engine::Component {
 public:
  enum class Direction : std::int32_t { Horizontal = 0, Vertical = 1 };

  Zuq::Engine::Ref<Zuq::Engine::ScrollRect> scrollRect;
  float value = 100;  // content units per click; the sign says which way
  Direction direction = Direction::Vertical;
  float spanInSeconds = 0;  // a smooth scroll's length; 0 or less scrolls at once

  // Scrolls by `value` along `direction`, at once or smoothly; a direction other than the two
  // is refused with std::out_of_range.
  void OnClick();
  void ScrollHorizontally(float distance);
  void ScrollVertically(float distance);

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void ScrollBy(int axis, float distance);
  Zuq::Engine::Routine ScrollSmoothly();

  Zuq::Engine::Ref<Zuq::Engine::Button> button_;
  std::uint64_t clickToken_ = 0;
};

// Reports the scroll position of the scroll view on its object as whole content units scrolled
// from the left (bottom) end, or from the right (top) end when inverted, when they change.
class ScrollRectAddon : public Zuq::Engine::Component {
 public:
  bool invertHorizontal = false;
  bool invertVertical = false;
  Zuq::Engine::Event<Zuq::Engine::Vec2> onDirectValueChanged;

 protected:
  void OnWake() override;
  void OnDestroyed() override;

 private:
  void OnValueChanged(Zuq::Engine::Vec2 normalized);

  Zuq::Engine::Ref<Zuq::Engine::ScrollRect> scrollRect_;
  Zuq::Engine::Vec2 previousDirectValue_{};
  std::uint64_t token_ = 0;
};

// On a list item: when it is selected in cursor mode, its scroll view moves by the least amount
// that shows it whole (vertically). Selection is watched in the late frame step.
class ScrollAdjuster : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::RectTransform> rectTransform;  // the item; its own when none

  // What a selection of the item does (also called by the late step when it sees one).
  void OnSelect();

 protected:
  void OnWake() override;
  void OnLateFrame() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::ScrollRect> scrollRect_;
  bool wasSelected_ = false;
};

}  // namespace Util
