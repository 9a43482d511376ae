#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "comm/json.h"

namespace Zuq::Comm::IO {

// A signed 64-bit integer in 1 to 10 bytes: byte 0 holds a stop bit (bit 7), the sign (bit 6)
// and the low 6 bits of the sign-folded magnitude m (m = v for v >= 0, -v - 1 for v < 0);
// each further byte holds a stop bit and the next 7 bits of m, least significant first; the
// tenth byte holds bit 62. The stop bit marks the LAST byte. Examples: 0 -> 80, -1 -> C0,
// 64 -> 00 81, 300 -> 2C 84.
class VLong {
 public:
  static constexpr std::size_t MaxBytes = 10;

  explicit VLong(std::int64_t v = 0) : value_(v) {}
  // Decodes one VLong, advancing the reader past it. When the bytes end inside the value,
  // throws OutOfRangeError after consuming the bytes that were there.
  explicit VLong(ByteStringReader& reader) {
    std::size_t count = 0;
    if (!Read(reader, value_, count)) ThrowTruncated();
  }

  std::int64_t V() const { return value_; }
  void V(std::int64_t v) { value_ = v; }

  // The wire form as a one-slice ByteString.
  ByteString ToByteString() const;
  std::shared_ptr<JInt> ToJValue() const { return std::make_shared<JInt>(value_); }

  // Writes the wire form of v into the start of out and returns its byte count; the bytes of
  // out after that count are overwritten with unspecified values.
  static std::size_t Encode(std::int64_t v, std::span<std::uint8_t, MaxBytes> out);
  // The number of bytes of v's wire form.
  static std::size_t EncodedLength(std::int64_t v);
  // Decodes the VLong at the start of `bytes` into `value` and answers its byte count, or 0
  // (value untouched) when the bytes end inside it.
  static std::size_t Decode(std::span<const std::uint8_t> bytes, std::int64_t& value);
  // Decodes one VLong; when the bytes end inside the value, gives none and leaves the
  // reader's position unchanged (the framing code's "wait for more bytes").
  static std::optional<std::int64_t> TryRead(ByteStringReader& reader) {
    std::int64_t value = 0;
    std::size_t count = 0;
    if (Read(reader, value, count)) return value;
    reader.Rewind(count);
    return std::nullopt;
  }

 private:
  // Reads one VLong into `value`; false when the bytes ran out. `count` is left at the bytes
  // consumed either way. (An out-parameter, not an optional: it is every decoder's hot path.)
  // Inline for the usual case, ten bytes or more left in the current slice, so that the value
  // lies whole inside it: a pointer loop. Near a slice's end, or across slices, the slow way.
  static bool Read(ByteStringReader& reader, std::int64_t& value, std::size_t& count) {
    const auto rest = reader.ContiguousRest();
    if (rest.size() >= MaxBytes) {
      // A pointer loop over bytes known to hold a whole value.
      const std::uint8_t* at = rest.data();
      const std::uint8_t first = *at++;
      std::uint64_t m = first & 0x3F;
      if (!(first & 0x80)) {
        int shift = 6;
        for (std::size_t k = 1; k < MaxBytes; ++k, shift += 7) {
          const std::uint8_t b = *at++;
          m |= static_cast<std::uint64_t>(b & 0x7F) << shift;
          if (b & 0x80) break;
        }
      }
      value = static_cast<std::int64_t>(first & 0x40 ? ~m : m);
      count = static_cast<std::size_t>(at - rest.data());
      reader.Advance(count);
      return true;
    }
    return ReadSlow(reader, value, count);
  }
  static bool ReadSlow(ByteStringReader& reader, std::int64_t& value, std::size_t& count);
  [[noreturn]] static void ThrowTruncated();

  std::int64_t value_;
};

}  // namespace Zuq::Comm::IO
