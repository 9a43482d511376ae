/*
 * Checks the UTF-8 and UTF-16 conversions by comparing exact bytes. Invalid input is paired with
 * its expected mended form, cuts are tried at limits on either side of a surrogate pair, and one
 * text is taken to UTF-16LE and back. The tests share nothing but the expected bytes of U+FFFD.
 */
#include "comm/text.h"

#include <gtest/gtest.h>

#include "comm/errors.h"

namespace Zuq::Comm::ExtensionMethods {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Text, MendsInvalidUtf8OneReplacementPerMaximalSubpart) {
  struct Case {
    std::string in, out;
  };
  // The first byte narrows the range of the second: after F4 it ends at 8F, so F4 90 80 80 gives
  // up at 90 with only F4 consumed, and the three stray continuation bytes add one U+FFFD each,
  // four in all.
  for (const auto& c : std::vector<Case>{
           {"plain", "plain"},
           {"\xC3\xA9", "\xC3\xA9"},
           {"a\x80z", "a" + kReplacement + "z"},
           {"\xC0\xAF", kReplacement + kReplacement},  // overlong
           {"\xE3\x81", kReplacement},                 // cut short: one subpart
           {"\xE3\x81z", kReplacement + "z"},
           {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},  // a surrogate
           {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
           {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
           {"\xFF\xFE", kReplacement + kReplacement},
       }) {
    EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(GetStringUTF8(Bytes(c.in.begin(), c.in.end())), c.out);
  }
}

TEST(Text, CountsAndCutsUtf16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf16Length("\xE3\x81\x82"), 1u);
  EXPECT_EQ(Utf16Length(emoji + "a"), 3u);
  EXPECT_EQ(CutUtf16(emoji + "a", 3), emoji + "a");
  EXPECT_EQ(CutUtf16(emoji + "a", 2), emoji);
  EXPECT_EQ(CutUtf16(emoji + "a", 1), kReplacement);
  EXPECT_EQ(CutUtf16("abc", 0), "");
  // A whole-character cut leaves out the pair that does not fit, never half of it.
  EXPECT_EQ(CutUtf16WholeCharacters("a" + emoji + "b", 2), "a");
  EXPECT_EQ(CutUtf16WholeCharacters("a" + emoji + "b", 3), "a" + emoji);
  EXPECT_EQ(CutUtf16WholeCharacters("\xE3\x81\x82" + emoji, 1), "\xE3\x81\x82");
  EXPECT_EQ(CutUtf16WholeCharacters("abc", 5), "abc");
}

TEST(Text, WritesAndReadsUtf16LittleEndian) {
  const std::string text = "A\xE3\x81\x82\xF0\x9F\x98\x80";
  // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200, give
  // DE00, each stored low byte first.
  Bytes utf16 = {0x41, 0x00, 0x42, 0x30, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_EQ(GetBytes(text), utf16);
  EXPECT_EQ(GetString(utf16), text);
  // A lone surrogate is not text.
  EXPECT_EQ(GetString(Bytes{0x3D, 0xD8, 0x41, 0x00}), kReplacement + "A");
  EXPECT_EQ(GetString(Bytes{0x00, 0xDE}), kReplacement);
  EXPECT_THROW(GetString(Bytes{0x41, 0x00, 0x42}), GeneralError);
}

}  // namespace
}  // namespace Zuq::Comm::ExtensionMethods
