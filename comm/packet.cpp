#include "comm/packet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <typeinfo>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "comm/byte_string_reader.h"
#include "comm/vlong.h"

namespace Zuq::Comm::IO {

namespace {

// The sum of the bytes as signed 8-bit values, modulo 2^16. Flipping the top bit of a byte
// turns its signed value b into the unsigned b + 128, so the signed sum is the unsigned sum of
// the flipped bytes less 128 per byte; SSE2's psadbw adds sixteen unsigned bytes at a time.
#if defined(__SSE2__)
std::uint16_t SignedSum(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  // Four accumulators of two 64-bit lanes each, so that consecutive additions do not wait on
  // each other; no lane can overflow (at most 8 x 255 per step).
  __m128i a = zero, b = zero, c = zero, d = zero;
  std::size_t i = 0;
  const auto load = [&](std::size_t at) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), flip);
  };
  for (; n - i >= 64; i += 64) {
    a = _mm_add_epi64(a, _mm_sad_epu8(load(i), zero));
    b = _mm_add_epi64(b, _mm_sad_epu8(load(i + 16), zero));
    c = _mm_add_epi64(c, _mm_sad_epu8(load(i + 32), zero));
    d = _mm_add_epi64(d, _mm_sad_epu8(load(i + 48), zero));
  }
  for (; n - i >= 16; i += 16) a = _mm_add_epi64(a, _mm_sad_epu8(load(i), zero));
  a = _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d));
  std::uint64_t sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(a)) +
                      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a))) -
                      128u * i;
  for (; i < n; ++i) sum += static_cast<std::uint64_t>(static_cast<std::int8_t>(p[i]));
  return static_cast<std::uint16_t>(sum);
}
#else
// Without SSE2: the unsigned sum less 256 per byte of 0x80 or more, eight bytes at a time.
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
#endif

std::uint16_t SignedSum(const ByteString& bytes) {
  std::uint16_t sum = 0;
  for (const auto& part : bytes.Parts())
    sum = static_cast<std::uint16_t>(sum + SignedSum(part.View()));
  return sum;
}

// The sum of the content bytes [begin, end), walking the slices in place.
std::uint16_t SignedSum(const ByteString& bytes, std::size_t begin, std::size_t end) {
  std::uint16_t sum = 0;
  std::size_t start = 0;
  for (const auto& part : bytes.Parts()) {
    const auto view = part.View();
    const std::size_t from = std::max(begin, start), to = std::min(end, start + view.size());
    if (from < to)
      sum = static_cast<std::uint16_t>(sum + SignedSum(view.subspan(from - start, to - from)));
    start += view.size();
    if (start >= end) break;
  }
  return sum;
}

// The identity is the one cipher whose output is its input, so that a frame's checksum can be
// derived from what is already known of its body.
bool IsIdentity(const PacketCipher& cipher) {
  return typeid(cipher) == typeid(DummyPacketCipher);
}

std::int16_t Complement(std::uint16_t sum) {
  return static_cast<std::int16_t>(~sum);
}

// |v| without overflow, INT64_MIN included.
std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
}

constexpr std::size_t MaxBodySlices = 2;

}  // namespace

Packet::Packet(ByteString body, bool encrypted)
    : bytes_(std::move(body)), encrypted_(encrypted), crc_(CalcCrc(bytes_)) {}

std::int16_t Packet::CalcCrc(const ByteString& bytes) {
  return Complement(SignedSum(bytes));
}

std::int16_t Packet::CalcCrc(std::span<const std::uint8_t> bytes) {
  return Complement(SignedSum(bytes));
}

