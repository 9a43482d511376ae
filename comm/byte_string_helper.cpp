#include "comm/byte_string_helper.h"

#include <bit>
#include <type_traits>
#include <utility>

#include "comm/byte_writer.h"

namespace Zuq::Comm::IO {

namespace {

// One value alone, through the one writer.
template <ByteOrder O, class T>
ByteString Alone(T v) {
  ByteWriter w(sizeof(T));
  if constexpr (std::is_same_v<T, std::int16_t>) {
    w.Short<O>(v);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    w.Int<O>(v);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    w.Long<O>(v);
  } else if constexpr (std::is_same_v<T, float>) {
    w.Float<O>(v);
  } else {
    static_assert(std::is_same_v<T, double>);
    w.Double<O>(v);
  }
  return std::move(w).Take();
}

constexpr ByteOrder kLittle = ByteOrder::Little;
constexpr ByteOrder kBig = ByteOrder::Big;

}  // namespace

ByteString ByteStringHelper::ByteToByteString(std::uint8_t b) {
  return ByteString(b);
}

ByteString ByteStringHelper::LE::ShortToByteString(std::int16_t v) {
  return Alone<kLittle>(v);
}
ByteString ByteStringHelper::LE::IntToByteString(std::int32_t v) {
  return Alone<kLittle>(v);
}
ByteString ByteStringHelper::LE::LongToByteString(std::int64_t v) {
  return Alone<kLittle>(v);
}
ByteString ByteStringHelper::LE::FloatToByteString(float v) {
  return Alone<kLittle>(v);
}
ByteString ByteStringHelper::LE::DoubleToByteString(double v) {
  return Alone<kLittle>(v);
}

ByteString ByteStringHelper::BE::ShortToByteString(std::int16_t v) {
  return Alone<kBig>(v);
}
ByteString ByteStringHelper::BE::IntToByteString(std::int32_t v) {
  return Alone<kBig>(v);
}
ByteString ByteStringHelper::BE::LongToByteString(std::int64_t v) {
  return Alone<kBig>(v);
}
ByteString ByteStringHelper::BE::FloatToByteString(float v) {
  return Alone<kBig>(v);
}
ByteString ByteStringHelper::BE::DoubleToByteString(double v) {
  return Alone<kBig>(v);
}

std::array<std::uint8_t, 4> FloatConverter::FloatToByteArray(float v) {
  std::array<std::uint8_t, 4> out{};
  auto bits = std::bit_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return out;
}

std::array<std::uint8_t, 8> FloatConverter::DoubleToByteArray(double v) {
  std::array<std::uint8_t, 8> out{};
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return out;
}

float FloatConverter::ByteArrayToFloat(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) throw OutOfRangeError("fewer than 4 bytes for a float");
  std::uint32_t bits = 0;
  for (std::size_t i = 4; i-- > 0;) bits = (bits << 8) | bytes[i];
  return std::bit_cast<float>(bits);
}

double FloatConverter::ByteArrayToDouble(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) throw OutOfRangeError("fewer than 8 bytes for a double");
  std::uint64_t bits = 0;
  for (std::size_t i = 8; i-- > 0;) bits = (bits << 8) | bytes[i];
  return std::bit_cast<double>(bits);
}

std::int32_t FloatConverter::FloatToInt(float v) {
  return std::bit_cast<std::int32_t>(v);
}
float FloatConverter::IntToFloat(std::int32_t v) {
  return std::bit_cast<float>(v);
}
std::int64_t FloatConverter::DoubleToLong(double v) {
  return std::bit_cast<std::int64_t>(v);
}
double FloatConverter::LongToDouble(std::int64_t v) {
  return std::bit_cast<double>(v);
}

std::int32_t BitMask::_BitMask(std::int32_t bits) {
  if (bits < 0 || bits > 8) throw GeneralError("Invalid bit size");
  return (1 << bits) - 1;
}

std::int64_t ByteStringBitsReader::ReadBits(std::int32_t bits) {
  std::int64_t result = 0;
  while (bits > 0) {
    if (bitLeft_ == 0) {
      lastByte_ = reader_.ReadByte();
      bitLeft_ = 8;
    }
    if (bits < bitLeft_) {
      std::int64_t taken = (lastByte_ >> (bitLeft_ - bits)) & _BitMask(bits);
      bitLeft_ -= bits;
      return static_cast<std::int64_t>(static_cast<std::uint64_t>(result) << bits) | taken;
    }
    result = static_cast<std::int64_t>(static_cast<std::uint64_t>(result) << bitLeft_) |
             (lastByte_ & _BitMask(bitLeft_));
    bits -= bitLeft_;
    bitLeft_ = 0;
  }
  return result;
}

void ByteStringBitsWriter::writeBits(std::int64_t v, std::int32_t bits) {
  if (bits <= 0) return;
  auto u = static_cast<std::uint64_t>(v);
  while (bits >= bitLeft_) {
    std::uint64_t high = bits - bitLeft_ < 64 ? u >> (bits - bitLeft_) : 0;
    bytes_.push_back(static_cast<std::uint8_t>(
        (lastByte_ << bitLeft_) + static_cast<std::int32_t>(high & _BitMask(bitLeft_))));
    bits -= bitLeft_;
    bitLeft_ = 8;
    lastByte_ = 0;
  }
  if (bits > 0) {
    lastByte_ = (lastByte_ << bits) + static_cast<std::int32_t>(u & _BitMask(bits));
    bitLeft_ -= bits;
  }
}

ByteString ByteStringBitsWriter::ToByteString() {
  if (bitLeft_ < 8) {
    bytes_.push_back(static_cast<std::uint8_t>(lastByte_ << bitLeft_));
    bitLeft_ = 8;
    lastByte_ = 0;
  }
  return ByteString::CopyOf(bytes_);
}

ByteString ByteStringBitsWriter::write(const std::function<void(ByteStringBitsWriter&)>& action) {
  ByteStringBitsWriter writer;
  action(writer);
  return writer.ToByteString();
}

}  // namespace Zuq::Comm::IO
