#include "comm/vlong.h"

#include <array>
#include <bit>

namespace Zuq::Comm::IO {

namespace {

// Reads the cells of one VLong; returns the value, or none when the bytes ran out, leaving
// `count` at the number of bytes consumed either way.
std::optional<std::int64_t> ReadCells(ByteStringReader& reader, std::size_t& count) {
  std::uint64_t m = 0;
  std::uint8_t first = 0;
  for (count = 0; count < VLong::MaxBytes;) {
    auto b = reader.TryReadByte();
    if (!b) return std::nullopt;
    if (count == 0) {
      first = *b;
      m = first & 0x3F;
    } else {
      // Groups past bit 63 (the tenth byte's upper bits) fall off the unsigned shift.
      m |= static_cast<std::uint64_t>(*b & 0x7F) << (6 + 7 * (count - 1));
    }
    ++count;
    if (*b & 0x80) break;
  }
  if (first & 0x40) m = ~m;
  return static_cast<std::int64_t>(m);
}

}  // namespace

VLong::VLong(ByteStringReader& reader) {
  std::size_t count = 0;
  auto v = ReadCells(reader, count);
  if (!v) throw OutOfRangeError("byte string ends inside a VLong");
  _value = *v;
}

std::size_t VLong::EncodedLength(std::int64_t v) {
  auto m = static_cast<std::uint64_t>(v ^ (v >> 63));
  return 1 + (static_cast<std::size_t>(std::bit_width(m >> 6)) + 6) / 7;
}

std::size_t VLong::Encode(std::int64_t v, std::span<std::uint8_t, MaxBytes> out) {
  auto m = static_cast<std::uint64_t>(v ^ (v >> 63));
  std::size_t length = EncodedLength(v);
  out[0] = static_cast<std::uint8_t>((m & 0x3F) | (v < 0 ? 0x40 : 0));
  for (std::size_t k = 1; k < length; ++k) {
    out[k] = static_cast<std::uint8_t>((m >> (6 + 7 * (k - 1))) & 0x7F);
  }
  out[length - 1] |= 0x80;
  return length;
}

ByteString VLong::ToByteString() const {
  std::array<std::uint8_t, MaxBytes> cells{};
  std::size_t n = Encode(_value, cells);
  return ByteString(std::vector<std::uint8_t>(cells.begin(), cells.begin() + n));
}

std::optional<std::int64_t> VLong::TryRead(ByteStringReader& reader) {
  std::size_t count = 0;
  auto v = ReadCells(reader, count);
  if (!v) reader.Rewind(count);
  return v;
}

}  // namespace Zuq::Comm::IO
