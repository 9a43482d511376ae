/*
 * Decrypts a whole buffer in one call and gives a result only if the size checks, the set-up and
 * the padding check all pass.
 */
#include "startup/auth/cipher.h"

#include <openssl/evp.h>

#include <memory>

namespace Auth::Cipher {

std::optional<std::vector<std::uint8_t>> DecryptAes256Cbc(std::span<const std::uint8_t> key,
                                                          std::span<const std::uint8_t> iv,
                                                          std::span<const std::uint8_t> data) {
  if (key.size() != kKeySize || iv.size() != kIvSize) return std::nullopt;
  // PKCS #7 adds at least one byte, so real ciphertext is never empty.
  if (data.empty() || data.size() % kIvSize != 0) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> plain(data.size() + kIvSize);
  int written = 0;
  int last = 0;
  if (EVP_DecryptUpdate(context.get(), plain.data(), &written, data.data(),
                        static_cast<int>(data.size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) != 1) {
    return std::nullopt;
  }
  // The last block is held back until its padding is checked: 20 bytes of text in 32 of ciphertext
  // come out as 16 and then 4.
  plain.resize(static_cast<std::size_t>(written + last));
  return plain;
}

}  // namespace Auth::Cipher
