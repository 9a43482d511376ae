#include "comm/oauth_signer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>

#include "comm/base64.h"
#include "comm/errors.h"
#include "comm/guid.h"
#include "comm/http_client.h"
#include "comm/sequence.h"

namespace Zuq::Comm {

namespace {

using Parameter = Pair<std::string, std::string>;

std::int64_t SystemMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string RandomGuidHex() {
  return Guid::NewGuid().ToHex();
}

std::string HmacSha1Base64(std::string_view key, std::string_view text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &macLength)) {
    throw GeneralError("HMAC-SHA1 failed");
  }
  return Base64::Encode(std::span<const std::uint8_t>(mac, macLength));
}

// A parameter the header can carry between quotes.
void CheckCarriable(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '"') {
      throw GeneralError("A signed parameter holds a control character or a quote");
    }
  }
}

void AddParameter(std::vector<Parameter>& parameters, std::string name, std::string value) {
  CheckCarriable(name);
  CheckCarriable(value);
  for (const auto& p : parameters) {
    if (p.First == name) throw GeneralError("Parameter name given twice: " + name);
  }
  parameters.emplace_back(std::move(name), std::move(value));
}

// A GET request's query pieces that split into exactly a name and a value, as they stand.
void AddQueryParameters(const HttpRequest& request, std::vector<Parameter>& parameters) {
  if (request.Method != "GET") return;
  const auto question = request.Path.find('?');
  if (question == std::string::npos) return;
  std::string_view query = std::string_view(request.Path).substr(question + 1);
  while (true) {
    const auto amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    const auto equals = piece.find('=');
    if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
      AddParameter(parameters, std::string(piece.substr(0, equals)),
                   std::string(piece.substr(equals + 1)));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace

std::string OAuthSigner::EscapeUriString(std::string_view text) {
  // Unreserved and reserved characters of a URI stay.
  return HttpRequest::PercentEscape(text, "-._~:/?#[]@!$&'()*+,;=");
}

std::string OAuthSigner::Url(const HttpRequest& request) {
  const HttpClient& client = *request.Client;
  std::string url = client.IsHTTPS ? "https://" : "http://";
  url += client.Host;
  if (client.Port != (client.IsHTTPS ? 443 : 80)) {
    url += ':';
    url += std::to_string(client.Port);
  }
  url += request.Path;
  return EscapeUriString(url);
}

std::string OAuthSigner::Authorization(const HttpRequest& request) const {
  std::vector<Parameter> parameters;
  AddQueryParameters(request, parameters);
  AddParameter(parameters, "oauth_signature_method", "HMAC-SHA");
  AddParameter(parameters, "oauth_timestamp",
               std::to_string(Clock ? Clock() : SystemMilliseconds()));
  AddParameter(parameters, "oauth_token", AccessToken);
  AddParameter(parameters, "oauth_nonce", Nonce ? Nonce() : RandomGuidHex());
  AddParameter(parameters, "oauth_version", "1.0");

  std::vector<const Parameter*> sorted;
  for (const auto& p : parameters) sorted.push_back(&p);
  std::sort(sorted.begin(), sorted.end(),
            [](const Parameter* a, const Parameter* b) { return a->First < b->First; });
  std::vector<std::string> pairs;
  for (const Parameter* p : sorted) pairs.push_back(p->First + "=" + p->Second);
  const std::string base = request.Method + "&" + EscapeUriString(Url(request)) + "&" +
                           EscapeUriString(ExtensionMethods::MkString(pairs, "&"));

  parameters.emplace_back("oauth_signature",
                          HmacSha1Base64(ConsumerSecret + "&" + AccessToken, base));
  std::vector<std::string> entries;
  for (const auto& p : parameters) entries.push_back(p.First + "=\"" + p.Second + "\"");
  return "OAuth " + ExtensionMethods::MkString(entries, ",");
}

void OAuthSigner::sign(HttpRequest& request) const {
  request.SetHeader("Authorize", Authorization(request));
}

}  // namespace Zuq::Comm
