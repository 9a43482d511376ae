/*
 * Expands positional placeholders in a single left-to-right pass and copies the remaining text.
 * SmartFormat splits each placeholder at its first colon into an index and a specifier, then gives
 * the chosen argument to Apply, which formats it or falls back to ToText. Bad input raises no
 * error: a placeholder with an unusable index is copied as written, and an unusable specifier
 * gives plain text.
 */
#include "engine/localization/smart_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Zuq::Engine {

namespace {

// The sign goes on after the padding and does not count towards the width: -7 with D3 gives
// "-007".
std::string Pad(std::string digits, int width, bool negative) {
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return negative ? "-" + digits : digits;
}

// The value formatted by one format specifier; its plain text when the specifier does not apply.
std::string Apply(const FormatArgument& argument, std::string_view specifier) {
  if (specifier.empty()) return argument.ToText();
  char kind = specifier.front();
  int width = 0;
  std::string_view digits = specifier.substr(1);
  if (!digits.empty()) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
    // Everything after the letter must be one number of at most 64, so D5x and D100 both give the
    // plain text.
    if (error != std::errc{} || end != digits.data() + digits.size() || width > 64) {
      return argument.ToText();
    }
  }
  const auto* integer = std::get_if<std::int64_t>(&argument.Held());
  const auto* real = std::get_if<double>(&argument.Held());
  switch (kind) {
    case 'D':
    case 'd': {
      if (!integer) break;
      bool negative = *integer < 0;
      // Negating in unsigned arithmetic keeps INT64_MIN well defined, as its magnitude does not
      // fit a signed 64-bit integer.
      std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(*integer)
                                         : static_cast<std::uint64_t>(*integer);
      return Pad(std::to_string(magnitude), width, negative);
    }
    case 'X':
    case 'x': {
      if (!integer) break;
      char buffer[32];
      // Negative values show their two's complement, as a 32-bit value when they fit one.
      auto bits = static_cast<std::uint64_t>(*integer);
      // So -1 with X gives FFFFFFFF, not sixteen digits.
      if (*integer < 0 && *integer >= INT32_MIN) bits &= 0xFFFFFFFFu;
      auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
      std::string text(buffer, end);
      if (kind == 'X') {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      return Pad(std::move(text), width, false);
    }
    case 'F':
    case 'f': {
      double value = integer ? static_cast<double>(*integer) : real ? *real : NAN;
      if (!integer && !real) break;
      // Room for the longest result: a sign, 309 integer digits of the largest double, the point
      // and 64 decimals make 375 characters.
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%.*f", digits.empty() ? 2 : width, value);
      return buffer;
    }
    default:
      break;
  }
  return argument.ToText();
}

}  // namespace

std::string FormatArgument::ToText() const {
  if (const auto* integer = std::get_if<std::int64_t>(&value_)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&value_)) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *real);
    return std::string(buffer, end);
  }
  if (const auto* text = std::get_if<std::string>(&value_)) return *text;
  return {};
}

std::string SmartFormat(std::string_view format, std::span<const FormatArgument> arguments) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and no argument
    // is looked up.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    std::size_t close = format.find('}', i);
    // An unclosed brace ends the pass: the rest is copied untouched.
    if (close == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    std::string_view inside = format.substr(i + 1, close - i - 1);
    std::string_view specifier;
    if (std::size_t colon = inside.find(':'); colon != std::string_view::npos) {
      specifier = inside.substr(colon + 1);
      inside = inside.substr(0, colon);
    }
    std::size_t index = 0;
    // An unsigned parse takes neither signs nor spaces, so "{-1}" and "{ 0}" stay as written.
    auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
    if (inside.empty() || error != std::errc{} || end != inside.data() + inside.size() ||
        index >= arguments.size()) {
      out.append(format.substr(i, close - i + 1));  // stays as written
    } else {
      out += Apply(arguments[index], specifier);
    }
    // Resumes after the closing brace. Inserted text is not scanned again, so braces inside an
    // argument stay literal.
    i = close;
  }
  return out;
}

}  // namespace Zuq::Engine
