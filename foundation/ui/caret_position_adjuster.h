#pragma once

// Offsets the caret of the input field on its object: each late frame, once the field has made
// its caret child (named "<field> Input Caret", when first activated), the caret's anchored
// position is set to `anchoredPosition`. It runs late in the component order, after the field.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace Util {

class CaretPositionAdjuster : public Zuq::Engine::Component {
 public:
  static constexpr const char* kCaretNameSuffix = " Input Caret";

  Zuq::Engine::Vec2 anchoredPosition{};

  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::Late; }

 protected:
  void OnLateFrame() override;

 private:
  Zuq::Engine::Ref<Zuq::Engine::RectTransform> caretRectTransform_;
};

}  // namespace Util
