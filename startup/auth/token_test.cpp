#include "startup/auth/token.h"

#include <gtest/gtest.h>

#include "comm/base64.h"

namespace Auth {
namespace {

using Acquirer = Token::AcquirerType;

const std::string kIv = "AAECAwQFBgcICQoLDA0ODw==";  // bytes 0 to 15

std::string Encoded(const std::string& json) {
  return Zuq::Comm::Base64::Encode(json);
}

TEST(TokenTest, DecodesTheLoginPagesRecord) {
  std::optional<Token> token = Token::FromBase64EncodedJson(
      Encoded(R"({"token":"t1","iv":")" + kIv + R"(","extra":1})"), Acquirer::Browser);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->Text(), "t1");
  EXPECT_EQ(token->IV(),
            (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(token->Acquirer(), Acquirer::Browser);
  EXPECT_TRUE(Token::None().IsNone());
  EXPECT_EQ(Token::None().Acquirer(), Acquirer::None);
}

TEST(TokenTest, MalformedRecordsDoNotDecode) {
  const std::string longest(512, 'a');
  EXPECT_TRUE(Token::FromJson(R"({"token":")" + longest + R"(","iv":")" + kIv + R"("})",
                              Acquirer::WebView));
  for (const std::string& json : {
           std::string(R"({"token":")") + std::string(513, 'a') + R"(","iv":")" + kIv + R"("})",
           std::string(R"({"token":"a\u0001b","iv":")") + kIv + R"("})",
           std::string(R"({"token":"caf\u00e9","iv":")") + kIv + R"("})",
           std::string(R"({"token":"","iv":")") + kIv + R"("})",
           std::string(R"({"token":1,"iv":")") + kIv + R"("})",
           std::string(R"({"iv":")") + kIv + R"("})",
           std::string(R"({"token":"t","iv":"AAEC"})"),  // 3 bytes
           std::string(R"({"token":"t","iv":"not base64"})"),
           std::string(R"({"token":"t"})"),
           std::string(R"(["t"])"),
           std::string(R"({"token":"t","iv":)"),
       }) {
    EXPECT_FALSE(Token::FromJson(json, Acquirer::WebView)) << json;
  }
  EXPECT_FALSE(Token::FromBase64EncodedJson("%%%", Acquirer::WebView));
  EXPECT_FALSE(Token::FromBase64EncodedJson(Encoded("not json"), Acquirer::WebView));
}

TEST(TokenTest, TheFetchUrlEncodesTheTokenAndTakesOnlyHostAndPort) {
  auto make = [](std::string text) {
    return *Token::FromJson(R"({"token":")" + text + R"(","iv":")" + kIv + R"("})",
                            Acquirer::WebView);
  };
  const std::string nonce = "0123abcd-0000-4000-8000-00000000cafe";
  EXPECT_EQ(make("t1").AuthUrl("account.example:8443", nonce),
            "https://account.example:8443/api/fetch/" + nonce + "/t1/1.0");
  EXPECT_EQ(make("a/b?c").AuthUrl("127.0.0.1", nonce),
            "https://127.0.0.1/api/fetch/" + nonce + "/a%2Fb%3Fc/1.0");
  EXPECT_EQ(make("x+y= ~_.-#%").AuthUrl("h", nonce),
            "https://h/api/fetch/" + nonce + "/x%2By%3D%20~_.-%23%25/1.0");
  EXPECT_FALSE(Token::None().AuthUrl("h", nonce));
  for (std::string_view host : {"", "h/x", "h?q", "user@h", "https://h", "h:", "h:0", "h:65536",
                                "h:12a", "{account_api_host}", "[::1", "-h", "h#"}) {
    EXPECT_FALSE(IsHostAndPort(host)) << host;
  }
  for (std::string_view host : {"h", "127.0.0.1:443", "[::1]:8443", "[::1]", "a-b.example"}) {
    EXPECT_TRUE(IsHostAndPort(host)) << host;
  }
}

}  // namespace
}  // namespace Auth
