#pragma once

#include <cstddef>
#include <memory>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/json.h"

namespace Zuq::Comm::IO {

// An opaque 16-byte value (API and real-time tokens); on the wire the bytes as they are.
class Token {
 public:
  static constexpr std::size_t Size = 16;

  explicit Token(ByteString token) : token_(std::move(token)) {}
  // Takes the next 16 bytes; throws OutOfRangeError when fewer remain.
  explicit Token(ByteStringReader& reader) : token_(reader.ReadByteString(Size)) {}
  virtual ~Token() = default;

  // The held bytes themselves.
  virtual ByteString ToByteString() const { return token_; }
  // {"token": the first 16 bytes as 32 upper-case hexadecimal digits}.
  virtual std::shared_ptr<JObject> ToJValue() const;

  // Reads the direct field "token" as pairs of hexadecimal digits, one byte per pair (a 33rd
  // digit is ignored). Throws GeneralError when the field is missing, is not a JString or
  // does not hold exactly 16 bytes (a token of any other size would misalign every message
  // that carries it), and FormatError when a pair is not hexadecimal.
  static Token FromJValue(const JObject& object);

  friend bool operator==(const Token& a, const Token& b) { return a.token_ == b.token_; }

 private:
  ByteString token_;
};

}  // namespace Zuq::Comm::IO
