/*
 * Feeds literal JSON texts to the parser and checks either the tree it builds, mostly through its
 * printed form, or the way it fails. Bad input is sorted by outcome: no tree when the text runs
 * out between tokens, one exception for a malformed token, another for tokens in the wrong order
 * or nested too deep, FormatError for a number out of range, and a plain GeneralError for an
 * unterminated string. Most tests loop over a table and stream the case's text into the failure
 * message. The last test drives the lexer without the parser.
 */
#include "comm/json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Zuq::Comm {
namespace {

// `text` must hold a complete top-level object, because the result is unwrapped without asking
// whether there is one. The parser is a temporary, so each call starts afresh and anything after
// the object is dropped.
JValuePtr ParseText(std::string_view text) {
  return JsonParser(text).Parse().Get();
}

TEST(JsonParser, ParsesAndPrintsTheSameText) {
  const std::string text = R"({"a":1,"b":[true,null],"c":{"d":"x"}})";
  const JValuePtr root = ParseText(text);
  const auto a = root->FindDirect("a");
  ASSERT_TRUE(a.NonEmpty());
  EXPECT_EQ(a.Get()->Value()->As<JInt>()->IntValue(), 1);
  const auto d = root->Find("d");
  ASSERT_TRUE(d.NonEmpty());
  EXPECT_EQ(d.Get()->Value()->As<JString>()->Value().Get(), "x");
  EXPECT_EQ(root->ToJsonString(), text);
}

TEST(JsonParser, ReadsEveryKindOfValue) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // The two texts differ where a value has several spellings: -0 is read as an integer and loses
  // its sign, and -1.25e2 comes back as -125. `k` and `m` hold the two ends of the 64-bit range,
  // the last integers that are still accepted.
  const Case cases[] = {
      {" {\r\n\t} ", "{}"},
      {R"({"n":[],"o":{},"a":[[1,[2]],{"x":[{}]}]})",
       R"({"n":[],"o":{},"a":[[1,[2]],{"x":[{}]}]})"},
      {R"({"i":-0,"j":-12,"k":9223372036854775807,"m":-9223372036854775808})",
       R"({"i":0,"j":-12,"k":9223372036854775807,"m":-9223372036854775808})"},
      {R"({"d":0.5,"e":-1.25e2,"f":1E+2,"g":2e-3,"h":1.,"p":1.e1})",
       R"({"d":0.5,"e":-125,"f":100,"g":0.002,"h":1,"p":10})"},
      {R"({"t":true,"f":false,"z":null,"s":""})", R"({"t":true,"f":false,"z":null,"s":""})"},
      // Trailing commas are accepted.
      {R"({"a":1,})", R"({"a":1})"},
      {R"({"a":[1,],})", R"({"a":[1]})"},
      // Reading stops at the end of the top-level object.
      {R"({"a":1} trailing [ garbage)", R"({"a":1})"},
      // A repeated name is kept; the searches find the first.
      {R"({"a":1,"a":2})", R"({"a":1,"a":2})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseText(c.text)->ToJsonString(), c.printed) << c.text;
  EXPECT_EQ(ParseText(R"({"d":2.5})")->Find("d").Get()->Value()->As<JDouble>()->DoubleValue(), 2.5);
}

TEST(JsonParser, DecodesEscapesAndUtf8) {
  struct Case {
    const char* text;
    std::string value;
  };
  const Case cases[] = {
      {R"({"s":"a\\b"})", "a\\b"},
      {R"({"s":"\u0041"})", "A"},
      {R"({"s":"\"\/\b\f\n\r\t"})", "\"/\b\f\n\r\t"},
      {R"({"s":"\u00e9\u65E5"})", "\u00E9\u65E5"},
      {R"({"s":"\ud83d\ude00"})", "\U0001F600"},
      {R"({"s":"\ud83dx\ude00"})", "\uFFFDx\uFFFD"},  // lone surrogates
      {R"({"s":"\ud83d"})", "\uFFFD"},
      {"{\"s\":\"日本語 caf\u00e9\"}", "日本語 caf\u00e9"},  // raw UTF-8 arrives intact
      {"{\"s\":\"a\xFF\xC3\"}", "a\uFFFD\uFFFD"},            // invalid UTF-8
      {"{\"s\":\"tab\there\"}", "tab\there"},                // raw control characters are kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseText(c.text)->Find("s").Get()->Value()->As<JString>()->Value().Get(), c.value)
        << c.text;
  }
  // Names are decoded the same way.
  EXPECT_TRUE(ParseText("{\"\\u65e5\":1}")->FindDirect("\u65E5").NonEmpty());
}

TEST(JsonParser, EndOfStreamBeforeTheObjectClosesGivesNone) {
  // Each text stops after a complete token. The 1 and the `true` at the very end still count as
  // finished, so the parser meets the end of the stream rather than a broken token.
  for (const char* text :
       {"", "   ", "{", R"({"a")", R"({"a":)", R"({"a":1)", R"({"a":[1,)", R"({"a":true)"}) {
    EXPECT_TRUE(JsonParser(std::string_view(text)).Parse().IsEmpty()) << text;
  }
}

