#include "comm/packet.h"

#include <array>
#include <bit>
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
  constexpr std::uint64_t TopBits = 0x8080808080808080ull;
  std::uint64_t sum = 0;
  std::size_t i = 0;
  while (bytes.size() - i >= 8) {
    // Four 16-bit lanes, each gaining at most 2 x 255 per word: fold before they can carry.
    std::uint64_t lanes = 0;
    for (std::size_t words = 0; words < 128 && bytes.size() - i >= 8; ++words, i += 8) {
      std::uint64_t x;
      std::memcpy(&x, bytes.data() + i, 8);
      lanes += (x & LowBytes) + ((x >> 8) & LowBytes);
      sum -= 256u * static_cast<std::uint64_t>(std::popcount(x & TopBits));
    }
    for (int lane = 0; lane < 4; ++lane) sum += (lanes >> (16 * lane)) & 0xFFFF;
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

ByteString CrcBytes(std::int16_t crc) {
  auto u = static_cast<std::uint16_t>(crc);
  return ByteString({static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)});
}

}  // namespace

Packet::Packet(ByteString body, bool encrypted)
    : _bytes(std::move(body)), _encrypted(encrypted), _crc(CalcCrc(_bytes)) {}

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
  auto length = static_cast<std::int64_t>(_bytes.Length());
  std::array<std::uint8_t, VLong::MaxBytes> field{};
  std::size_t n = VLong::Encode(_encrypted ? -length : length, field);
  ByteString frame(std::vector<std::uint8_t>(field.begin(), field.begin() + n));
  frame.Add(_bytes);
  frame.Add(CrcBytes(_crc));
  return frame;
}

Packet Packet::Encode(const PacketCipher& cipher) const {
  if (_encrypted) return *this;
  return Packet(cipher.Encrypt(ToByteString()), true);
}

std::optional<Packet> Packet::Decode(const PacketCipher& cipher) const {
  if (!_encrypted) return *this;
  ByteStringReader reader(cipher.Decrypt(_bytes));
  auto length = VLong::TryRead(reader);
  if (!length) return std::nullopt;
  std::uint64_t n = Magnitude(*length);
  std::size_t remaining = reader.Length();
  if (remaining < 2 || n > remaining - 2) return std::nullopt;  // "Packet corrupted"
  ByteString body = reader.ReadByteString(static_cast<std::size_t>(n));
  std::int16_t crc = reader.ReadShortLE();
  std::int16_t computed = CalcCrc(body);
  if (crc != computed) return std::nullopt;  // "Invalid CRC"
  return Packet(std::move(body), *length < 0, computed);
}

void PacketReader::Fail(std::string message, std::vector<Packet> completed) {
  _failure = message;
  _previousBytes = ByteString();
  throw PacketStreamError(message, std::move(completed));
}

std::optional<std::vector<Packet>> PacketReader::Pickup(const ByteString& received) {
  if (_failure) throw PacketStreamError(*_failure, {});
  _previousBytes.Add(received);
  // A long frame may arrive in many small pieces: wait without rereading what is held.
  if (_state == 1 && _previousBytes.Length() < _length + 2) return std::nullopt;
  ByteStringReader reader(_previousBytes);
  std::vector<Packet> packets;
  for (;;) {
    if (_state == 1) {
      std::size_t remaining = reader.Length();
      if (remaining < 2 || _length > remaining - 2) break;
      ByteString body = reader.ReadByteString(_length);
      std::int16_t crc = reader.ReadShortLE();
      _state = 0;
      std::int16_t computed = Packet::CalcCrc(body);
      if (crc != computed) {
        Fail("Packet CRC unmatched " + std::to_string(crc) + " <=> " + std::to_string(computed),
             std::move(packets));
      }
      packets.push_back(Packet(std::move(body), _encrypted, computed));
    } else {
      auto length = VLong::TryRead(reader);
      if (!length) break;  // the field is incomplete: keep all of it for the next call
      std::uint64_t n = Magnitude(*length);
      if (n > static_cast<std::uint64_t>(Packet::MAX_PACKET_SIZE)) {
        Fail("Invalid Packet Length:Too Long => " + std::to_string(n), std::move(packets));
      }
      _encrypted = *length < 0;
      _length = static_cast<std::size_t>(n);
      _state = 1;
    }
  }
  _previousBytes = _previousBytes.Drop(reader.Position());
  if (packets.empty()) return std::nullopt;
  return packets;
}

}  // namespace Zuq::Comm::IO
