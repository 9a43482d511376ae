#include "comm/byte_string_reader.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "comm/endian.h"

namespace Zuq::Comm::IO {

ByteStringReader::ByteStringReader(ByteString bytes) : bytes_(std::move(bytes)) {
  Seek(0);
}

void ByteStringReader::Seek(std::size_t position) {
  if (position < partStart_) {
    part_ = 0;
    partStart_ = 0;
  }
  auto parts = bytes_.Parts();
  while (part_ < parts.size() && position - partStart_ >= parts[part_].Length()) {
    partStart_ += parts[part_].Length();
    ++part_;
  }
  position_ = position;
  if (part_ < parts.size()) {
    const auto view = parts[part_].View();
    at_ = view.data() + (position - partStart_);
    sliceEnd_ = view.data() + view.size();
  } else {
    at_ = sliceEnd_ = nullptr;
  }
}

template <std::size_t N>
void ByteStringReader::ReadRaw(std::uint8_t (&out)[N]) {
  if (static_cast<std::size_t>(sliceEnd_ - at_) >= N) {
    std::memcpy(out, at_, N);
    at_ += N;
    position_ += N;
    return;
  }
  if (Length() < N) throw OutOfRangeError("read past the end of the byte string");
  Seek(position_);  // settle on the slice holding the position (skips empty slices)
  auto parts = bytes_.Parts();
  std::size_t offset = position_ - partStart_;
  auto view = parts[part_].View();
  if (view.size() - offset >= N) {
    std::memcpy(out, view.data() + offset, N);
  } else {
    std::size_t written = 0;
    for (std::size_t i = part_; written < N; ++i, offset = 0) {
      auto v = parts[i].View();
      std::size_t n = std::min(N - written, v.size() - offset);
      std::memcpy(out + written, v.data() + offset, n);
      written += n;
    }
  }
  Seek(position_ + N);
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
  auto bytes = bytes_.GetBytes(position_, position_ + l);
  Seek(position_ + l);
  return bytes;
}

ByteString ByteStringReader::ReadByteString(std::size_t l) {
  if (l > Length()) throw OutOfRangeError("read past the end of the byte string");
  auto bytes = bytes_.Slice(position_, position_ + l);
  Seek(position_ + l);
  return bytes;
}

std::span<const std::uint8_t> ByteStringReader::SettledRest() {
  Seek(position_);
  auto parts = bytes_.Parts();
  if (part_ >= parts.size()) return {};
  return parts[part_].View().subspan(position_ - partStart_);
}

void ByteStringReader::SkipAcross(std::size_t l) {
  std::size_t target = l > SIZE_MAX - position_ ? SIZE_MAX : position_ + l;
  Seek(target);
}

void ByteStringReader::Rewind(std::size_t l) {
  Seek(l > position_ ? 0 : position_ - l);
}

void ByteStringReader::Initialize() {
  if (position_ == 0) return;
  bytes_ = bytes_.Drop(position_);
  part_ = 0;
  partStart_ = 0;
  Seek(0);
}

}  // namespace Zuq::Comm::IO
