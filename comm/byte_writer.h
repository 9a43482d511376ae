#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "comm/byte_string.h"
#include "comm/endian.h"

namespace Zuq::Comm::IO {

enum class ByteOrder { Little, Big };

// The one way to write wire bytes: fixed-width values in either byte order, VLong counts and
// raw bytes appended to one growing buffer, which becomes a one-slice ByteString at the end (one
// allocation, instead of a small rope per field). The static encoders of ByteStringHelper and
// every message codec write through it.
class ByteWriter {
 public:
  ByteWriter() { bytes_.reserve(64); }
  explicit ByteWriter(std::size_t capacity) { bytes_.reserve(capacity); }

  void Byte(std::uint8_t v) { bytes_.push_back(v); }
  template <ByteOrder O = ByteOrder::Little>
  void Short(std::int16_t v) {
    Store<O>(static_cast<std::uint16_t>(v));
  }
  template <ByteOrder O = ByteOrder::Little>
  void Int(std::int32_t v) {
    Store<O>(static_cast<std::uint32_t>(v));
  }
  template <ByteOrder O = ByteOrder::Little>
  void Long(std::int64_t v) {
    Store<O>(static_cast<std::uint64_t>(v));
  }
  template <ByteOrder O = ByteOrder::Little>
  void Float(float v) {
    Store<O>(std::bit_cast<std::uint32_t>(v));
  }
  template <ByteOrder O = ByteOrder::Little>
  void Double(double v) {
    Store<O>(std::bit_cast<std::uint64_t>(v));
  }
  // A VLong, the form of every count and length.
  void Count(std::int64_t v);
  void Append(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Append(const ByteString& bytes);

  std::size_t Size() const { return bytes_.size(); }
  ByteString Take() && { return ByteString(std::move(bytes_)); }

 private:
  template <ByteOrder O, class U>
  void Store(U v) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof(U));
    Detail::StoreBytes<U, O == ByteOrder::Little>(v, bytes_.data() + at);
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace Zuq::Comm::IO
