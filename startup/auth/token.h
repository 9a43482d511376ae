#pragma once

// The account token the login page hands over: Base64 text of a small JSON record
// {"token": text, "iv": Base64 of 16 bytes}, and the fetch URL of the account record it opens.
//
// The token text is a bearer credential: it is never logged, and it reaches the URL only
// percent-encoded, so whatever a page or a link puts in it cannot change which path or query
// the account service receives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Auth {

class Token {
 public:
  enum class AcquirerType : std::int32_t { None = 0, WebView = 1, Browser = 2 };

  // The last path segment of the fetch URL.
  static constexpr std::string_view Version = "1.0";
  static constexpr std::size_t kMaxLength = 512;
  static constexpr std::size_t kIvSize = 16;

  // No text, no iv, acquirer None.
  Token() = default;
  static const Token& None();

  // Base64 -> UTF-8 JSON -> FromJson; none for anything malformed.
  static std::optional<Token> FromBase64EncodedJson(std::string_view text,
                                                    AcquirerType acquirerType);
  // An object with "token" (1 to 512 printable ASCII characters) and "iv" (Base64 of 16
  // bytes); other members are ignored. None otherwise.
  static std::optional<Token> FromJson(std::string_view json, AcquirerType acquirerType);

  // "https://" + host + "/api/fetch/" + nonce + "/" + token + "/1.0", the token percent-encoded
  // (every byte but RFC 3986's unreserved ones). None when `hostDomain` is not host[:port] or
  // the token has no text.
  std::optional<std::string> AuthUrl(std::string_view hostDomain, std::string_view nonce) const;

  const std::string& Text() const { return token_; }
  const std::vector<std::uint8_t>& IV() const { return iv_; }
  AcquirerType Acquirer() const { return acquirerType_; }
  bool IsNone() const { return token_.empty(); }

 private:
  std::string token_;
  std::vector<std::uint8_t> iv_;
  AcquirerType acquirerType_ = AcquirerType::None;
};

// A host name, an IPv4 address or a bracketed IPv6 address, optionally ":" and a port of 1 to
// 65535; nothing else (no scheme, user, path, query or placeholder).
bool IsHostAndPort(std::string_view text);

// Every byte but A-Z a-z 0-9 "-._~" as upper-case %XX.
std::string PercentEncode(std::string_view text);

}  // namespace Auth
