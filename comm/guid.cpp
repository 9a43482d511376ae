#include "comm/guid.h"

#include <openssl/rand.h>

#include "comm/errors.h"
#include "comm/hex.h"

namespace Zuq::Comm {

namespace {

constexpr char kHexLower[] = "0123456789abcdef";

}  // namespace

Guid Guid::NewGuid() {
  Guid guid;
  if (RAND_bytes(guid.bytes.data(), static_cast<int>(guid.bytes.size())) != 1) {
    throw GeneralError("No random bytes for a GUID");
  }
  guid.bytes[6] = static_cast<std::uint8_t>((guid.bytes[6] & 0x0F) | 0x40);  // version 4
  guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);  // RFC variant
  return guid;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
  if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') ||
                            (text.front() == '(' && text.back() == ')'))) {
    text = text.substr(1, 36);
  }
  bool hyphens = text.size() == 36;
  if (!hyphens && text.size() != 32) return std::nullopt;
  Guid guid;
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hyphens && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    int value = HexDigitValue(text[i]);
    if (value < 0) return std::nullopt;
    guid.bytes[digit / 2] = static_cast<std::uint8_t>(guid.bytes[digit / 2] << 4 | value);
    ++digit;
  }
  return guid;
}

std::string Guid::ToHex() const {
  std::string hex;
  for (std::uint8_t b : bytes) {
    hex += kHexLower[b >> 4];
    hex += kHexLower[b & 0xF];
  }
  return hex;
}

std::string Guid::ToString() const {
  std::string hex = ToHex();
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

std::array<std::uint8_t, 16> Guid::ToByteArray() const {
  std::array<std::uint8_t, 16> out = bytes;
  std::swap(out[0], out[3]);
  std::swap(out[1], out[2]);
  std::swap(out[4], out[5]);
  std::swap(out[6], out[7]);
  return out;
}

}  // namespace Zuq::Comm
