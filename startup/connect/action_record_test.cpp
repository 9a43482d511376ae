/*
 * Pins the exact remark texts, the cutting rules and the range of area ids. Where escaping
 * matters, the remark is also parsed back, which shows that the values survive and the object
 * keeps its shape.
 */
#include "startup/connect/action_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "comm/text.h"

namespace ConnectionRecords {
namespace {

using Zuq::Comm::ExtensionMethods::Utf16Length;

// Whole strings are compared because a parser would accept other blanks too. The -1 case shows
// that a world remark, unlike an area action id, has no range check.
TEST(ActionRecordTest, RemarksOfOrdinaryValuesHaveTheirExactTexts) {
  struct Case {
    std::string built;
    std::string expected;
  };
  for (const Case& c : {
           Case{LoginRemark(), ""},
           Case{TapSignageRemark("board-1", "https://example.org/a"),
                R"({"id": "board-1", "url": "https://example.org/a"})"},
           Case{ChangeServerRemark("JP"), R"({"lang": "ja", "region": "JP"})"},
           Case{ChangeServerRemark("US"), R"({"lang": "en", "region": "US"})"},
           Case{ChangeWorldRemark(12), R"({"areaId": 12})"},
           Case{ChangeWorldRemark(-1), R"({"areaId": -1})"},
           Case{EnterAreaRemark(3), R"({"subAreaId": 3})"},
       }) {
    EXPECT_EQ(c.built, c.expected);
  }
}

TEST(ActionRecordTest, ValuesAreEscapedSoTheRemarkStaysOneObject) {
  const std::string remark = TapSignageRemark("a\"b\\c", "x\ny");
  EXPECT_EQ(remark, R"({"id": "a\"b\\c", "url": "x\ny"})");
  // Parsing back shows that the quote inside the id neither ended the string early nor added a
  // member.
  const auto parsed = nlohmann::json::parse(remark);
  EXPECT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed["id"], "a\"b\\c");
  EXPECT_EQ(ChangeServerRemark("U\"S"), R"({"lang": "en", "region": "U\"S"})");
}

TEST(ActionRecordTest, SignageIdKeepsItsFirstAndTheLinkItsLastUnits) {
  const std::string id(40, 'i');
  std::string url = "https://example.org/";
  // The link has 20 + 380 + 3 = 403 units, so its last 256 are 253 times "u" followed by "END".
  url += std::string(380, 'u') + "END";
  const auto parsed = nlohmann::json::parse(TapSignageRemark(id + "tail", url));
  EXPECT_EQ(parsed["id"], std::string(32, 'i'));
  const std::string keptUrl = parsed["url"];
  EXPECT_EQ(keptUrl.size(), 256u);
  EXPECT_EQ(keptUrl.substr(253), "END");
}

// The value is cut before it is escaped: quotes in a 400-character link never leave a dangling
// escape, and the whole remark still fits the record.
TEST(ActionRecordTest, ALongLinkFullOfQuotesGivesValidJsonWithinTheRecord) {
  std::string url;
  for (int i = 0; i < 200; ++i) url += "a\"";
  const std::string remark = TapSignageRemark("id", url);
  const auto parsed = nlohmann::json::parse(remark);
  // The 400 characters are ASCII, so bytes and units agree and the kept part starts at index 144.
  EXPECT_EQ(parsed["url"], url.substr(url.size() - 256));

  // Nothing in this link needs escaping, so the remark has 256 units of link and 23 around them,
  // 279 in all.
  const std::string plain = TapSignageRemark("id", "https://example.org/" + std::string(380, 'p'));
  EXPECT_TRUE(nlohmann::json::accept(plain));
  EXPECT_LE(Utf16Length(plain), kRemarkLimit);
}

TEST(ActionRecordTest, CutsNeverSplitACharacterOutsideTheBasicPlane) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  const std::string id = std::string(31, 'a') + smile;
  // The 31 letters leave one unit free and the smile needs two, so it is dropped whole. A limit of
  // 33 takes it.
  EXPECT_EQ(FirstUnits(id, 32), std::string(31, 'a'));
  EXPECT_EQ(FirstUnits(id, 33), id);
  const std::string url = smile + std::string(255, 'b');
  EXPECT_EQ(LastUnits(url, 256), std::string(255, 'b'));
  EXPECT_EQ(LastUnits(url, 257), url);
  // The limit counts units, not bytes: each of these characters is three bytes but one unit.
  EXPECT_EQ(FirstUnits("\xE3\x81\x82\xE3\x81\x84", 1), "\xE3\x81\x82");  // あい -> あ
  EXPECT_EQ(LastUnits("", 5), "");
}

TEST(ActionRecordTest, InvalidUtf8IsWrittenAsTheReplacementCharacter) {
  // The byte 0xFF cannot occur in valid UTF-8.
  EXPECT_EQ(JsonString("a\xFFz"), "\"a\xEF\xBF\xBDz\"");
}

TEST(ActionRecordTest, AreaRecordIdsCoverAreasZeroToNinetyNine) {
  EXPECT_EQ(EnterAreaActionId(0), ActionId::EnterAreaBase);
  EXPECT_EQ(EnterAreaActionId(1), ActionId::EnterMainEntrance);
  EXPECT_EQ(EnterAreaActionId(11), ActionId::EnterArenaBTicket);
  EXPECT_EQ(static_cast<int>(EnterAreaActionId(99)), 199);
  // Unchecked, 100 would give 200, past EnterAreaMax, and -1 would give 99, below EnterAreaBase.
  EXPECT_THROW(EnterAreaActionId(100), std::out_of_range);
  EXPECT_THROW(EnterAreaActionId(-1), std::out_of_range);
}

}  // namespace
}  // namespace ConnectionRecords
