#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"

namespace Zuq::Comm::IO {

// Encoders of fixed-width values; each returns a new one-slice ByteString, written by the one
// writer of wire bytes (ByteWriter, comm/byte_writer.h), which also writes several values into
// one slice.
struct ByteStringHelper {
  static ByteString ByteToByteString(std::uint8_t b);

  // Little-endian: low byte first.
  struct LE {
    static ByteString ShortToByteString(std::int16_t v);
    static ByteString IntToByteString(std::int32_t v);
    static ByteString LongToByteString(std::int64_t v);
    static ByteString FloatToByteString(float v);
    static ByteString DoubleToByteString(double v);
  };

  // Big-endian: high byte first.
  struct BE {
    static ByteString ShortToByteString(std::int16_t v);
    static ByteString IntToByteString(std::int32_t v);
    static ByteString LongToByteString(std::int64_t v);
    static ByteString FloatToByteString(float v);
    static ByteString DoubleToByteString(double v);
  };
};

// Raw IEEE 754 conversions; arrays are little-endian.
struct FloatConverter {
  static std::array<std::uint8_t, 4> FloatToByteArray(float v);
  static std::array<std::uint8_t, 8> DoubleToByteArray(double v);
  // Read the first 4 or 8 bytes; throws OutOfRangeError when the array is shorter.
  static float ByteArrayToFloat(std::span<const std::uint8_t> bytes);
  static double ByteArrayToDouble(std::span<const std::uint8_t> bytes);
  static std::int32_t FloatToInt(float v);
  static float IntToFloat(std::int32_t v);
  static std::int64_t DoubleToLong(double v);
  static double LongToDouble(std::int64_t v);
};

// The low-bit masks for 0 to 8 bits: 0, 1, 3, 7, ..., 255.
class BitMask {
 protected:
  // Throws GeneralError "Invalid bit size" outside 0..8. (The class's own name for it.)
  // NOLINTNEXTLINE(readability-identifier-naming)
  static std::int32_t _BitMask(std::int32_t bits);
};

// Reads bit fields, most significant bit first, from the bytes of a reader.
class ByteStringBitsReader : public BitMask {
 public:
  explicit ByteStringBitsReader(ByteStringReader& reader) : reader_(reader) {}
  // The next `bits` bits as a non-negative value (0 for bits <= 0); throws OutOfRangeError
  // when the bytes run out.
  std::int64_t ReadBits(std::int32_t bits);

 private:
  ByteStringReader& reader_;
  std::int32_t bitLeft_ = 0;
  std::int32_t lastByte_ = 0;
};

// Writes bit fields, most significant bit first.
class ByteStringBitsWriter : public BitMask {
 public:
  // Append the low `bits` bits of v (nothing for bits <= 0). writeBits and write keep the
  // writer's own lower-case names.
  // NOLINTNEXTLINE(readability-identifier-naming)
  void writeBits(std::int64_t v, std::int32_t bits);
  // Flush a partial byte (its unused low bits zero) and return the bytes written so far.
  ByteString ToByteString();
  // Make a writer, run `action` on it and return its ToByteString().
  // NOLINTNEXTLINE(readability-identifier-naming)
  static ByteString write(const std::function<void(ByteStringBitsWriter&)>& action);

 private:
  std::int32_t bitLeft_ = 8;
  std::int32_t lastByte_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Zuq::Comm::IO
