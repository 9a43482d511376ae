#pragma once

#include <cstddef>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"

namespace Zuq::Comm::IO {

// An opaque 16-byte value (API and real-time tokens); on the wire the bytes as they are.
class Token {
 public:
  static constexpr std::size_t Size = 16;

  explicit Token(ByteString token) : _token(std::move(token)) {}
  // Takes the next 16 bytes; throws OutOfRangeError when fewer remain.
  explicit Token(ByteStringReader& reader) : _token(reader.ReadByteString(Size)) {}
  virtual ~Token() = default;

  // The held bytes themselves.
  virtual ByteString ToByteString() const { return _token; }

  friend bool operator==(const Token& a, const Token& b) { return a._token == b._token; }

 private:
  ByteString _token;
};

}  // namespace Zuq::Comm::IO