ByteString Packet::ToByteString() const {
  if (!wire_.IsEmpty()) return wire_;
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
  if (!IsIdentity(cipher)) return Packet(cipher.Encrypt(ToByteString()), true);
  // The outer body is this frame as it is: its checksum follows from this packet's (the body's
  // sum is the complement of crc_) and the frame's length field and checksum bytes, with no
  // second pass over the body. The whole wire form is written into one buffer.
  const auto length = static_cast<std::int64_t>(bytes_.Length());
  std::array<std::uint8_t, VLong::MaxBytes> innerHead{}, outerHead{};
  const std::size_t innerHeadSize = VLong::Encode(length, innerHead);
  const auto crc = static_cast<std::uint16_t>(crc_);
  const std::array<std::uint8_t, 2> crcBytes{static_cast<std::uint8_t>(crc & 0xFF),
                                             static_cast<std::uint8_t>(crc >> 8)};
  const std::size_t innerSize = innerHeadSize + bytes_.Length() + 2;
  const std::size_t outerHeadSize = VLong::Encode(-static_cast<std::int64_t>(innerSize), outerHead);
  const auto innerSum = static_cast<std::uint16_t>(
      SignedSum(std::span<const std::uint8_t>(innerHead.data(), innerHeadSize)) +
      static_cast<std::uint16_t>(~crc) + SignedSum(crcBytes));
  const auto outerCrc = static_cast<std::uint16_t>(Complement(innerSum));

  ByteString frame = ByteString::Written(outerHeadSize + innerSize + 2, [&](auto wire) {
    std::uint8_t* at = wire.data();
    const auto put = [&at](std::span<const std::uint8_t> bytes) {
      if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
      at += bytes.size();
    };
    put(std::span<const std::uint8_t>(outerHead.data(), outerHeadSize));
    put(std::span<const std::uint8_t>(innerHead.data(), innerHeadSize));
    for (const auto& part : bytes_.Parts()) put(part.View());
    put(crcBytes);
    *at++ = static_cast<std::uint8_t>(outerCrc & 0xFF);
    *at = static_cast<std::uint8_t>(outerCrc >> 8);
  });
  Packet outer(frame.Slice(outerHeadSize, outerHeadSize + innerSize), true,
               static_cast<std::int16_t>(outerCrc));
  outer.wire_ = std::move(frame);
  return outer;
}

Option<Packet> Packet::Decode(const PacketCipher& cipher) const {
  if (!encrypted_) return Option<Packet>(*this);
  ByteStringReader reader(cipher.Decrypt(bytes_));
  auto length = VLong::TryRead(reader);
  if (!length) return None;
  std::uint64_t n = Magnitude(*length);
  std::size_t remaining = reader.Length();
  if (remaining < 2 || n > remaining - 2) return None;  // "Packet corrupted"
  const std::size_t headSize = reader.Position();
  ByteString body = reader.ReadByteString(static_cast<std::size_t>(n));
  std::int16_t crc = reader.ReadShortLE();
  std::int16_t computed;
  if (IsIdentity(cipher)) {
    // The outer checksum already summed these bytes: the inner body's sum is the outer sum less
    // the length field, the checksum bytes and whatever follows them.
    const auto outerSum = static_cast<std::uint16_t>(~static_cast<std::uint16_t>(crc_));
    const auto around = static_cast<std::uint16_t>(SignedSum(bytes_, 0, headSize) +
                                                   SignedSum(bytes_, headSize + n, Length()));
    computed = Complement(static_cast<std::uint16_t>(outerSum - around));
  } else {
    computed = CalcCrc(body);
  }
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
  ByteStringReader reader(std::move(previousBytes_));
  std::vector<Packet> packets;
  for (;;) {
    if (state_ == 1) {
      std::size_t remaining = reader.Length();
      if (remaining < 2 || length_ > remaining - 2) break;
      ByteString body = reader.ReadByteString(length_);
      // A frame that trickled in over many pieces is gathered into one chunk (at most 5000
      // bytes), so that what reads it later does not walk a long slice list.
      if (body.Parts().size() > MaxBodySlices) {
        body = ByteString::Written(body.Length(), [&body](std::span<std::uint8_t> out) {
          for (const auto& part : body.Parts()) {
            const auto view = part.View();
            std::memcpy(out.data(), view.data(), view.size());
            out = out.subspan(view.size());
          }
        });
      }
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
  previousBytes_ = reader.Bytes().Drop(reader.Position());
  if (packets.empty()) return None;
  return Option<std::vector<Packet>>(std::move(packets));
}

}  // namespace Zuq::Comm::IO
