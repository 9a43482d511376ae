#include "comm/guid.h"

#include <gtest/gtest.h>

#include <regex>

namespace Zuq::Comm {
namespace {

TEST(GuidTest, TextFormsAndThePlatformByteLayout) {
  const std::array<std::uint8_t, 16> platform{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  for (std::string_view text :
       {"00112233-4455-6677-8899-aabbccddeeff", "00112233445566778899AABBCCDDEEFF",
        "{00112233-4455-6677-8899-aabbccddeeff}", "(00112233-4455-6677-8899-AABBCCDDEEFF)"}) {
    std::optional<Guid> guid = Guid::Parse(text);
    ASSERT_TRUE(guid) << text;
    EXPECT_EQ(guid->ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(guid->ToByteArray(), platform);
  }
  for (std::string_view bad :
       {"", "00112233-4455-6677-8899-aabbccddeef", "0011223344556677889",
        "00112233_4455-6677-8899-aabbccddeeff", "0011223-34455-6677-8899-aabbccddeeff",
        "g0112233-4455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeeff)"}) {
    EXPECT_FALSE(Guid::Parse(bad)) << bad;
  }
}

TEST(GuidTest, NewGuidsAreVersionFourAndDistinct) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  Guid a = Guid::NewGuid();
  EXPECT_TRUE(std::regex_match(a.ToString(), form)) << a.ToString();
  EXPECT_NE(a, Guid::NewGuid());
}

}  // namespace
}  // namespace Zuq::Comm
