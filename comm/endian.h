#pragma once

// Fixed-width integers to and from bytes in a given byte order: one copy of the bytes (no
// reinterpretation of a wire buffer, so alignment never matters) and, when the host order
// differs, one byte swap. Compilers turn each into a single load or store.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Zuq::Comm::IO::Detail {

template <class U>
constexpr U ByteSwap(U v) {
  static_assert(std::is_unsigned_v<U>);
  if constexpr (sizeof(U) == 1) {
    return v;
  } else if constexpr (sizeof(U) == 2) {
    return __builtin_bswap16(v);
  } else if constexpr (sizeof(U) == 4) {
    return __builtin_bswap32(v);
  } else {
    static_assert(sizeof(U) == 8);
    return __builtin_bswap64(v);
  }
}

template <class U, bool LittleEndian>
U LoadBytes(const std::uint8_t* bytes) {
  U v;
  std::memcpy(&v, bytes, sizeof v);
  if constexpr ((std::endian::native == std::endian::little) != LittleEndian) v = ByteSwap(v);
  return v;
}

template <class U, bool LittleEndian>
void StoreBytes(U v, std::uint8_t* bytes) {
  if constexpr ((std::endian::native == std::endian::little) != LittleEndian) v = ByteSwap(v);
  std::memcpy(bytes, &v, sizeof v);
}

}  // namespace Zuq::Comm::IO::Detail
