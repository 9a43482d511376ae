#pragma once

// GUIDs: random ones (RFC 9562 version 4), their text forms and the byte layout of the
// platform's GUID type, whose first three groups are little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zuq::Comm {

struct Guid {
  // In text order: the bytes as the 32 hexadecimal digits read.
  std::array<std::uint8_t, 16> bytes{};

  // A random version-4 GUID; throws GeneralError when the system has no random bytes.
  static Guid NewGuid();
  // "00112233-4455-6677-8899-aabbccddeeff", also without hyphens (32 digits) or inside braces
  // or parentheses; digits of either case. None for anything else.
  static std::optional<Guid> Parse(std::string_view text);

  // 36 characters, lower-case, hyphens between groups of 8-4-4-4-12.
  std::string ToString() const;
  // The 32 digits alone.
  std::string ToHex() const;
  // The platform's 16-byte form: groups one to three byte-reversed, the last eight as they are.
  std::array<std::uint8_t, 16> ToByteArray() const;

  friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace Zuq::Comm
