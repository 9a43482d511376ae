#include "comm/http_request.h"

#include <gtest/gtest.h>

#include <string>

#include "comm/errors.h"
#include "comm/http_client.h"
#include "comm/oauth_signer.h"

namespace Zuq::Comm {
namespace {

std::string Text(const IO::ByteString& bytes) {
  const std::vector<std::uint8_t> flat = bytes.ToArray();
  return std::string(flat.begin(), flat.end());
}

TEST(HttpRequestTest, GetSerializesStartLineHeadersAndBlankLine) {
  auto client = HttpClient::Create("127.0.0.1", 8080, false, false);
  HttpRequest request = client->Get("/a?b=1");
  EXPECT_EQ(Text(request.ToByteString()),
            "GET /a?b=1 HTTP/1.1\r\n"
            "User-Agent: Mozilla/5.0 (TessaranRuntime IO)\r\n"
            "Host: 127.0.0.1:8080\r\n"
            "Content-Length: 0\r\n"
            "\r\n");
  // Content-Length is added when the request is written, so it can be written only once.
  EXPECT_THROW(request.ToByteString(), GeneralError);
}

TEST(HttpRequestTest, PostCarriesItsBodyAfterTheHeadersInInsertionOrder) {
  auto client = HttpClient::Create("example.com", 80, false, false);
  HttpRequest request = client->Post("/p");
  request.AddHeader("X-A", "1").SetBody("h\xC3\xA9", false);
  EXPECT_EQ(Text(request.ToByteString()),
            "POST /p HTTP/1.1\r\n"
            "User-Agent: Mozilla/5.0 (TessaranRuntime IO)\r\n"
            "Host: example.com\r\n"
            "X-A: 1\r\n"
            "Content-Type: text/plain; charset=UTF-8\r\n"
            "Content-Length: 3\r\n"
            "\r\n"
            "h\xC3\xA9");

  HttpRequest json = client->Post("/j");
  JObject object;
  object.Add("a", std::make_shared<JInt>(1));
  json.SetBody(object);
  EXPECT_EQ(json.Headers().Get("Content-Type").Get(), "application/json; charset=UTF-8");
  EXPECT_EQ(Text(*json.Body), "{\"a\":1}");
}

TEST(HttpRequestTest, FormBodyEscapesEveryNameAndValue) {
  auto client = HttpClient::Create("example.com", 80, false, false);
  struct Case {
    HttpRequest::FormFields fields;
    const char* body;
  };
  const Case cases[] = {
      {{{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
      // A value cannot add a field or end the body early.
      {{{"x&y", "1=2&z=3"}, {"n", "a b+c%\xE3\x81\x82"}},
       "x%26y=1%3D2%26z%3D3&n=a%20b%2Bc%25%E3%81%82"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    HttpRequest request = client->Post("/f");
    request.SetBody(c.fields);
    EXPECT_EQ(Text(*request.Body), c.body);
    EXPECT_EQ(request.Headers().Get("Content-Type").Get(), "application/x-www-form-urlencoded");
  }
}

TEST(HttpRequestTest, RefusesTextThatCouldSplitTheRequest) {
  auto client = HttpClient::Create("example.com", 80, false, false);
  HttpRequest request = client->Get("/");
  const std::pair<std::string, std::string> badHeaders[] = {
      {"X-A", "1\r\nX-B: 2"}, {"X-A", "1\n"}, {"X-A", std::string("1\0", 2)},
      {"X-A\r\n", "1"},       {"X A", "1"},   {"", "1"},
      {"X:A", "1"},
  };
  for (const auto& [name, value] : badHeaders) {
    EXPECT_THROW(request.AddHeader(name, value), GeneralError) << name;
    EXPECT_THROW(request.SetHeader(name, value), GeneralError) << name;
  }
  for (const char* path : {"/a\r\nX: 1", "/a\n", "/a b", ""}) {
    EXPECT_THROW(client->Get(path), GeneralError) << path;
  }
  // A path changed after the request was made is checked when it is written.
  request.Path = "/x HTTP/1.1\r\nX-Evil: 1\r\n";
  EXPECT_THROW(request.ToByteString(), GeneralError);
}

TEST(HttpRequestTest, HeaderNamesAreOneNameWhateverTheirCase) {
  auto client = HttpClient::Create("example.com", 80, false, false);
  HttpRequest request = client->Get("/");
  request.AddHeader("X-Token", "1");
  EXPECT_THROW(request.AddHeader("x-token", "2"), GeneralError);
  request.SetHeader("X-TOKEN", "3");
  EXPECT_EQ(request.Headers().Get("x-token").Get(), "3");
  EXPECT_EQ(request.Headers().Size(), 3u);
}

TEST(HttpRequestTest, SignerAddsItsHeaderBeforeContentLength) {
  auto client = HttpClient::Https("api.example.com", 443, false);
  OAuthSigner signer;
  signer.ConsumerSecret = "cs";
  signer.AccessToken = "at";
  signer.Clock = [] { return std::int64_t{1700000000000}; };
  signer.Nonce = [] { return std::string("0123456789abcdef0123456789abcdef"); };
  HttpRequest request = client->Post("/x");
  request.PreSerializeDelegate = [&](HttpRequest& r) { signer.sign(r); };
  const std::string text = Text(request.ToByteString());
  EXPECT_NE(text.find("Host: api.example.com:443\r\n"
                      "Authorize: OAuth oauth_signature_method=\"HMAC-SHA\","),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("oauth_signature=\"ZjgjqxNAKEvpwNF/PdRZkGLyOVA=\"\r\n"
                      "Content-Length: 0\r\n\r\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace Zuq::Comm
