// The HTTPS role of the development server (Role::Web): the account web service's fetch of a
// user's record, registered documents (the host-settings override, say) and the files of a
// content folder. These are its pure parts; the server's loop carries the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/wire.h"

namespace Zuq::DevServer {

struct Account;

// A token the account service knows: whose it is, the iv its record is encrypted with and,
// when set, the record itself (JSON) in place of the one built from the account.
struct WebToken {
  std::int64_t uid = 0;
  std::string token;
  std::array<std::uint8_t, 16> iv{};
  std::optional<std::string> record;
};

namespace web {

struct RequestHead {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // without the query
};

enum class HeadState : std::uint8_t { Incomplete, Bad, Ready };
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// The head of one HTTP/1.1 request at the start of `in`.
HeadState ParseHead(std::string_view in, RequestHead& head);

// A whole answer that closes its connection.
std::string Answer(int status, std::string_view body, std::string_view contentType);

// The percent-decoded token of "/api/fetch/{uuid}/{token}/1.0" (uuid lower-case 8-4-4-4-12);
// none for another path.
std::optional<std::string> FetchToken(std::string_view path);

// The record of an account: GUID and key as the 16 characters of their bytes, which must then
// be ASCII (none otherwise), the display name, and ordinary values for the rest.
std::optional<std::string> AccountRecord(const Account& account);

// {"param": Base64(AES-256-CBC(key, iv, record))}; none when the key is not 32 bytes.
std::optional<std::string> FetchAnswer(ByteView key, const std::array<std::uint8_t, 16>& iv,
                                       std::string_view record);

// The file at `path` below `folder`, when every segment of the path is a plain file name
// ([A-Za-z0-9._-], not "." or ".."); none otherwise.
std::optional<std::string> ContentFile(const std::string& folder, std::string_view path);

std::string JsonString(std::string_view text);
std::string Base64(ByteView bytes);
std::optional<Bytes> FromBase64(std::string_view text);

}  // namespace web
}  // namespace Zuq::DevServer
