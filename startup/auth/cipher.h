#pragma once

// AES-256 in CBC mode with PKCS #7 padding, by OpenSSL's EVP interface: how the account service
// wraps the user's record.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Auth::Cipher {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kIvSize = 16;

// The plaintext of `data`; none when the key or iv has the wrong size, the data is not whole
// blocks or the padding is not PKCS #7 (a wrong key usually shows as the last).
std::optional<std::vector<std::uint8_t>> DecryptAes256Cbc(std::span<const std::uint8_t> key,
                                                          std::span<const std::uint8_t> iv,
                                                          std::span<const std::uint8_t> data);

}  // namespace Auth::Cipher
