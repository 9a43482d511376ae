/*
 * Checks the wire forms of VLong, StringN and Token by comparing encoded bytes with literal tables
 * and by decoding the same bytes again. Decoding goes through a ByteStringReader whose Position or
 * Length is then inspected, so the tests pin how many bytes a value consumes as well as what it
 * decodes to. Malformed input is covered by the exception type it raises, and for VLong also by
 * where the reader is left. The tests share only constant data and build their own readers, so
 * they can run in any order.
 */
#include "comm/vlong.h"

#include <gtest/gtest.h>

#include <random>

#include "comm/string_n.h"
#include "comm/text.h"
#include "comm/token.h"

namespace Zuq::Comm::IO {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One value with its shortest wire form; the same row is used in both directions, so `wire` must
// be what the encoder produces and not merely something the decoder accepts.
struct VLongCase {
  std::int64_t value;
  Bytes wire;
};

// The rows sit on the length boundaries: 63 and -64 are the last values in one byte, 8191 the last
// in two. Traced for -5001: the folded magnitude is 5000 = 78 * 64 + 8, so byte 0 is 0x40 | 0x08 =
// 0x48 and byte 1 is 78 | 0x80 = 0xCE.
const std::vector<VLongCase> kVLongCases = {
    {0, {0x80}},
    {1, {0x81}},
    {-1, {0xC0}},
    {10, {0x8A}},
    {-10, {0xC9}},
    {63, {0xBF}},
    {-64, {0xFF}},
    {64, {0x00, 0x81}},
    {-65, {0x40, 0x81}},
    {100, {0x24, 0x81}},
    {127, {0x3F, 0x81}},
    {128, {0x00, 0x82}},
    {300, {0x2C, 0x84}},
    {720, {0x10, 0x8B}},
    {5000, {0x08, 0xCE}},
    {5001, {0x09, 0xCE}},
    {-5001, {0x48, 0xCE}},
    {-13, {0xCC}},
    {8191, {0x3F, 0xFF}},
    {8192, {0x00, 0x00, 0x81}},
    {std::int64_t{1} << 31, {0x00, 0x00, 0x00, 0x00, 0x90}},
    {-(std::int64_t{1} << 31), {0x7F, 0x7F, 0x7F, 0x7F, 0x8F}},
    {INT64_MAX, {0x3F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}},
    {INT64_MIN, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}},
};

TEST(VLong, EncodesAndDecodesTheDocumentedForms) {
  for (const auto& c : kVLongCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(VLong(c.value).ToByteString(), ByteString(c.wire));
    EXPECT_EQ(VLong::EncodedLength(c.value), c.wire.size());
    // The extra 0x55 has bit 7 clear, so a decoder that missed the real stop bit would run on into
    // it and report a wrong position.
    ByteStringReader reader(ByteString(c.wire) + ByteString{0x55});
    EXPECT_EQ(VLong(reader).V(), c.value);
    EXPECT_EQ(reader.Position(), c.wire.size());
    std::int64_t value = 0;
    Bytes followed = c.wire;
    followed.push_back(0x55);
    EXPECT_EQ(VLong::Decode(followed, value), c.wire.size());
    EXPECT_EQ(value, c.value);
  }
}

// Guards against swapping in a protobuf-style varint, which would round-trip perfectly and so pass
// the other round-trip checks.
TEST(VLong, IsNotTheZigzagVarint) {
  // The stop bit marks the last byte and the sign is folded by complement, unlike protobuf.
  EXPECT_NE(VLong(1).ToByteString(), ByteString({0x02}));
  // Zigzag turns 300 into 600 = 4 * 128 + 88, which a varint writes as D8 04; the form here is 2C
  // 84.
  EXPECT_NE(VLong(300).ToByteString(), ByteString({0xD8, 0x04}));
}

TEST(VLong, EveryValueSurvivesARoundTrip) {
  // The fixed seed makes a failing value reproducible from run to run.
  std::mt19937_64 rng(20261226);
  std::vector<std::int64_t> values;
  // Stops at 62 because 1 << 63 does not fit a signed 64-bit value; the two extremes of the range
  // are rows of kVLongCases instead.
  for (int k = 0; k < 63; ++k) {
    std::int64_t p = std::int64_t{1} << k;
    for (std::int64_t v : {p - 1, p, p + 1, -p - 1, -p, -p + 1}) values.push_back(v);
  }
  for (int i = 0; i < 200000; ++i) {
    // Spread the magnitudes so that every encoded length is common.
    values.push_back(static_cast<std::int64_t>(rng()) >> (rng() % 64));
  }
  ByteString all;
  for (std::int64_t v : values) {
    ByteStringReader reader(VLong(v).ToByteString());
    ASSERT_EQ(VLong(reader).V(), v);
    // Nothing may be left over: a value that decodes correctly but too short would corrupt
    // whatever follows it in a stream.
    ASSERT_EQ(reader.Length(), 0u);
    all.Add(VLong(v).ToByteString());
  }
  // Back to back in one chunk, and in one byte per slice: values are then decoded both in
  // place and byte by byte across slice boundaries.
  ByteString flat(all.ToArray());
  ByteString bytewise;
  // Only a prefix is split up, to bound the number of slices. The index stays in range because
  // more than 200000 values of at least one byte each were added.
  for (std::size_t i = 0; i < 20000; ++i) bytewise.Add(std::vector<std::uint8_t>{flat[i]});
  ByteStringReader flatReader(flat);
  for (std::int64_t v : values) ASSERT_EQ(VLong(flatReader).V(), v);
  ByteStringReader byteReader(bytewise);
  // `i` can index `values` directly because bytewise is a prefix of the same concatenation, in the
  // same order.
  for (std::size_t i = 0; byteReader.Length() > 0; ++i) {
    if (auto v = VLong::TryRead(byteReader)) {
      ASSERT_EQ(*v, values[i]);
    } else {
      break;  // the cut fell inside a value
    }
  }
}

