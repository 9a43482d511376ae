// Byte layer of the development venue server: little-endian fields, the signed variable-length
// integer, length-limited texts, lists, and the double length-and-checksum framing of every
// message. Written on its own, apart from the client's packet code, so that a framing fault cannot
// hide on both sides of a loopback test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Zuq::DevServer {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Input that does not hold what its layout says (a field cut short, a count beyond the data).
class WireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stream that cannot be resumed: an outer frame whose checksum is off or whose length is over
// the limit.
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxFrameLength = 5000;

// ~(sum of the bytes taken as signed 8-bit values), kept to 16 bits.
std::uint16_t Checksum(ByteView bytes);

// The first `limit` UTF-16 code units of a UTF-8 text. A supplementary character split by the cut
// becomes U+FFFD, as the peers write a lone surrogate.
std::string CutToUtf16Units(std::string_view utf8, std::size_t limit);

class Writer {
 public:
  Writer& U8(std::uint8_t v);
  Writer& Bool(bool v) { return U8(v ? 1 : 0); }
  Writer& I16(std::int16_t v);
  Writer& I32(std::int32_t v);
  Writer& I64(std::int64_t v);
  Writer& F32(float v);
  Writer& Raw(ByteView bytes);
  Writer& VLong(std::int64_t v);
  // VLong byte count, then the UTF-8 bytes of the text cut to `limit` UTF-16 units.
  Writer& Text(std::string_view utf8, std::size_t limit);
  Writer& ByteList(ByteView bytes);
  Writer& LongList(std::span<const std::int64_t> values);

  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

class Reader {
 public:
  explicit Reader(ByteView bytes) : bytes_(bytes) {}

  std::uint8_t U8();
  bool Bool() { return U8() != 0; }
  std::int16_t I16();
  std::int32_t I32();
  std::int64_t I64();
  float F32();
  ByteView Raw(std::size_t n);
  std::int64_t VLong();
  std::string Text(std::size_t limit);
  Bytes ByteList();
  std::vector<std::int64_t> LongList();
  // A list count, refused when the remaining bytes cannot hold that many elements.
  std::size_t Count(std::size_t element_size);

  std::size_t remaining() const { return bytes_.size() - pos_; }
  ByteView rest() const { return bytes_.subspan(pos_); }

 private:
  ByteView bytes_;
  std::size_t pos_ = 0;
};

Bytes EncodeVLong(std::int64_t v);

// A message as it travels: VLong(-N), the inner frame of N bytes (VLong(L), the L message bytes,
// their checksum), then the checksum of the inner frame.
Bytes FrameMessage(ByteView message);

// One frame level: VLong(+/-length), the body, its checksum.
Bytes FrameBody(ByteView body, bool negative_length);

// Reassembles messages from a byte stream. Feed whatever arrived; Next() gives each complete
// message body in order. An outer frame with a bad checksum or an over-long length throws
// FrameError, after which the stream is dead. A malformed inner frame is dropped and counted.
class FrameReader {
 public:
  void Feed(ByteView bytes);
  std::optional<Bytes> Next();
  std::size_t dropped_inner_frames() const { return dropped_inner_; }

 private:
  Bytes buffer_;
  std::size_t pos_ = 0;
  std::size_t dropped_inner_ = 0;
};

// The message inside one outer frame body, or none when the inner frame is malformed.
std::optional<Bytes> UnwrapInner(ByteView outer_body);

std::string Hex(ByteView bytes);

}  // namespace Zuq::DevServer
