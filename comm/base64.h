#pragma once

// Base64 of RFC 4648 (the standard alphabet, with "=" padding), by OpenSSL's EVP coder. The
// decoder is strict: outside input that is not exactly Base64 text gives none, never a guess.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zuq::Comm::Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);
std::string Encode(std::string_view bytes);

// The bytes of `text`: a multiple of 4 characters of the alphabet, with at most two "=" and only
// at the end; none otherwise (whitespace and line breaks included).
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace Zuq::Comm::Base64
