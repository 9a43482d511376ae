#include "comm/base64.h"

#include <gtest/gtest.h>

namespace Zuq::Comm {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// RFC 4648, section 10.
TEST(Base64Test, TheStandardVectorsBothWays) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(Base64::Encode(plain), encoded);
    EXPECT_EQ(Base64::Decode(encoded), Bytes(plain)) << encoded;
  }
  EXPECT_EQ(Base64::Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64Test, AnythingButExactBase64IsNone) {
  for (std::string_view bad :
       {"Zg=", "Zg", "Z===", "Zg=a", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Zm9v====", "=Zm9"}) {
    EXPECT_FALSE(Base64::Decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace Zuq::Comm
