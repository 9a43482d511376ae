#include "startup/auth/token.h"

#include <nlohmann/json.hpp>

#include "comm/base64.h"

namespace Auth {

namespace {

bool IsPrintableAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool IsHostNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

}  // namespace

const Token& Token::None() {
  static const Token none;
  return none;
}

std::optional<Token> Token::FromBase64EncodedJson(std::string_view text,
                                                  AcquirerType acquirerType) {
  std::optional<std::vector<std::uint8_t>> bytes = Zuq::Comm::Base64::Decode(text);
  if (!bytes) return std::nullopt;
  return FromJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                  acquirerType);
}

std::optional<Token> Token::FromJson(std::string_view json, AcquirerType acquirerType) {
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  auto text = parsed.find("token");
  auto iv = parsed.find("iv");
  if (text == parsed.end() || !text->is_string() || iv == parsed.end() || !iv->is_string()) {
    return std::nullopt;
  }
  const auto& token = text->get_ref<const std::string&>();
  if (token.empty() || token.size() > kMaxLength || !IsPrintableAscii(token)) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> ivBytes =
      Zuq::Comm::Base64::Decode(iv->get_ref<const std::string&>());
  if (!ivBytes || ivBytes->size() != kIvSize) return std::nullopt;
  Token out;
  out.token_ = token;
  out.iv_ = std::move(*ivBytes);
  out.acquirerType_ = acquirerType;
  return out;
}

std::optional<std::string> Token::AuthUrl(std::string_view hostDomain,
                                          std::string_view nonce) const {
  if (IsNone() || !IsHostAndPort(hostDomain)) return std::nullopt;
  std::string url = "https://";
  url.append(hostDomain).append("/api/fetch/").append(nonce).append("/");
  url.append(PercentEncode(token_)).append("/").append(Version);
  return url;
}

bool IsHostAndPort(std::string_view text) {
  std::string_view host = text;
  std::string_view port;
  if (text.starts_with('[')) {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : text.substr(1, close - 1)) {
      bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!hex && c != ':' && c != '.') return false;
    }
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
    host = {};
  } else if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (!text.starts_with('[')) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') {
      return false;
    }
    for (char c : host) {
      if (!IsHostNameChar(c)) return false;
    }
  }
  if (!port.empty()) {
    if (port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
  }
  return true;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace Auth
