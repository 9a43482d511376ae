/*
 * Holds the steps between a request's bytes and its answer, with no socket work and no state kept
 * between calls. ParseHead cuts the path out of the head, and that path can go to FetchToken or to
 * ContentFile. For a fetch, AccountRecord builds the JSON and FetchAnswer encrypts and wraps it;
 * Answer then puts the HTTP head before whatever body results. Input that doesn't fit comes back
 * as an empty optional or HeadState::Bad, and the caller chooses the status.
 */
#include "devserver/web.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "devserver/server.h"

namespace Zuq::DevServer::web {

namespace {

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Checks length, hyphen places and lower-case digits only; the version and variant digits may hold
// any value.
bool IsUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !IsLowerHex(text[i])) return false;
  }
  return true;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two digits after the percent sign: "%41" becomes "A", while "%4" at the end
    // or "%zz" voids the whole text. A plus sign stays a plus sign.
    if (i + 2 >= text.size() || Hex(text[i + 1]) < 0 || Hex(text[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
    i += 2;
  }
  return out;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// Returns Incomplete until the blank line arrives, so the caller can call again with more bytes.
// `head` is filled along the way and may be half written on Bad; use it only on Ready.
HeadState ParseHead(std::string_view in, RequestHead& head) {
  std::size_t end = in.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // Without this limit a client that never ends its head would be waited for without end.
    return in.size() > kMaxHeadBytes ? HeadState::Bad : HeadState::Incomplete;
  }
  if (end > kMaxHeadBytes) return HeadState::Bad;
  std::string_view line = in.substr(0, in.find("\r\n"));
  // The first and last spaces bound the target: "GET /a?b=1 HTTP/1.1" gives target "/a?b=1" and
  // path "/a". With a single space both searches meet, and the line is Bad.
  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return HeadState::Bad;
  if (!line.substr(sp2 + 1).starts_with("HTTP/1.")) return HeadState::Bad;
  head.method = std::string(line.substr(0, sp1));
  head.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  if (!head.target.starts_with('/')) return HeadState::Bad;
  head.path = head.target.substr(0, head.target.find('?'));
  return HeadState::Ready;
}

std::string Answer(int status, std::string_view body, std::string_view contentType) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  out += "Content-Type: " + std::string(contentType) + "\r\n";
  // Counted in bytes, so a body with UTF-8 or binary content is still measured correctly.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

std::optional<std::string> FetchToken(std::string_view path) {
  constexpr std::string_view kPrefix = "/api/fetch/";
  constexpr std::string_view kSuffix = "/1.0";
  if (!path.starts_with(kPrefix) || !path.ends_with(kSuffix)) return std::nullopt;
  std::string_view middle = path.substr(kPrefix.size());
  middle.remove_suffix(kSuffix.size());
  // The least that fits is 38 characters: 36 of uuid, a slash and one of token.
  if (middle.size() < 38 || !IsUuid(middle.substr(0, 36)) || middle[36] != '/') {
    return std::nullopt;
  }
  std::string_view token = middle.substr(37);
  // Slashes are looked for before decoding, so a token may carry one as "%2F" but can't add a path
  // segment.
  if (token.empty() || token.find('/') != std::string_view::npos) return std::nullopt;
  return PercentDecode(token);
}

std::optional<std::string> AccountRecord(const Account& account) {
  auto text = [](const Token& bytes) -> std::optional<std::string> {
    std::string out;
    for (std::uint8_t b : bytes) {
      // A lone byte from 0x80 up would not be valid UTF-8 in the JSON, so the account gets no
      // record.
      if (b >= 0x80) return std::nullopt;
      out += static_cast<char>(b);
    }
    return out;
  };
  std::optional<std::string> guid = text(account.guid);
  std::optional<std::string> key = text(account.key);
  if (!guid || !key) return std::nullopt;
  return "{\"GUID\":" + JsonString(*guid) + ",\"Key\":" + JsonString(*key) +
         ",\"PlayerName\":" + JsonString(account.display_name) +
         ",\"IsGuest\":\"false\",\"AgeClassification\":\"3\",\"ConsentDetails\":[]"
         ",\"Avatar\":{\"species\":1,\"sex\":0},\"Type\":\"0\",\"Server\":{\"lang\":\"ja\"}"
         ",\"LinkContents\":[],\"Items\":[],\"KavuToken\":" +
         JsonString("kavu-" + std::to_string(account.uid)) + "}";
}

std::optional<std::string> FetchAnswer(ByteView key, const std::array<std::uint8_t, 16>& iv,
                                       std::string_view record) {
  // OpenSSL reads 32 bytes through the bare key pointer and can't check the length itself.
  if (key.size() != 32) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  // CBC padding adds 1 to 16 bytes, so one extra block is always enough: a 20-byte record becomes
  // 32 bytes, with 16 from the update and 16 from the final call.
  Bytes cipher(record.size() + 16);
  int written = 0;
  int last = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_EncryptUpdate(context.get(), cipher.data(), &written,
                        reinterpret_cast<const unsigned char*>(record.data()),
                        static_cast<int>(record.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &last) != 1) {
    return std::nullopt;
  }
  cipher.resize(static_cast<std::size_t>(written + last));
  // The Base64 alphabet has no quote or backslash, so the text needs no JSON escaping.
  return "{\"param\":\"" + Base64(cipher) + "\"}";
}

std::optional<std::string> ContentFile(const std::string& folder, std::string_view path) {
  if (folder.empty() || !path.starts_with('/')) return std::nullopt;
  std::string_view rest = path.substr(1);
  // Each segment is checked before the disk is touched. "/a//b" and "/" fail on an empty segment,
  // "/../x" on its dots, and an escape such as "%2e" on its percent sign, as nothing is decoded
  // here.
  while (true) {
    std::size_t slash = rest.find('/');
    if (!IsPlainName(rest.substr(0, slash))) return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::error_code error;
  // The error_code overload reports a missing file as false instead of throwing; a folder is
  // refused too.
  if (!std::filesystem::is_regular_file(folder + std::string(path), error)) return std::nullopt;
  std::ifstream in(folder + std::string(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Base64(ByteView bytes) {
  // Four characters for every three bytes begun: 5 bytes give 8. EVP_EncodeBlock also writes a
  // closing NUL, which lands on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  if (!bytes.empty()) {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                    static_cast<int>(bytes.size()));
  }
  return text;
}

std::optional<Bytes> FromBase64(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  // Empty text is refused, so Base64 of no bytes does not convert back.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  Bytes bytes(text.size() / 4 * 3);
  int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" reports 3, and taking off 2 leaves the
  // single byte "A".
  std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

}  // namespace Zuq::DevServer::web
