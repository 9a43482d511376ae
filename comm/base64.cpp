/*
 * Converts between raw bytes and padded standard Base64 through OpenSSL's block functions, while
 * the code here sizes the buffers and refuses malformed text.
 */
#include "comm/base64.h"

#include <openssl/evp.h>

namespace Zuq::Comm::Base64 {

namespace {

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
  // Four characters per started group of three bytes: 4 bytes give 4 * ((4 + 2) / 3) = 8.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return text;
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                  static_cast<int>(bytes.size()));
  return text;
}

std::string Encode(std::string_view bytes) {
  return Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  // EVP_DecodeBlock tolerates surrounding whitespace, so the alphabet is checked here. In "A==="
  // two signs count as padding and the third is refused.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!InAlphabet(text[i])) return std::nullopt;
  }
  // Room for the padding too: "QQ==" decodes to 3 bytes, of which 1 is kept.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  if (text.empty()) return bytes;
  int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

}  // namespace Zuq::Comm::Base64
