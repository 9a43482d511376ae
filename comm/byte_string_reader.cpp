#include "comm/byte_string_reader.h"

#include <bit>
#include <cstring>
#include <utility>

namespace Zuq::Comm::IO {

namespace {

template <class U, std::size_t N>
U LoadLE(const std::uint8_t (&b)[N]) {
  U v = 0;
  for (std::size_t i = N; i-- > 0;) v = static_cast<U>((v << 8) | b[i]);
  return v;
}

template <class U, std::size_t N>
U LoadBE(const std::uint8_t (&b)[N]) {
  U v = 0;
  for (std::size_t i = 0; i < N; ++i) v = static_cast<U>((v << 8) | b[i]);
  return v;
}

}  // namespace

ByteStringReader::ByteStringReader(ByteString bytes) : _bytes(std::move(bytes)) {}

void ByteStringReader::Seek(std::size_t position) {
  if (position < _partStart) {
    _part = 0;
    _partStart = 0;
  }
  auto parts = _bytes.Parts();
  while (_part < parts.size() && position - _partStart >= parts[_part].Length()) {
    _partStart += parts[_part].Length();
    ++_part;
  }
  _position = position;
}

template <std::size_t N>
void ByteStringReader::ReadRaw(std::uint8_t (&out)[N]) {
  if (Length() < N) throw OutOfRangeError("read past the end of the byte string");
  Seek(_position);  // settle on the slice holding the position (skips empty slices)
  auto parts = _bytes.Parts();
  std::size_t offset = _position - _partStart;
  auto view = parts[_part].View();
  if (view.size() - offset >= N) {
    std::memcpy(out, view.data() + offset, N);
  } else {
    std::size_t written = 0;
    for (std::size_t i = _part; written < N; ++i, offset = 0) {
      auto v = parts[i].View();
      std::size_t n = std::min(N - written, v.size() - offset);
      std::memcpy(out + written, v.data() + offset, n);
      written += n;
    }
  }
  Seek(_position + N);
}

std::int16_t ByteStringReader::ReadShortLE() {
  std::uint8_t b[2];
  ReadRaw(b);
  return static_cast<std::int16_t>(LoadLE<std::uint16_t>(b));
}

std::int16_t ByteStringReader::ReadShortBE() {
  std::uint8_t b[2];
  ReadRaw(b);
  return static_cast<std::int16_t>(LoadBE<std::uint16_t>(b));
}

std::int32_t ByteStringReader::ReadIntLE() {
  std::uint8_t b[4];
  ReadRaw(b);
  return static_cast<std::int32_t>(LoadLE<std::uint32_t>(b));
}

std::int32_t ByteStringReader::ReadIntBE() {
  std::uint8_t b[4];
  ReadRaw(b);
  return static_cast<std::int32_t>(LoadBE<std::uint32_t>(b));
}

std::int64_t ByteStringReader::ReadLongLE() {
  std::uint8_t b[8];
  ReadRaw(b);
  return static_cast<std::int64_t>(LoadLE<std::uint64_t>(b));
}

std::int64_t ByteStringReader::ReadLongBE() {
  std::uint8_t b[8];
  ReadRaw(b);
  return static_cast<std::int64_t>(LoadBE<std::uint64_t>(b));
}

float ByteStringReader::ReadFloatLE() {
  return std::bit_cast<float>(ReadIntLE());
}
float ByteStringReader::ReadFloatBE() {
  return std::bit_cast<float>(ReadIntBE());
}
double ByteStringReader::ReadDoubleLE() {
  return std::bit_cast<double>(ReadLongLE());
}
double ByteStringReader::ReadDoubleBE() {
  return std::bit_cast<double>(ReadLongBE());
}

std::vector<std::uint8_t> ByteStringReader::ReadBytes(std::size_t l) {
  if (l > Length()) throw OutOfRangeError("read past the end of the byte string");
  auto bytes = _bytes.GetBytes(_position, _position + l);
  Seek(_position + l);
  return bytes;
}

ByteString ByteStringReader::ReadByteString(std::size_t l) {
  if (l > Length()) throw OutOfRangeError("read past the end of the byte string");
  auto bytes = _bytes.Slice(_position, _position + l);
  Seek(_position + l);
  return bytes;
}

std::span<const std::uint8_t> ByteStringReader::ContiguousRest() {
  Seek(_position);
  auto parts = _bytes.Parts();
  if (_part >= parts.size()) return {};
  return parts[_part].View().subspan(_position - _partStart);
}

void ByteStringReader::Skip(std::size_t l) {
  std::size_t target = l > SIZE_MAX - _position ? SIZE_MAX : _position + l;
  Seek(target);
}

void ByteStringReader::Rewind(std::size_t l) {
  Seek(l > _position ? 0 : _position - l);
}

void ByteStringReader::Initialize() {
  if (_position == 0) return;
  _bytes = _bytes.Drop(_position);
  _position = 0;
  _part = 0;
  _partStart = 0;
}

}  // namespace Zuq::Comm::IO
