#include "comm/vlong.h"

#include <array>
#include <bit>
#include <utility>

#include "comm/endian.h"

namespace Zuq::Comm::IO {

namespace {

// Assembles the value of cells whose count is known: the sign-folded magnitude from the 6 bits
// of cell 0 and the 7-bit groups after it, then the sign. Groups that would land above bit 63
// (the tenth byte's upper bits) fall off the unsigned shift.
std::int64_t Assemble(std::span<const std::uint8_t> cells) {
  std::uint64_t m = cells[0] & 0x3F;
  for (std::size_t k = 1; k < cells.size(); ++k) {
    m |= static_cast<std::uint64_t>(cells[k] & 0x7F) << (6 + 7 * (k - 1));
  }
  if (cells[0] & 0x40) m = ~m;
  return static_cast<std::int64_t>(m);
}

// The length of the VLong at the start of `bytes`, or 0 when it does not end inside them.
std::size_t CellCount(std::span<const std::uint8_t> bytes) {
  std::size_t n = bytes.size() < VLong::MaxBytes ? bytes.size() : VLong::MaxBytes;
  for (std::size_t k = 0; k < n; ++k) {
    if (bytes[k] & 0x80) return k + 1;
  }
  return n == VLong::MaxBytes ? n : 0;
}

// The 7-bit groups 1..7 of m (bits 6..54) spread one per byte, into bytes 1..7: the fixed
// shape of every VLong of up to 8 bytes. Written as a fold so that it is always unrolled.
template <std::size_t... K>
constexpr std::uint64_t SpreadGroups(std::uint64_t m, std::index_sequence<K...>) {
  return ((((m >> (6 + 7 * K)) & 0x7F) << (8 * (K + 1))) | ...);
}

}  // namespace

std::size_t VLong::Decode(std::span<const std::uint8_t> bytes, std::int64_t& value) {
  const std::size_t n = CellCount(bytes);
  if (n) value = Assemble(bytes.first(n));
  return n;
}

bool VLong::ReadSlow(ByteStringReader& reader, std::int64_t& value, std::size_t& count) {
  if (std::size_t n = Decode(reader.ContiguousRest(), value)) {
    reader.Skip(n);
    count = n;
    return true;
  }
  std::array<std::uint8_t, VLong::MaxBytes> cells{};
  for (count = 0; count < VLong::MaxBytes;) {
    auto b = reader.TryReadByte();
    if (!b) return false;
    cells[count++] = *b;
    if (*b & 0x80) break;
  }
  value = Assemble(std::span<const std::uint8_t>(cells.data(), count));
  return true;
}

void VLong::ThrowTruncated() {
  throw OutOfRangeError("byte string ends inside a VLong");
}

std::size_t VLong::EncodedLength(std::int64_t v) {
  auto m = static_cast<std::uint64_t>(v ^ (v >> 63));
  return 1 + (static_cast<std::size_t>(std::bit_width(m >> 6)) + 6) / 7;
}

std::size_t VLong::Encode(std::int64_t v, std::span<std::uint8_t, MaxBytes> out) {
  auto m = static_cast<std::uint64_t>(v ^ (v >> 63));
  std::size_t length = EncodedLength(v);
  // All ten cells are filled without a branch per cell; the stop bit then marks the last one
  // and the cells after it are left as they are (zero groups, outside the result).
  std::uint64_t low =
      (m & 0x3F) | (v < 0 ? 0x40 : 0) | SpreadGroups(m, std::make_index_sequence<7>{});
  Detail::StoreBytes<std::uint64_t, true>(low, out.data());
  out[8] = static_cast<std::uint8_t>((m >> 55) & 0x7F);
  out[9] = static_cast<std::uint8_t>((m >> 62) & 0x01);
  out[length - 1] |= 0x80;
  return length;
}

ByteString VLong::ToByteString() const {
  std::array<std::uint8_t, MaxBytes> cells{};
  std::size_t n = Encode(value_, cells);
  return ByteString(std::vector<std::uint8_t>(cells.begin(), cells.begin() + n));
}

}  // namespace Zuq::Comm::IO
