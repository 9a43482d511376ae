#pragma once

// Formatting of localized texts with positional arguments:
//   {0}       the argument as text (integers in decimal, reals in the shortest round-trip form)
//   {0:D5}    an integer in decimal, zero-padded to at least 5 digits ("00042")
//   {0:X4}    an integer in upper-case hexadecimal, zero-padded ("00FF"; x for lower case)
//   {0:F2}    a number with 2 decimals
//   {{ }}     literal braces
// A placeholder whose argument is missing stays as written ("{1}" with one argument); a format
// that does not apply to the argument (D of a text) gives the argument's plain text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Zuq::Engine {

class FormatArgument {
 public:
  using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

  FormatArgument() = default;
  FormatArgument(std::nullptr_t) {}
  FormatArgument(int v) : value_(std::int64_t{v}) {}
  FormatArgument(long v) : value_(std::int64_t{v}) {}
  FormatArgument(long long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArgument(unsigned v) : value_(std::int64_t{v}) {}
  FormatArgument(double v) : value_(v) {}
  FormatArgument(const char* v) : value_(std::string(v)) {}
  FormatArgument(std::string v) : value_(std::move(v)) {}
  FormatArgument(std::string_view v) : value_(std::string(v)) {}

  // The value held: none, an integer, a real or a text.
  const Value& Held() const { return value_; }
  bool IsNone() const { return std::holds_alternative<std::monostate>(value_); }
  // The plain text of the argument ("" for none).
  std::string ToText() const;
  bool operator==(const FormatArgument&) const = default;

 private:
  Value value_;
};

std::string SmartFormat(std::string_view format, std::span<const FormatArgument> arguments);

}  // namespace Zuq::Engine
