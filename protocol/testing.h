#pragma once

// Hex helpers for the protocol tests: vectors are written as "0A 00 00 07".

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "comm/byte_string.h"

namespace Zuqg::Protocol::Testing {

inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
  std::vector<std::uint8_t> out;
  unsigned value = 0;
  int digits = 0;
  for (char c : hex) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) continue;
    value = value * 16 + static_cast<unsigned>(d);
    if (++digits == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  return out;
}

inline Zuq::Comm::IO::ByteString FromHex(std::string_view hex) {
  return Zuq::Comm::IO::ByteString(HexBytes(hex));
}

inline std::string ToHex(const Zuq::Comm::IO::ByteString& bytes) {
  std::string out;
  for (auto b : bytes.ToArray()) {
    char text[4];
    std::snprintf(text, sizeof text, out.empty() ? "%02X" : " %02X", b);
    out += text;
  }
  return out;
}

}  // namespace Zuqg::Protocol::Testing
