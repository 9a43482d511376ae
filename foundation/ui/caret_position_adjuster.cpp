/*
 * Finds the caret child by its name's ending, keeps a reference to it and rewrites its position
 * each late frame.
 */
#include "foundation/ui/caret_position_adjuster.h"

#include <string_view>

#include "engine/scene_object.h"

namespace Util {

void CaretPositionAdjuster::OnLateFrame() {
  // The search is repeated in every late frame for as long as the reference is empty.
  if (!caretRectTransform_) {
    constexpr std::string_view kSuffix = kCaretNameSuffix;
    for (Zuq::Engine::Transform* child : transform().Children()) {
      const std::string& name = child->sceneObject().Name();
      if (name.ends_with(kSuffix)) {
        caretRectTransform_ = child->sceneObject().GetComponent<Zuq::Engine::RectTransform>();
        break;
      }
    }
    if (!caretRectTransform_) return;
  }
  caretRectTransform_->anchoredPosition = anchoredPosition;
}

}  // namespace Util
