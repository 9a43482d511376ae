/*
 * Setters that take a number refuse one that is not finite, and changes to the value end in Apply,
 * which stores it and raises the event. Apply compares after clamping and rounding, so a request
 * that lands on the held value raises nothing.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Zuq::Engine {

namespace {

float RequireFinite(float value) {
  if (!std::isfinite(value)) throw std::invalid_argument("a slider value must be a finite number");
  return value;
}

}  // namespace

void Slider::SetMinValue(float value) {
  // The check throws before the assignment, so a refused bound changes nothing.
  minValue_ = RequireFinite(value);
  Apply(value_, true);
}

void Slider::SetMaxValue(float value) {
  maxValue_ = RequireFinite(value);
  Apply(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Apply(value_, true);
}

void Slider::SetValue(float value) {
  Apply(RequireFinite(value), true);
}

void Slider::SetValueWithoutNotify(float value) {
  Apply(RequireFinite(value), false);
}

float Slider::NormalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float value) {
  RequireFinite(value);
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(value, 0.0f, 1.0f));
}

float Slider::Clamp(float value) const {
  // std::clamp needs a low bound no greater than the high one, so bounds given the wrong way round
  // are sorted first.
  float clamped = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  return wholeNumbers_ ? std::round(clamped) : clamped;
}

void Slider::Apply(float value, bool notify) {
  float next = Clamp(value);
  if (next == value_) return;
  value_ = next;
  if (notify) onValueChanged.Raise(next);
}

}  // namespace Zuq::Engine
