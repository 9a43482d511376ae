#include "devserver/wire.h"

#include <bit>
#include <cstring>

namespace Zuq::DevServer {

namespace {

// Decodes a VLong at the start of `bytes`. Returns the number of bytes used, or 0 when the field
// is not complete yet.
std::size_t DecodeVLong(ByteView bytes, std::int64_t& value) {
  std::size_t n = 0;
  while (n < bytes.size() && n < 10) {
    if (bytes[n++] & 0x80) break;
  }
  if (n == 0 || (n < 10 && !(bytes[n - 1] & 0x80))) return 0;
  std::uint64_t m;
  if (n == 1) {
    m = bytes[0] & 0x3F;
  } else {
    m = bytes[n - 1] & 0x7F;
    for (std::size_t i = n - 1; i-- > 1;) m = (m << 7) | (bytes[i] & 0x7F);
    m = (m << 6) | (bytes[0] & 0x3F);
  }
  if (bytes[0] & 0x40) m = ~m;
  value = static_cast<std::int64_t>(m);
  return n;
}

std::size_t Utf8SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray byte counts as one unit and is kept as it is
}

}  // namespace

std::uint16_t Checksum(ByteView bytes) {
  std::uint16_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(b));
  return static_cast<std::uint16_t>(~sum);
}

std::string CutToUtf16Units(std::string_view utf8, std::size_t limit) {
  std::string out;
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size() && units < limit) {
    std::size_t len = Utf8SequenceLength(static_cast<std::uint8_t>(utf8[i]));
    if (i + len > utf8.size()) len = utf8.size() - i;
    std::size_t cost = len == 4 ? 2 : 1;
    if (units + cost > limit) {
      out += "\xEF\xBF\xBD";
      return out;
    }
    out.append(utf8.substr(i, len));
    units += cost;
    i += len;
  }
  return out;
}

Writer& Writer::U8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

Writer& Writer::I16(std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  bytes_.push_back(static_cast<std::uint8_t>(u));
  bytes_.push_back(static_cast<std::uint8_t>(u >> 8));
  return *this;
}

Writer& Writer::I32(std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  return *this;
}

Writer& Writer::I64(std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  return *this;
}

Writer& Writer::F32(float v) {
  return I32(std::bit_cast<std::int32_t>(v));
}

