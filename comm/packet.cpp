#include "comm/packet.h"

#include <array>
#include <cstring>

#include "comm/byte_string_reader.h"
#include "comm/vlong.h"

namespace Zuq::Comm::IO {

namespace {

// The sum of the bytes as signed 8-bit values, modulo 2^16. A signed byte is its unsigned
// value less 256 when its top bit is set, so the sum is the unsigned sum less 256 per byte
// of 0x80 or more; both are taken eight bytes at a time.
std::uint16_t SignedSum(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t LowBytes = 0x00FF00FF00FF00FFull;
  constexpr std::uint64_t LowBits = 0x0101010101010101ull;
  std::uint64_t sum = 0;
  std::size_t i = 0;
  while (bytes.size() - i >= 8) {
    // Four 16-bit lanes of byte values, each gaining at most 2 x 255 per word, and eight
    // byte lanes of top bits, each gaining at most 1: fold them before either can carry.
    std::uint64_t values = 0, tops = 0;
    for (std::size_t words = 0; words < 128 && bytes.size() - i >= 8; ++words, i += 8) {
      std::uint64_t x;
      std::memcpy(&x, bytes.data() + i, 8);
      values += (x & LowBytes) + ((x >> 8) & LowBytes);
      tops += (x >> 7) & LowBits;
    }
    for (int lane = 0; lane < 4; ++lane) sum += (values >> (16 * lane)) & 0xFFFF;
    for (int lane = 0; lane < 8; ++lane) sum -= 256u * ((tops >> (8 * lane)) & 0xFF);
  }
  for (; i < bytes.size(); ++i)
    sum += static_cast<std::uint64_t>(static_cast<std::int8_t>(bytes[i]));
  return static_cast<std::uint16_t>(sum);
}

std::int16_t Complement(std::uint16_t sum) {
  return static_cast<std::int16_t>(~sum);
}

// |v| without overflow, INT64_MIN included.
std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
}

constexpr std::size_t MaxBodySlices = 4;

}  // namespace

Packet::Packet(ByteString body, bool encrypted)
    : bytes_(std::move(body)), encrypted_(encrypted), crc_(CalcCrc(bytes_)) {}

std::int16_t Packet::CalcCrc(const ByteString& bytes) {
  std::uint16_t sum = 0;
  for (const auto& part : bytes.Parts())
    sum = static_cast<std::uint16_t>(sum + SignedSum(part.View()));
  return Complement(sum);
}

std::int16_t Packet::CalcCrc(std::span<const std::uint8_t> bytes) {
  return Complement(SignedSum(bytes));
}

ByteString Packet::ToByteString() const {
  auto length = static_cast<std::int64_t>(bytes_.Length());
  // The length field and the checksum share one small chunk; the body is not copied.
  std::array<std::uint8_t, VLong::MaxBytes + 2> ends{};
  std::size_t n =
      VLong::Encode(encrypted_ ? -length : length,
                    std::span<std::uint8_t, VLong::MaxBytes>(ends.data(), VLong::MaxBytes));
  auto crc = static_cast<std::uint16_t>(crc_);
  ends[n] = static_cast<std::uint8_t>(crc & 0xFF);
  ends[n + 1] = static_cast<std::uint8_t>(crc >> 8);
  ByteString chunk = ByteString::CopyOf(std::span<const std::uint8_t>(ends.data(), n + 2));
  return chunk.Slice(0, n) + bytes_ + chunk.Slice(n, n + 2);
}

Packet Packet::Encode(const PacketCipher& cipher) const {
  if (encrypted_) return *this;
  return Packet(cipher.Encrypt(ToByteString()), true);
}

Option<Packet> Packet::Decode(const PacketCipher& cipher) const {
  if (!encrypted_) return Option<Packet>(*this);
  ByteStringReader reader(cipher.Decrypt(bytes_));
  auto length = VLong::TryRead(reader);
  if (!length) return None;
  std::uint64_t n = Magnitude(*length);
  std::size_t remaining = reader.Length();
  if (remaining < 2 || n > remaining - 2) return None;  // "Packet corrupted"
  ByteString body = reader.ReadByteString(static_cast<std::size_t>(n));
  std::int16_t crc = reader.ReadShortLE();
  std::int16_t computed = CalcCrc(body);
  if (crc != computed) return None;  // "Invalid CRC"
  return Option<Packet>(Packet(std::move(body), *length < 0, computed));
}

void PacketReader::Fail(std::string message, std::vector<Packet> completed) {
  failure_ = Option<std::string>(message);
  previousBytes_ = ByteString();
  throw PacketStreamError(message, std::move(completed));
}

Option<std::vector<Packet>> PacketReader::Pickup(const ByteString& received) {
  if (failure_) throw PacketStreamError(*failure_, {});
  previousBytes_.Add(received);
  // A long frame may arrive in many small pieces: wait without rereading what is held.
  if (state_ == 1 && previousBytes_.Length() < length_ + 2) return None;
  ByteStringReader reader(previousBytes_);
  std::vector<Packet> packets;
  for (;;) {
    if (state_ == 1) {
      std::size_t remaining = reader.Length();
      if (remaining < 2 || length_ > remaining - 2) break;
      ByteString body = reader.ReadByteString(length_);
      // A frame that trickled in over many pieces is gathered into one chunk (at most 5000
      // bytes), so that what reads it later does not walk a long slice list.
      if (body.Parts().size() > MaxBodySlices) body = ByteString(body.ToArray());
      std::int16_t crc = reader.ReadShortLE();
      state_ = 0;
      std::int16_t computed = Packet::CalcCrc(body);
      if (crc != computed) {
        Fail("Packet CRC unmatched " + std::to_string(crc) + " <=> " + std::to_string(computed),
             std::move(packets));
      }
      packets.push_back(Packet(std::move(body), encrypted_, computed));
    } else {
      auto length = VLong::TryRead(reader);
      if (!length) break;  // the field is incomplete: keep all of it for the next call
      std::uint64_t n = Magnitude(*length);
      if (n > static_cast<std::uint64_t>(Packet::MAX_PACKET_SIZE)) {
        Fail("Invalid Packet Length:Too Long => " + std::to_string(n), std::move(packets));
      }
      encrypted_ = *length < 0;
      length_ = static_cast<std::size_t>(n);
      state_ = 1;
    }
  }
  previousBytes_ = previousBytes_.Drop(reader.Position());
  if (packets.empty()) return None;
  return Option<std::vector<Packet>>(std::move(packets));
}

}  // namespace Zuq::Comm::IO
