#include "comm/packet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <tuple>
#include <typeinfo>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "comm/byte_string_reader.h"
#include "comm/vlong.h"

namespace Zuq::Comm::IO {

namespace {

// The sum of the bytes as signed 8-bit values, modulo 2^16. With `out`, each byte is also
// copied there on the way, so that gathering bytes and summing them is one pass over them.
//
// Flipping the top bit of a byte turns its signed value b into the unsigned b + 128, so the
// signed sum is the unsigned sum of the flipped bytes less 128 per byte; psadbw adds sixteen
// unsigned bytes at a time (thirty-two with AVX2, which is used when the processor has it).
#if defined(__SSE2__)
template <bool kCopy>
std::uint16_t SumSse2(const std::uint8_t* p, std::size_t n, std::uint8_t* out) {
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  // Four accumulators of two 64-bit lanes each, so that consecutive additions do not wait on
  // each other; no lane can overflow (at most 8 x 255 per step).
  __m128i a = zero, b = zero, c = zero, d = zero;
  std::size_t i = 0;
  const auto sad = [&](std::size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    if constexpr (kCopy) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), x);
    return _mm_sad_epu8(_mm_xor_si128(x, flip), zero);
  };
  for (; n - i >= 64; i += 64) {
    a = _mm_add_epi64(a, sad(i));
    b = _mm_add_epi64(b, sad(i + 16));
    c = _mm_add_epi64(c, sad(i + 32));
    d = _mm_add_epi64(d, sad(i + 48));
  }
  for (; n - i >= 16; i += 16) a = _mm_add_epi64(a, sad(i));
  a = _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d));
  std::uint64_t sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(a)) +
                      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a))) -
                      128u * i;
  for (; i < n; ++i) {
    if constexpr (kCopy) out[i] = p[i];
    sum += static_cast<std::uint64_t>(static_cast<std::int8_t>(p[i]));
  }
  return static_cast<std::uint16_t>(sum);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZUQ_SUM_AVX2 1
template <bool kCopy>
__attribute__((target("avx2"))) std::uint16_t SumAvx2(const std::uint8_t* p, std::size_t n,
                                                      std::uint8_t* out) {
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i zero = _mm256_setzero_si256();
  __m256i a = zero, b = zero, c = zero, d = zero;
  std::size_t i = 0;
  const auto sad = [&](std::size_t at) __attribute__((target("avx2"))) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    if constexpr (kCopy) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), x);
    return _mm256_sad_epu8(_mm256_xor_si256(x, flip), zero);
  };
  for (; n - i >= 128; i += 128) {
    a = _mm256_add_epi64(a, sad(i));
    b = _mm256_add_epi64(b, sad(i + 32));
    c = _mm256_add_epi64(c, sad(i + 64));
    d = _mm256_add_epi64(d, sad(i + 96));
  }
  for (; n - i >= 64; i += 64) {
    a = _mm256_add_epi64(a, sad(i));
    b = _mm256_add_epi64(b, sad(i + 32));
  }
  if (n - i >= 32) {
    a = _mm256_add_epi64(a, sad(i));
    i += 32;
  }
  if (i < n) {
    // The last bytes (fewer than 32) as the last 32 of all, those already summed masked off:
    // a zeroed flipped byte adds nothing, and is not counted in the 128 per byte below. The
    // store writes the overlapped bytes again with the values they already hold.
    static constexpr auto kTailMask = [] {
      std::array<std::uint8_t, 64> mask{};
      for (std::size_t k = 32; k < mask.size(); ++k) mask[k] = 0xFF;
      return mask;
    }();
    const std::size_t at = n - 32;
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    if constexpr (kCopy) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), x);
    const __m256i keep =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask.data() + (n - i)));
    b = _mm256_add_epi64(b,
                         _mm256_sad_epu8(_mm256_and_si256(_mm256_xor_si256(x, flip), keep), zero));
    i = n;
  }
  a = _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(c, d));
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
  const std::uint64_t sum =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half))) - 128u * n;
  return static_cast<std::uint16_t>(sum);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

template <bool kCopy>
std::uint16_t Sum(const std::uint8_t* p, std::size_t n, std::uint8_t* out) {
#if defined(ZUQ_SUM_AVX2)
  if (n >= 64 && HasAvx2()) return SumAvx2<kCopy>(p, n, out);
#endif
  return SumSse2<kCopy>(p, n, out);
}

std::uint16_t SignedSum(std::span<const std::uint8_t> bytes) {
  return Sum<false>(bytes.data(), bytes.size(), nullptr);
}

