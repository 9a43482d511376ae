#include "comm/byte_string_reader.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "comm/endian.h"

namespace Zuq::Comm::IO {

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

template <class S, bool LittleEndian>
S ByteStringReader::ReadFixed() {
  using U = std::make_unsigned_t<S>;
  std::uint8_t b[sizeof(U)];
  ReadRaw(b);
  return static_cast<S>(Detail::LoadBytes<U, LittleEndian>(b));
}

std::int16_t ByteStringReader::ReadShortLE() {
  return ReadFixed<std::int16_t, true>();
}
std::int16_t ByteStringReader::ReadShortBE() {
  return ReadFixed<std::int16_t, false>();
}
std::int32_t ByteStringReader::ReadIntLE() {
  return ReadFixed<std::int32_t, true>();
}
std::int32_t ByteStringReader::ReadIntBE() {
  return ReadFixed<std::int32_t, false>();
}
std::int64_t ByteStringReader::ReadLongLE() {
  return ReadFixed<std::int64_t, true>();
}
std::int64_t ByteStringReader::ReadLongBE() {
  return ReadFixed<std::int64_t, false>();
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

std::span<const std::uint8_t> ByteStringReader::SettledRest() {
  Seek(_position);
  auto parts = _bytes.Parts();
  if (_part >= parts.size()) return {};
  return parts[_part].View().subspan(_position - _partStart);
}

void ByteStringReader::SkipAcross(std::size_t l) {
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