TEST(JsonParser, Failures) {
  // Each piece here is a token by itself and only the order is wrong. That is why 01 belongs in
  // this list: it is refused as a misplaced token, not as a malformed number.
  const char* formatErrors[] = {
      R"({"a":-})",       "[1]",         "1",           R"("a")",       R"({"a" 1})", R"({1:2})",
      R"({"a":1 "b":2})", R"({"a":01})", R"({"a":1]})", R"({"a":[1}})", R"({,})",     R"({"a":,1})",
      "{\"a\":\xC3\xA9}"};
  for (const char* text : formatErrors) {
    EXPECT_THROW(JsonParser(std::string_view(text)).Parse(), InvalidJsonFormatException) << text;
  }
  const char* tokenErrors[] = {R"({"a":1e})",   R"({"a":1e+})",  R"({"a":tru})",
                               R"({"a":nul)",   R"({"a":"\x"})", R"({"a":"\u12G4"})",
                               R"({"a":"\u12)", R"({"a":folse})"};
  for (const char* text : tokenErrors) {
    EXPECT_THROW(JsonParser(std::string_view(text)).Parse(), InvalidJsonTokenException) << text;
  }
  // Numbers beyond their range: too large is refused (too small reads as 0, see below).
  for (const char* text : {R"({"a":9223372036854775808})", R"({"a":-9223372036854775809})",
                           R"({"a":1e400})", R"({"a":-1.5e309})", R"({"a":0.001e312})"}) {
    // The value decides, not the exponent alone: 0.001e312 is 1e309, above the largest double of
    // about 1.8e308. The two integers lie one step outside the 64-bit range.
    EXPECT_THROW(JsonParser(std::string_view(text)).Parse(), FormatError) << text;
  }
  // An unterminated string reads the end of the stream twice.
  try {
    JsonParser(std::string_view(R"({"a":"abc)")).Parse();
    ADD_FAILURE() << "no throw";
  } catch (const InvalidJsonTokenException&) {
    // InvalidJsonTokenException derives from GeneralError, so this handler must come first; after
    // the general one it would never be reached.
    ADD_FAILURE() << "wrong failure";
  } catch (const GeneralError& e) {
    EXPECT_STREQ(e.what(), "Invalid Read(watch dog detected)");
  }
}

// A number too small for a double rounds to zero, or to the nearest subnormal, as in every
// double parser; only the sign is kept.
TEST(JsonParser, TinyNumbersReadAsZeroOrSubnormal) {
  struct Case {
    const char* number;
    double value;
  };
  // The smallest subnormal is about 4.94e-324, and half of it, about 2.47e-324, is the dividing
  // line: 2e-324 rounds down to zero, 3e-324 rounds up to denorm_min.
  const Case cases[] = {
      {"1e-400", 0.0},
      {"2e-324", 0.0},
      {"-1e-400", -0.0},
      {"100000e-400", 0.0},
      {"0.00001e-320", 0.0},
      {"1e-99999999999999999999", 0.0},
      {"3e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-310", 1e-310},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"a":)") + c.number + "}";
    const double read =
        ParseText(text.c_str())->Find("a").Get()->Value()->As<JDouble>()->DoubleValue();
    EXPECT_EQ(read, c.value) << c.number;
    // -0.0 compares equal to 0.0, so the check above cannot see a lost sign.
    EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.number;
  }
}

TEST(JsonParser, ReadsStreamsAndFollowingDocuments) {
  std::istringstream stream(R"({"a":1}{"b":[2]})");
  // One parser serves all three calls, because its lexer keeps the place in the stream: the second
  // call resumes right after the first closing brace.
  JsonParser parser(stream);
  EXPECT_EQ(parser.Parse().Get()->ToJsonString(), R"({"a":1})");
  EXPECT_EQ(parser.Parse().Get()->ToJsonString(), R"({"b":[2]})");
  EXPECT_TRUE(parser.Parse().IsEmpty());
}

TEST(JsonParser, NestingIsLimited) {
  // The outer object counts as one level, hence `depth - 1` arrays: a depth of 3 gives {"a":[[]]}.
  auto nested = [](std::size_t depth) {
    std::string text = "{\"a\":";
    text += std::string(depth - 1, '[');
    text += std::string(depth - 1, ']');
    return text + "}";
  };
  const std::string deepest = nested(JsonParser::MaxDepth);
  EXPECT_EQ(ParseText(deepest)->ToJsonString(), deepest);
  // The nested text is a temporary that lives until the end of the full expression, which is as
  // long as the parser's view of it is needed.
  EXPECT_THROW(JsonParser(nested(JsonParser::MaxDepth + 1)).Parse(), InvalidJsonFormatException);
  // Far deeper input fails the same way, long before the tree could overflow the stack.
  EXPECT_THROW(JsonParser(nested(1000000)).Parse(), InvalidJsonFormatException);
}

TEST(JsonLexer, TokensAndTheirText) {
  JsonLexer lexer(std::string_view(R"( -7 0.5e3 "q" true : - x)"));
  // A minus with no digit after it comes out as a plain character, as does a lone `x`. Asking
  // again at the end keeps answering -1 with empty text; it does not throw, since no token is
  // open.
  const std::vector<std::pair<int, std::string>> expected = {{TokenType::INTEGER, "-7"},
                                                             {TokenType::DOUBLE, "0.5e3"},
                                                             {TokenType::STRING, "q"},
                                                             {TokenType::TRUE, "true"},
                                                             {':', ":"},
                                                             {'-', "-"},
                                                             {'x', "x"},
                                                             {-1, ""},
                                                             {-1, ""}};
  for (const auto& [type, text] : expected) {
    EXPECT_EQ(lexer.GetToken(), type);
    EXPECT_EQ(lexer.Token(), text);
  }
}

}  // namespace
}  // namespace Zuq::Comm
