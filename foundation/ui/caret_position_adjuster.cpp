#include "foundation/ui/caret_position_adjuster.h"

#include <string_view>

#include "engine/scene_object.h"

namespace Util {

void CaretPositionAdjuster::OnLateFrame() {
  if (!caretRectTransform_) {
    constexpr std::string_view suffix = kCaretNameSuffix;
    for (Zuq::Engine::Transform* child : transform().Children()) {
      const std::string& name = child->sceneObject().Name();
      if (name.size() >= suffix.size() && name.ends_with(suffix)) {
        caretRectTransform_ = child->sceneObject().GetComponent<Zuq::Engine::RectTransform>();
        break;
      }
    }
    if (!caretRectTransform_) return;
  }
  caretRectTransform_->anchoredPosition = anchoredPosition;
}

}  // namespace Util
