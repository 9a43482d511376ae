#pragma once

// A scroll view: a content rectangle moved behind a viewport. Its normalized position on each
// axis is how far the view has travelled over the hidden part of the content: 0 shows the
// content's left (bottom) end, 1 its right (top) end. Nothing clamps it, so a content pulled past
// an end reads below 0 or above 1.

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: the scroll view's own rectangle
  // Raised with the normalized position when it changes: at once when it is set, and in the
  // late frame step when the content was moved or either rectangle resized otherwise.
  Event<Vec2> onValueChanged;

  // The viewport, or the own rectangle; none when neither exists.
  RectTransform* ViewRectTransform() const;
  Rect ContentBounds() const;
  Rect ViewBounds() const;

  // With no content (or no view) both read 0 and setting does nothing. A content no larger than
  // the view on an axis reads 1 there when it sits below (left of) the view's start, else 0;
  // setting aligns their starts.
  Vec2 NormalizedPosition() const {
    return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()};
  }
  void SetNormalizedPosition(Vec2 position);
  float HorizontalNormalizedPosition() const { return Normalized(0); }
  void SetHorizontalNormalizedPosition(float value);
  float VerticalNormalizedPosition() const { return Normalized(1); }
  void SetVerticalNormalizedPosition(float value);

 protected:
  void OnEnabled() override;
  void OnLateFrame() override;

 private:
  float Normalized(int axis) const;
  void Move(int axis, float value);
  void ReportIfChanged();

  Vec2 reported_{};
};

}  // namespace Zuq::Engine
