/*
 * Places children by moving a cursor on from the padded top-left corner, and records in placed_
 * the children and sizes it used. The late frame step compares that record, the padding and the
 * spacing with the present ones and rebuilds on a difference.
 */
#include "engine/ui/layout_group.h"

#include "engine/scene_object.h"

namespace Zuq::Engine {

std::vector<RectTransform*> LayoutGroup::Children() const {
  std::vector<RectTransform*> out;
  for (Transform* t : transform().Children()) {
    SceneObject& child = t->sceneObject();
    if (!child.ActiveSelf() || child.IsDestroying()) continue;
    if (auto* rect = child.GetComponent<RectTransform>()) out.push_back(rect);
  }
  return out;
}

void LayoutGroup::Rebuild() {
  placed_.clear();
  placedPadding_ = padding;
  placedSpacing_ = spacing;
  const auto* own = GetComponent<RectTransform>();
  if (!own) return;
  Rect area = own->WorldRect();
  Vec2 corner{area.min.x, area.max.y};  // where every child's anchors are pinned
  Vec2 cursor{corner.x + padding.left, corner.y - padding.top};
  for (RectTransform* child : Children()) {
    // Read before the anchors change, because a stretched child's size depends on them. Once both
    // anchors are one point they span nothing, so sizeDelta must hold the full size.
    Vec2 size = child->Size();
    Vec2 min{cursor.x, cursor.y - size.y};
    child->anchorMin = child->anchorMax = {0, 1};
    child->sizeDelta = size;
    // A 50 x 20 child with a centred pivot and no padding gets (25, -10).
    child->anchoredPosition =
        Vec2{min.x + size.x * child->pivot.x, min.y + size.y * child->pivot.y} - corner;
    placed_.push_back({child, size});
    if (axis_ == Axis::Vertical) {
      cursor.y -= size.y + spacing;
    } else {
      cursor.x += size.x + spacing;
    }
  }
}

void LayoutGroup::OnLateFrame() {
  bool changed = padding != placedPadding_ || spacing != placedSpacing_;
  if (!changed) {
    std::vector<RectTransform*> children = Children();
    changed = children.size() != placed_.size();
    for (std::size_t i = 0; !changed && i < children.size(); ++i) {
      changed = Placed{children[i], children[i]->Size()} != placed_[i];
    }
  }
  if (changed) Rebuild();
}

}  // namespace Zuq::Engine
