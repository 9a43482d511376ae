#pragma once

// Layout groups place the children of their rectangle one after another: a vertical group from
// the top down, a horizontal group from the left, both from the top-left corner inside the
// padding, with `spacing` between neighbours. Children keep their own sizes; each is pinned to
// the group's top-left corner, so moving or resizing the group carries them along. Only active
// children with a rectangle take part. The group places them when it is enabled, in the late
// frame step after its children changed (added, removed, reordered, shown, hidden or resized)
// or its padding or spacing did, and at once on Rebuild.

#include <vector>

#include "engine/ui/rect_transform.h"

namespace Zuq::Engine {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const RectOffset&) const = default;
};

class LayoutGroup : public Component {
 public:
  enum class Axis { Horizontal, Vertical };

  RectOffset padding;
  float spacing = 0;

  Axis Direction() const { return axis_; }
  // Places the children now; nothing without a rectangle on the group's object.
  void Rebuild();

 protected:
  explicit LayoutGroup(Axis axis) : axis_(axis) {}
  void OnEnabled() override { Rebuild(); }
  void OnLateFrame() override;

 private:
  struct Placed {
    const RectTransform* child;
    Vec2 size;
    bool operator==(const Placed&) const = default;
  };
  std::vector<RectTransform*> Children() const;

  Axis axis_;
  std::vector<Placed> placed_;
  RectOffset placedPadding_;
  float placedSpacing_ = 0;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(Axis::Vertical) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(Axis::Horizontal) {}
};

}  // namespace Zuq::Engine