std::uint16_t CopyAndSum(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> out) {
  return Sum<true>(bytes.data(), bytes.size(), out.data());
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

std::uint16_t CopyAndSum(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> out) {
  if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return SignedSum(bytes);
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
  const bool identity = IsIdentity(cipher);
  ByteString decrypted;
  if (!identity) decrypted = cipher.Decrypt(bytes_);
  const ByteString& frame = identity ? bytes_ : decrypted;
  // The length field where it lies when the first slice holds it, else gathered (ten bytes at
  // most); read by pointer, without a reader over the rope.
  std::span<const std::uint8_t> first;
  if (!frame.Parts().empty()) first = frame.Parts().front().View();
  std::array<std::uint8_t, VLong::MaxBytes> gathered{};
  if (first.size() < VLong::MaxBytes && frame.Length() > first.size()) {
    const auto head = frame.GetBytes(0, std::min(frame.Length(), VLong::MaxBytes));
    std::copy(head.begin(), head.end(), gathered.begin());
    first = std::span<const std::uint8_t>(gathered.data(), head.size());
  }
  std::int64_t length = 0;
  const std::size_t headSize = VLong::Decode(first, length);
  if (headSize == 0) return None;
  const std::uint64_t n = Magnitude(length);
  const std::size_t remaining = frame.Length() - headSize;
  if (remaining < 2 || n > remaining - 2) return None;  // "Packet corrupted"
  const std::size_t end = headSize + static_cast<std::size_t>(n);
  const auto crc = static_cast<std::int16_t>(frame[end] | (frame[end + 1] << 8));
  ByteString body = frame.Slice(headSize, end);
  std::int16_t computed;
  if (identity) {
    // The outer checksum already summed these bytes: the inner body's sum is the outer sum less
    // the length field, the checksum bytes and whatever follows them.
    const auto outerSum = static_cast<std::uint16_t>(~static_cast<std::uint16_t>(crc_));
    const auto around = static_cast<std::uint16_t>(SignedSum(bytes_, 0, headSize) +
                                                   SignedSum(bytes_, end, Length()));
    computed = Complement(static_cast<std::uint16_t>(outerSum - around));
  } else {
    computed = CalcCrc(body);
  }
  if (crc != computed) return None;  // "Invalid CRC"
  return Option<Packet>(Packet(std::move(body), length < 0, computed));
}

void PacketReader::Fail(std::string message, std::vector<Packet>& completed,
                        std::size_t firstOfCall) {
  failure_ = Option<std::string>(message);
  body_ = ByteString();
  std::vector<Packet> ofCall(
      std::make_move_iterator(completed.begin() + static_cast<std::ptrdiff_t>(firstOfCall)),
      std::make_move_iterator(completed.end()));
  completed.erase(completed.begin() + static_cast<std::ptrdiff_t>(firstOfCall), completed.end());
  throw PacketStreamError(message, std::move(ofCall));
}

Option<std::vector<Packet>> PacketReader::Pickup(const ByteString& received) {
  std::vector<Packet> packets;
  Pickup(received, packets);
  if (packets.empty()) return None;
  return Option<std::vector<Packet>>(std::move(packets));
}

void PacketReader::Pickup(const ByteString& received, std::vector<Packet>& completed) {
  if (failure_) throw PacketStreamError(*failure_, {});
  const std::size_t firstOfCall = completed.size();
  for (const auto& part : received.Parts()) Read(part, completed, firstOfCall);
}

void PacketReader::Read(const ByteString::PartBytes& part, std::vector<Packet>& completed,
                        std::size_t firstOfCall) {
  static_assert(std::tuple_size_v<decltype(field_)> == VLong::MaxBytes);
  const std::span<const std::uint8_t> bytes = part.View();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    switch (stage_) {
      case Stage::Length: {
        // The field is gathered whole (at most ten bytes), whether or not it is split.
        const std::size_t take = std::min(left, field_.size() - fieldSize_);
        std::memcpy(field_.data() + fieldSize_, bytes.data() + at, take);
        std::int64_t length = 0;
        const std::size_t fieldBytes =
            VLong::Decode(std::span<const std::uint8_t>(field_.data(), fieldSize_ + take), length);
        if (fieldBytes == 0) {  // the field goes on in the next piece
          fieldSize_ += take;
          at += take;
          break;
        }
        at += fieldBytes - fieldSize_;
        fieldSize_ = 0;
        const std::uint64_t n = Magnitude(length);
        if (n > static_cast<std::uint64_t>(Packet::MAX_PACKET_SIZE)) {
          Fail("Invalid Packet Length:Too Long => " + std::to_string(n), completed, firstOfCall);
        }
        encrypted_ = length < 0;
        length_ = static_cast<std::size_t>(n);
        gathered_ = 0;
        sum_ = 0;
        stage_ = Stage::Body;
        break;
      }
      case Stage::Body: {
        if (gathered_ == 0 && left >= length_) {
          // The whole body is in this slice (always so for an empty one): hand over a window.
          body_ = ByteString(ByteString::PartBytes(part, at, length_));
          sum_ = SignedSum(bytes.subspan(at, length_));
          at += length_;
          stage_ = Stage::Checksum;
          break;
        }
        if (gathered_ == 0) arena_.Begin(length_);
        const std::size_t take = std::min(left, length_ - gathered_);
        arena_.Append(take, [&](std::span<std::uint8_t> out) {
          sum_ = static_cast<std::uint16_t>(sum_ + CopyAndSum(bytes.subspan(at, take), out));
        });
        gathered_ += take;
        at += take;
        if (gathered_ == length_) {
          body_ = arena_.Take();
          stage_ = Stage::Checksum;
        }
        break;
      }
      case Stage::Checksum: {
        const std::size_t take = std::min(left, 2 - fieldSize_);
        std::memcpy(field_.data() + fieldSize_, bytes.data() + at, take);
        fieldSize_ += take;
        at += take;
        if (fieldSize_ < 2) break;
        fieldSize_ = 0;
        stage_ = Stage::Length;
        const auto crc = static_cast<std::int16_t>(field_[0] | (field_[1] << 8));
        const std::int16_t computed = Complement(sum_);
        if (crc != computed) {
          Fail("Packet CRC unmatched " + std::to_string(crc) + " <=> " + std::to_string(computed),
               completed, firstOfCall);
        }
        completed.push_back(Packet(std::move(body_), encrypted_, computed));
        break;
      }
    }
  }
}

}  // namespace Zuq::Comm::IO