// The decoder accepts more than the encoder emits: padded forms with empty trailing groups, and a
// tenth byte with no stop bit.
TEST(VLong, AcceptsNonCanonicalAndTenByteForms) {
  struct Case {
    Bytes wire;
    std::int64_t value;
    // May be smaller than the size of `wire`: the eleven-byte row must stop after ten and leave
    // its last byte unread.
    std::size_t consumed;
  };
  for (const auto& c : std::vector<Case>{
           {{0x00, 0x80}, 0, 2},
           {{0x40, 0x80}, -1, 2},
           // The tenth byte ends the value even without its stop bit.
           {{0x3F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x01, 0x80}, INT64_MAX, 10},
           // Bits of the tenth byte that would land above bit 63 fall away.
           {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFC}, 0, 10},
       }) {
    ByteStringReader reader{ByteString(c.wire)};
    EXPECT_EQ(VLong(reader).V(), c.value);
    EXPECT_EQ(reader.Position(), c.consumed);
  }
}

TEST(VLong, TruncatedInputFails) {
  // The constructor consumes what was there; TryRead gives none and leaves the reader alone.
  ByteStringReader reader(ByteString({0x00, 0x00}));
  EXPECT_THROW(VLong{reader}, OutOfRangeError);
  EXPECT_EQ(reader.Position(), 2u);
  ByteStringReader tryReader{ByteString({0x00, 0x00})};
  EXPECT_EQ(VLong::TryRead(tryReader), std::nullopt);
  EXPECT_EQ(tryReader.Position(), 0u);
  ByteStringReader empty{ByteString{}};
  EXPECT_THROW(VLong{empty}, OutOfRangeError);
  // A sentinel that no decode here could yield, so the final check proves that a failed Decode did
  // not write to its output.
  std::int64_t value = 42;
  EXPECT_EQ(VLong::Decode(Bytes{0x00, 0x00}, value), 0u);
  EXPECT_EQ(VLong::Decode(Bytes{}, value), 0u);
  EXPECT_EQ(value, 42);
}

using String2 = LimitedString<2>;
using String240 = LimitedString<240>;

