#pragma once

// `OAuthSigner` adds a signature header to an HTTP request before it is sent. The scheme
// borrows OAuth 1.0's parameter names but is its own, and a server that checks it expects
// exactly this: the header "Authorize"; the method name "HMAC-SHA" (the MAC is HMAC-SHA1); a
// timestamp in milliseconds; the key ConsumerSecret&AccessToken; parameter names sorted in
// byte order and values unencoded; the URL escaped twice in the base text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "comm/http_request.h"

namespace Zuq::Comm {

class OAuthSigner {
 public:
  std::string ConsumerKey;  // takes no part in the signature
  std::string ConsumerSecret;
  std::string AccessToken;
  // Milliseconds since 1970-01-01 00:00 UTC; the system clock unless replaced.
  std::function<std::int64_t()> Clock;
  // A fresh nonce, 32 lower-case hexadecimal digits; a random (version 4) GUID unless replaced.
  std::function<std::string()> Nonce;

  // Sets the header "Authorize" of `request`, replacing an earlier one. Throws GeneralError when
  // a parameter name occurs twice (a query parameter may not use one of the signer's names) or
  // when a name or value holds a control character or a quote, which the header cannot carry.
  // (`sign` keeps the signer's own lower-case name.)
  // NOLINTNEXTLINE(readability-identifier-naming)
  void sign(HttpRequest& request) const;
  // The value of that header: "OAuth " and every parameter as name="value", joined by ",".
  std::string Authorization(const HttpRequest& request) const;

  // The request's absolute URL ("https://host/path?query", with ":port" unless the port is the
  // scheme's default), escaped once.
  static std::string Url(const HttpRequest& request);
  // `text` with every byte that is neither unreserved nor reserved in a URI written as %XX
  // (upper-case hex); "%" itself is escaped, so escaping twice escapes the first escapes.
  static std::string EscapeUriString(std::string_view text);
};

}  // namespace Zuq::Comm
