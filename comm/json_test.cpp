/*
 * Builds JSON trees by hand, without the parser, and checks how they print, how they are searched
 * and how their numbers convert. A small sample tree serves the printing and search tests; the
 * string and number tests use tables whose entries sit on both sides of a limit, such as the edges
 * of an escaped character range or of the 64-bit integers.
 */
#include "comm/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Zuq::Comm {
namespace {

using std::make_shared;

// {"a":1,"b":[true,null],"c":{"d":"x"}}
std::shared_ptr<JObject> Sample() {
  // `Add` can be chained because it hands back the container it was called on.
  auto inner = make_shared<JObject>();
  inner->Add("d", make_shared<JString>("x"));
  auto array = make_shared<JArray>();
  array->Add(make_shared<JBool>(true)).Add(make_shared<JNull>());
  auto root = make_shared<JObject>();
  root->Add("a", make_shared<JInt>(1)).Add("b", array).Add("c", inner);
  return root;
}

TEST(JValue, PrintsCompactJson) {
  EXPECT_EQ(Sample()->ToJsonString(), R"({"a":1,"b":[true,null],"c":{"d":"x"}})");
  EXPECT_EQ(JObject().ToJsonString(), "{}");
  EXPECT_EQ(JArray().ToJsonString(), "[]");
  // A bare JValue prints as nothing at all, and a field prints without braces, so neither is a
  // JSON document by itself.
  EXPECT_EQ(JValue().ToJsonString(), "");
  EXPECT_EQ(JField("n", make_shared<JBool>(false)).ToJsonString(), R"("n":false)");
}

TEST(JValue, FindSearchesDepthFirstAndFindDirectOnlyThisObject) {
  const auto root = Sample();
  const auto b = root->FindDirect("b");
  ASSERT_TRUE(b.NonEmpty());
  EXPECT_EQ(b.Get()->Name(), "b");
  EXPECT_EQ(b.Get()->Value()->ToJsonString(), "[true,null]");

  const auto d = root->Find("d");
  ASSERT_TRUE(d.NonEmpty());
  EXPECT_EQ(d.Get()->Value()->As<JString>()->Value().Get(), "x");
  // `d` belongs to the object under `c`, one level down, so Find reaches it and FindDirect on the
  // root does not.
  EXPECT_TRUE(root->FindDirect("d").IsEmpty());
  EXPECT_TRUE(root->Find("zz").IsEmpty());
  EXPECT_TRUE(JInt(1).Find("a").IsEmpty());

  // Inside arrays, and the first of repeated names wins.
  JArray list;
  auto first = make_shared<JObject>();
  first->Add("k", make_shared<JInt>(1)).Add("k", make_shared<JInt>(2));
  // The number placed first holds no fields, so the search has to move past it to reach the
  // object, where the 1 added first is found before the 2.
  list.Add(make_shared<JInt>(0)).Add(first);
  EXPECT_EQ(list.Find("k").Get()->Value()->As<JNumber>()->IntValue(), 1);
}

TEST(JString, EscapesControlAndSpecialRanges) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Neighbouring characters mark where escaping stops: U+20FF is escaped and U+2100 is not, U+0085
  // is and U+00A0 is not. The entry with a zero byte gives its length, 3, since a string built
  // from the bare literal would end after the `a`.
  const Case cases[] = {
      {"plain/text", R"("plain/text")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x1F\x01", R"("\u001F\u0001")"},
      {"\u2028|\u20FF|\u2100", "\"\\u2028|\\u20FF|\u2100\""},
      {"\u0085|\u00A0", "\"\\u0085|\u00A0\""},
      {"日本語 \U0001F600", "\"日本語 \U0001F600\""},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"bad\xFFz", "\"bad\uFFFDz\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JString(c.text).ToJsonString(), c.json) << c.json;
  // A string without text prints as the word null, without quotes.
  EXPECT_EQ(JString().ToJsonString(), "null");
  EXPECT_EQ(JString(static_cast<const char*>(nullptr)).ToJsonString(), "null");
}

TEST(JValue, FieldNamesAreEscapedLikeValues) {
  JObject o;
  o.Add("a\"b\n", make_shared<JInt>(1));
  EXPECT_EQ(o.ToJsonString(), R"({"a\"b\n":1})");
}

TEST(JNumber, PrintsLocaleFreeAndConverts) {
  using L = std::numeric_limits<std::int64_t>;
  EXPECT_EQ(JInt(L::min()).ToJsonString(), "-9223372036854775808");
  EXPECT_EQ(JInt(-3).DoubleValue(), -3.0);
  struct Case {
    double value;
    const char* json;
    std::int64_t truncated;
  };
  // Conversion cuts toward zero, so -2.75 gives -2 and not -3. 1e20 is beyond the 64-bit maximum
  // of about 9.22e18 and is clamped to it, as infinity is; NaN gives 0. JSON has no spelling for
  // NaN or infinity, so they print as null.
  const Case cases[] = {
      {0.5, "0.5", 0},
      {-2.75, "-2.75", -2},
      {100.0, "100", 100},
      {1e20, "1e+20", L::max()},
      {-1e20, "-1e+20", L::min()},
      {0.1 + 0.2, "0.30000000000000004", 0},
      {std::nan(""), "null", 0},
      {std::numeric_limits<double>::infinity(), "null", L::max()},
      {-std::numeric_limits<double>::infinity(), "null", L::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JDouble(c.value).ToJsonString(), c.json);
    EXPECT_EQ(JDouble(c.value).IntValue(), c.truncated) << c.json;
  }
}

}  // namespace
}  // namespace Zuq::Comm
