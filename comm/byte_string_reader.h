#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comm/byte_string.h"

namespace Zuq::Comm::IO {

// A read cursor over a ByteString. Every read fetches all its bytes before it moves: a read
// that runs past the end throws OutOfRangeError and leaves the position where it was.
// Multi-byte values are read straight out of the current slice when they lie inside it.
class ByteStringReader {
 public:
  explicit ByteStringReader(ByteString bytes);

  // Bytes after the position (0 when the position is at or past the end).
  std::size_t Length() const {
    return position_ < bytes_.Length() ? bytes_.Length() - position_ : 0;
  }
  std::size_t Position() const { return position_; }
  // The byte string read (all of it, including what was already read).
  const ByteString& Bytes() const { return bytes_; }

  std::uint8_t ReadByte() {
    if (auto b = TryReadByte()) return *b;
    throw OutOfRangeError("read past the end of the byte string");
  }
  // The next byte, or none at the end (the position then stays put).
  std::optional<std::uint8_t> TryReadByte() {
    if (at_ == sliceEnd_) {
      Seek(position_);  // on to the next slice, if there is one
      if (at_ == sliceEnd_) return std::nullopt;
    }
    ++position_;
    return *at_++;
  }
  std::int16_t ReadShortLE();
  std::int16_t ReadShortBE();
  std::int32_t ReadIntLE();
  std::int32_t ReadIntBE();
  std::int64_t ReadLongLE();
  std::int64_t ReadLongBE();
  float ReadFloatLE();
  float ReadFloatBE();
  double ReadDoubleLE();
  double ReadDoubleBE();

  // A copy of the next l bytes. The count is checked against the bytes remaining before
  // anything is allocated, so a count taken from the wire cannot size an allocation.
  std::vector<std::uint8_t> ReadBytes(std::size_t l);
  // The next l bytes as a rope sharing the chunks (checked as ReadBytes).
  ByteString ReadByteString(std::size_t l);

  // The unread bytes of the slice holding the position, for decoders that scan ahead before
  // they commit (move on with Skip). Empty at the end; may be shorter than Length().
  std::span<const std::uint8_t> ContiguousRest() {
    if (at_ != sliceEnd_) return {at_, static_cast<std::size_t>(sliceEnd_ - at_)};
    return SettledRest();
  }

  // Move forward l bytes, unchecked: the position may pass the end (Length() is then 0 and
  // every read fails).
  void Skip(std::size_t l) {
    if (l < static_cast<std::size_t>(sliceEnd_ - at_)) {
      position_ += l;  // still inside the current slice
      at_ += l;
      return;
    }
    SkipAcross(l);
  }
  // Move forward l bytes inside the current slice, for a decoder that read them out of
  // ContiguousRest: l must not exceed its size.
  void Advance(std::size_t l) {
    at_ += l;
    position_ += l;
  }
  // Move back l bytes, not below 0.
  void Rewind(std::size_t l);
  // Forget what was read: the byte string becomes the unread rest, the position 0.
  void Initialize();

 private:
  template <std::size_t N>
  void ReadRaw(std::uint8_t (&out)[N]);
  template <class S, bool LittleEndian>
  S ReadFixed();
  void Seek(std::size_t position);
  std::span<const std::uint8_t> SettledRest();
  void SkipAcross(std::size_t l);

  ByteString bytes_;
  std::size_t position_ = 0;
  // The slice holding position_ and the content index where that slice starts; kept in step
  // with position_ so that reads do not walk the slice list.
  std::size_t part_ = 0;
  std::size_t partStart_ = 0;
  // The bytes of that slice from the position to its end (equal when none are left there), so
  // that reads inside one slice touch nothing else. Chunks are shared and never move, so the
  // pointers stay good in a copy of the reader.
  const std::uint8_t* at_ = nullptr;
  const std::uint8_t* sliceEnd_ = nullptr;
};

}  // namespace Zuq::Comm::IO