Writer& Writer::Raw(ByteView bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Writer& Writer::VLong(std::int64_t v) {
  return Raw(EncodeVLong(v));
}

Writer& Writer::Text(std::string_view utf8, std::size_t limit) {
  std::string cut = CutToUtf16Units(utf8, limit);
  VLong(static_cast<std::int64_t>(cut.size()));
  return Raw({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()});
}

Writer& Writer::ByteList(ByteView bytes) {
  VLong(static_cast<std::int64_t>(bytes.size()));
  return Raw(bytes);
}

Writer& Writer::LongList(std::span<const std::int64_t> values) {
  VLong(static_cast<std::int64_t>(values.size()));
  for (std::int64_t v : values) I64(v);
  return *this;
}

ByteView Reader::Raw(std::size_t n) {
  if (n > remaining()) throw WireError("field cut short");
  ByteView out = bytes_.subspan(pos_, n);
  pos_ += n;
  return out;
}

std::uint8_t Reader::U8() {
  return Raw(1)[0];
}

std::int16_t Reader::I16() {
  ByteView b = Raw(2);
  return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int32_t Reader::I32() {
  ByteView b = Raw(4);
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | b[i];
  return static_cast<std::int32_t>(u);
}

std::int64_t Reader::I64() {
  ByteView b = Raw(8);
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  return static_cast<std::int64_t>(u);
}

float Reader::F32() {
  return std::bit_cast<float>(I32());
}

std::int64_t Reader::VLong() {
  std::int64_t v = 0;
  std::size_t used = DecodeVLong(rest(), v);
  if (used == 0) throw WireError("variable-length integer cut short");
  pos_ += used;
  return v;
}

std::size_t Reader::Count(std::size_t element_size) {
  std::int64_t n = VLong();
  auto count = static_cast<std::int32_t>(n);  // the peers keep the low 32 bits
  if (count <= 0) return 0;
  if (static_cast<std::size_t>(count) > remaining() / element_size) {
    throw WireError("list count beyond the data");
  }
  return static_cast<std::size_t>(count);
}

std::string Reader::Text(std::size_t limit) {
  std::int64_t n = VLong();
  if (n < 0 || static_cast<std::uint64_t>(n) > remaining()) throw WireError("text cut short");
  ByteView b = Raw(static_cast<std::size_t>(n));
  return CutToUtf16Units({reinterpret_cast<const char*>(b.data()), b.size()}, limit);
}

Bytes Reader::ByteList() {
  ByteView b = Raw(Count(1));
  return {b.begin(), b.end()};
}

std::vector<std::int64_t> Reader::LongList() {
  std::vector<std::int64_t> out(Count(8));
  for (auto& v : out) v = I64();
  return out;
}

Bytes EncodeVLong(std::int64_t v) {
  auto m = static_cast<std::uint64_t>(v ^ (v >> 63));
  std::uint8_t cells[10];
  cells[0] = static_cast<std::uint8_t>((m & 0x3F) | (v < 0 ? 0x40 : 0));
  for (int i = 1; i <= 8; ++i)
    cells[i] = static_cast<std::uint8_t>((m >> (6 + 7 * (i - 1))) & 0x7F);
  cells[9] = static_cast<std::uint8_t>((m >> 62) & 1);
  int last = 0;
  for (int i = 9; i >= 1; --i) {
    if (cells[i] != 0) {
      last = i;
      break;
    }
  }
  cells[last] |= 0x80;
  return Bytes(cells, cells + last + 1);
}

Bytes FrameBody(ByteView body, bool negative_length) {
  auto n = static_cast<std::int64_t>(body.size());
  Writer w;
  w.VLong(negative_length ? -n : n).Raw(body);
  w.I16(static_cast<std::int16_t>(Checksum(body)));
  return w.Take();
}

Bytes FrameMessage(ByteView message) {
  return FrameBody(FrameBody(message, false), true);
}

std::optional<Bytes> UnwrapInner(ByteView outer_body) {
  std::int64_t length = 0;
  std::size_t used = DecodeVLong(outer_body, length);
  if (used == 0) return std::nullopt;
  auto n32 = static_cast<std::int32_t>(length);
  std::uint64_t n = n32 < 0 ? -static_cast<std::int64_t>(n32) : n32;
  ByteView rest = outer_body.subspan(used);
  if (rest.size() < n + 2) return std::nullopt;
  ByteView body = rest.first(n);
  auto crc = static_cast<std::uint16_t>(rest[n] | (rest[n + 1] << 8));
  if (crc != Checksum(body)) return std::nullopt;
  return Bytes(body.begin(), body.end());
}

void FrameReader::Feed(ByteView bytes) {
  if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> FrameReader::Next() {
  for (;;) {
    ByteView avail = ByteView(buffer_).subspan(pos_);
    std::int64_t length = 0;
    std::size_t used = DecodeVLong(avail, length);
    if (used == 0) return std::nullopt;
    bool negative = length < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(length) : static_cast<std::uint64_t>(length);
    if (magnitude > kMaxFrameLength) {
      throw FrameError("frame length over the limit: " + std::to_string(magnitude));
    }
    auto n = static_cast<std::size_t>(magnitude);
    if (avail.size() < used + n + 2) return std::nullopt;
    ByteView body = avail.subspan(used, n);
    auto received = static_cast<std::uint16_t>(avail[used + n] | (avail[used + n + 1] << 8));
    std::uint16_t computed = Checksum(body);
    if (received != computed) {
      throw FrameError("frame checksum mismatch: received " +
                       std::to_string(static_cast<std::int16_t>(received)) + ", computed " +
                       std::to_string(static_cast<std::int16_t>(computed)));
    }
    pos_ += used + n + 2;
    if (!negative) return Bytes(body.begin(), body.end());
    if (auto inner = UnwrapInner(body)) return inner;
    ++dropped_inner_;
  }
}

std::string Hex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace Zuq::DevServer
