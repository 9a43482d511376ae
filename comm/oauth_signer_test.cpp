#include "comm/oauth_signer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "comm/errors.h"
#include "comm/http_client.h"

namespace Zuq::Comm {
namespace {

class OAuthSignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signer_.ConsumerKey = "ck";
    signer_.ConsumerSecret = "cs";
    signer_.AccessToken = "at";
    signer_.Clock = [] { return std::int64_t{1700000000000}; };
    signer_.Nonce = [] { return std::string("0123456789abcdef0123456789abcdef"); };
  }
  OAuthSigner signer_;
  std::shared_ptr<HttpClient> client_ = HttpClient::Https("api.example.com", 443, false);
  HttpRequest request_ = client_->Post("/x");
};

// Cross-checked with: printf '%s' "<base>" | openssl dgst -sha1 -hmac 'cs&at' -binary | base64
TEST_F(OAuthSignerTest, PostCarriesTheSixParametersInOrder) {
  signer_.sign(request_);
  EXPECT_EQ(request_.Headers().Get("Authorize").Get(),
            "OAuth oauth_signature_method=\"HMAC-SHA\",oauth_timestamp=\"1700000000000\","
            "oauth_token=\"at\",oauth_nonce=\"0123456789abcdef0123456789abcdef\","
            "oauth_version=\"1.0\",oauth_signature=\"ZjgjqxNAKEvpwNF/PdRZkGLyOVA=\"");
}

TEST_F(OAuthSignerTest, GetCarriesItsQueryPairsSortedIntoTheBase) {
  request_.Method = "GET";
  request_.Path = "/a?x=1&y&Z=2";
  // Base: GET&https://api.example.com/a?x=1&y&Z=2&Z=2&oauth_nonce=...&oauth_version=1.0&x=1
  // (byte order puts "Z" before "o" before "x").
  EXPECT_EQ(
      signer_.Authorization(request_),
      "OAuth x=\"1\",Z=\"2\",oauth_signature_method=\"HMAC-SHA\",oauth_timestamp=\"1700000000000\","
      "oauth_token=\"at\",oauth_nonce=\"0123456789abcdef0123456789abcdef\","
      "oauth_version=\"1.0\",oauth_signature=\"SzzDiWNht9uyXyLgGPzJ8qzmb1w=\"");
  // Only a GET reads its query.
  request_.Method = "POST";
  EXPECT_THAT(signer_.Authorization(request_),
              ::testing::StartsWith("OAuth oauth_signature_method="));
}

TEST_F(OAuthSignerTest, UrlCarriesOnlyANonDefaultPortAndIsEscaped) {
  struct Case {
    bool https;
    int port;
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {true, 443, "/x", "https://api.example.com/x"},
      {true, 8443, "/x", "https://api.example.com:8443/x"},
      {false, 80, "/x", "http://api.example.com/x"},
      {false, 443, "/x", "http://api.example.com:443/x"},
      {true, 443, "/a b/%7e?q=caf\xC3\xA9&r=[1]",
       "https://api.example.com/a%20b/%257e?q=caf%C3%A9&r=[1]"},
  };
  for (const auto& c : cases) {
    HttpRequest other = HttpClient::Create("api.example.com", c.port, c.https, false)->Post("/");
    other.Path = c.path;
    EXPECT_EQ(OAuthSigner::Url(other), c.url);
  }
  EXPECT_EQ(OAuthSigner::EscapeUriString("%20\"<>\\^`{|} -._~:/?#[]@!$&'()*+,;="),
            "%2520%22%3C%3E%5C%5E%60%7B%7C%7D%20-._~:/?#[]@!$&'()*+,;=");
}

TEST_F(OAuthSignerTest, SigningAgainReplacesTheHeader) {
  std::int64_t now = 1;
  int nonce = 0;
  signer_.Clock = [&] { return now++; };
  signer_.Nonce = [&] { return std::string(32, static_cast<char>('a' + nonce++)); };
  request_.SetHeader("Authorize", "stale");
  signer_.sign(request_);
  const std::string first = request_.Headers().Get("Authorize").Get();
  signer_.sign(request_);
  const std::string second = request_.Headers().Get("Authorize").Get();
  EXPECT_EQ(std::count_if(request_.Headers().begin(), request_.Headers().end(),
                          [](const auto& h) { return h.First == "Authorize"; }),
            1);
  EXPECT_NE(first, second);
  const std::regex signature("oauth_signature=\"([^\"]+)\"");
  std::smatch a, b;
  ASSERT_TRUE(std::regex_search(first, a, signature));
  ASSERT_TRUE(std::regex_search(second, b, signature));
  EXPECT_NE(a[1], b[1]);
  EXPECT_THAT(second, ::testing::HasSubstr("oauth_timestamp=\"2\""));
}

TEST_F(OAuthSignerTest, DefaultNonceIsAFreshGuidAndDefaultClockIsNow) {
  OAuthSigner plain;
  const std::string header = plain.Authorization(request_);
  const std::regex nonce("oauth_nonce=\"([0-9a-f]{32})\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(header, m, nonce));
  EXPECT_EQ(m[1].str()[12], '4');  // version 4
  EXPECT_NE(plain.Authorization(request_), header);
  EXPECT_THAT(header, ::testing::ContainsRegex("oauth_timestamp=\"1[0-9]{12}\""));
}

TEST_F(OAuthSignerTest, RefusesRepeatedNamesAndUncarriableText) {
  request_.Method = "GET";
  for (const char* path : {"/a?oauth_token=x", "/a?k=1&k=2"}) {
    request_.Path = path;
    EXPECT_THROW(signer_.sign(request_), GeneralError) << path;
  }
  request_.Path = "/a?k=a\"b";
  EXPECT_THROW(signer_.sign(request_), GeneralError);
  request_.Path = "/a";
  signer_.AccessToken = "at\r\nX-Injected: 1";
  EXPECT_THROW(signer_.sign(request_), GeneralError);
  EXPECT_TRUE(request_.Headers().Get("Authorize").IsEmpty());
}

}  // namespace
}  // namespace Zuq::Comm
