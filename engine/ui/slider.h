#pragma once

// A slider: a value kept between a minimum and a maximum, whole numbers only when asked.

#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace Zuq::Engine {

class Slider : public Selectable {
 public:
  // Raised with the new value when it changes, also when new bounds move it.
  Event<float> onValueChanged;

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  // Each keeps the value within the new bounds (bounds given the wrong way round still bound
  // it between the two); a value that is not a finite number is refused with
  // std::invalid_argument.
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetWholeNumbers(bool whole);

  float Value() const { return value_; }
  // Clamped to the bounds and, with whole numbers, rounded (halves away from zero).
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0 at the minimum, 1 at the maximum; 0 when they are equal.
  float NormalizedValue() const;
  void SetNormalizedValue(float value);

 private:
  float Clamp(float value) const;
  void Apply(float value, bool notify);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace Zuq::Engine
