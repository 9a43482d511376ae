#pragma once

// Whole-number fields of the records area settings carry, read by the object mapper's rules.

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace Scenes::Character::Common::detail {

// One field read from the object when present, range-checked against the field's type; `what`
// names the record's values in the errors ("equipment value out of range: faceIndex").
template <class T>
void ReadField(const nlohmann::json& json, const char* what, const char* key, T& field) {
  auto it = json.find(key);
  if (it == json.end()) return;
  const auto outOfRange = [what, key] {
    return std::invalid_argument(std::string(what) + " out of range: " + key);
  };
  if (it->is_number_unsigned()) {
    const auto value = it->template get<std::uint64_t>();
    if (!std::in_range<T>(value)) throw outOfRange();
    field = static_cast<T>(value);
  } else if (it->is_number_integer()) {
    const auto value = it->template get<std::int64_t>();
    if (!std::in_range<T>(value)) throw outOfRange();
    field = static_cast<T>(value);
  } else if (it->is_number_float()) {
    // A whole number written with a fraction part still reads; anything else would be converted
    // past the field's range, which is undefined, or silently truncated.
    const double value = it->template get<double>();
    if (!std::isfinite(value) || value != std::trunc(value) ||
        value < static_cast<double>(std::numeric_limits<T>::min()) ||
        value > static_cast<double>(std::numeric_limits<T>::max())) {
      throw outOfRange();
    }
    field = static_cast<T>(value);
  } else {
    throw std::invalid_argument(std::string(what) + " is not a number: " + key);
  }
}

}  // namespace Scenes::Character::Common::detail