TEST(StringN, WritesTheTextCutToItsLimitInUtf16Units) {
  struct Case {
    // Unset and empty text share one wire form, the single byte 80, so the difference is lost once
    // encoded.
    std::optional<std::string> text;
    std::int32_t limit;
    // The leading VLong counts UTF-8 bytes while `limit` counts UTF-16 units: "a" plus the emoji
    // is 3 units but 1 + 4 = 5 bytes, hence 0x85.
    Bytes wire;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
  for (const auto& c : std::vector<Case>{
           {"abc", 2, {0x82, 'a', 'b'}},
           {std::nullopt, 2, {0x80}},
           {"", 2, {0x80}},
           {"a" + emoji, 3, {0x85, 'a', 0xF0, 0x9F, 0x98, 0x80}},
           // The cut falls between the surrogates: the lone high half becomes U+FFFD.
           {"a" + emoji, 2, {0x84, 'a', 0xEF, 0xBF, 0xBD}},
           // Invalid UTF-8 is mended, never sent.
           {"a\xFF", 5, {0x84, 'a', 0xEF, 0xBF, 0xBD}},
       }) {
    EXPECT_EQ(StringN::Encode(c.text, c.limit), ByteString(c.wire)) << c.text.value_or("<unset>");
  }
  EXPECT_EQ(String2("abc").ToByteString(), ByteString({0x82, 'a', 'b'}));
}

TEST(StringN, ALimitOf240CountsUnitsNotBytes) {
  std::string text;
  for (int i = 0; i < 240; ++i) text += "\xE3\x81\x82";  // U+3042, 3 UTF-8 bytes
  ByteString wire = String240(text).ToByteString();
  // 240 characters of 3 bytes make 720, and 720 = 11 * 64 + 16 needs the two-byte prefix 10 8B,
  // giving 722 in all.
  ASSERT_EQ(wire.Length(), 722u);
  EXPECT_EQ(wire.GetBytes(0, 2), (Bytes{0x10, 0x8B}));
  ByteStringReader reader(wire);
  EXPECT_EQ(String240(reader).Str(), text);
}

// A bad byte becomes U+FFFD while a valid one after it survives, as the "(" does after the stray
// C3; an encoded surrogate yields one replacement for each of its three bytes.
TEST(StringN, DecodesCutsAndMendsText) {
  struct Case {
    Bytes wire;
    std::int32_t limit;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {{0x83, 'a', 'b', 'c'}, 2, "ab"},
           {{0x80}, 2, ""},
           {{0x83, 'a', 0xC3, 0x28}, 9, "a\xEF\xBF\xBD("},
           {{0x83, 0xED, 0xA0, 0x80}, 9, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
           {{0x84, 0xF0, 0x9F, 0x98, 0x80}, 1, "\xEF\xBF\xBD"},
       }) {
    ByteStringReader reader{ByteString(c.wire)};
    EXPECT_EQ(StringN::Decode(reader, c.limit), c.text);
    // The whole counted text is consumed even when the result is cut to the limit, so the next
    // field starts in the right place.
    EXPECT_EQ(reader.Length(), 0u);
  }
}

TEST(StringN, RefusesBadCountsWithoutAllocating) {
  // C0 is the VLong for -1, a negative count, which raises a different exception from a count that
  // merely exceeds the bytes present.
  ByteStringReader negative(ByteString({0xC0, 'a'}));
  EXPECT_THROW(StringN::Decode(negative, 10), GeneralError);
  // INT64_MAX bytes promised, two present.
  ByteStringReader huge(VLong(INT64_MAX).ToByteString() + ByteString({'a', 'b'}));
  EXPECT_THROW(StringN::Decode(huge, 10), OutOfRangeError);
  ByteStringReader shortText(ByteString({0x83, 'a', 'b'}));
  EXPECT_THROW(StringN::Decode(shortText, 10), OutOfRangeError);
}

TEST(Token, TakesSixteenBytesAsTheyAre) {
  // One byte more than a token takes, so the same reader first shows that exactly 16 are consumed
  // and then fails on the single byte left.
  Bytes raw(17);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 17);
  ByteStringReader reader{ByteString(raw)};
  Token token(reader);
  EXPECT_EQ(token.ToByteString(), ByteString(Bytes(raw.begin(), raw.begin() + 16)));
  EXPECT_EQ(reader.Length(), 1u);
  EXPECT_THROW(Token{reader}, OutOfRangeError);
}

TEST(Token, PrintsAndReadsUpperCaseHex) {
  Bytes raw(16);
  // The sum passes 0xFF at i = 6 (0x102) and the cast keeps 02, which gives the hex text both
  // letters and leading zeros.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(0xF0 + i * 3);
  Token token{ByteString(raw)};
  auto json = token.ToJValue();
  EXPECT_EQ(json->ToJsonString(), R"({"token":"F0F3F6F9FCFF0205080B0E1114171A1D"})");
  EXPECT_EQ(Token::FromJValue(*json), token);

  auto object = [](JValuePtr value) {
    JObject o;
    o.Add("token", std::move(value));
    return o;
  };
  std::string hex = "f0f3f6f9fcff0205080b0e1114171a1d";
  // Lower-case digits are accepted, and an odd 33rd digit is ignored because it does not complete
  // a byte.
  EXPECT_EQ(Token::FromJValue(object(std::make_shared<JString>(hex + "7"))), token);

  struct Case {
    const char* what;
    JObject json;
    // True when the error must be a FormatError: only a bad digit counts as one, while a missing
    // field, wrong type or wrong length must raise a GeneralError that is not a FormatError.
    bool format;
  };
  std::vector<Case> bad;
  bad.push_back({"no field", JObject(), false});
  bad.push_back({"a number", object(std::make_shared<JInt>(5)), false});
  bad.push_back({"null text", object(std::make_shared<JString>()), false});
  bad.push_back({"15 bytes", object(std::make_shared<JString>(hex.substr(2))), false});
  bad.push_back({"17 bytes", object(std::make_shared<JString>(hex + "00")), false});
  bad.push_back({"not hex", object(std::make_shared<JString>("G" + hex.substr(1))), true});
  for (const auto& c : bad) {
    try {
      Token::FromJValue(c.json);
      ADD_FAILURE() << c.what;
    } catch (const FormatError&) {
      EXPECT_TRUE(c.format) << c.what;
    } catch (const GeneralError&) {
      EXPECT_FALSE(c.format) << c.what;
    }
  }
}

TEST(VLongAndStringN, GiveTheirJsonValues) {
  EXPECT_EQ(VLong(-5).ToJValue()->ToJsonString(), "-5");
  EXPECT_EQ(String2("ab").ToJValue()->ToJsonString(), R"("ab")");
  // A default-constructed string is unset and becomes JSON null, although on the wire it could not
  // be told from empty text.
  EXPECT_EQ(String2().ToJValue()->ToJsonString(), "null");
}

}  // namespace
}  // namespace Zuq::Comm::IO
