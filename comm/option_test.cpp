#include "comm/option.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Zuq::Comm {
namespace {

enum class Colour { Red = 0, Green };

TEST(Option, FreeSomeGivesNoneForNullButSomeForZero) {
  EXPECT_TRUE(Some(std::shared_ptr<int>()).IsEmpty());
  EXPECT_TRUE(Some(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(From(std::shared_ptr<int>()).IsEmpty());
  EXPECT_TRUE(ExtensionMethods::ToOption(std::shared_ptr<int>()).IsEmpty());

  const auto zero = Some(0);
  ASSERT_TRUE(zero.NonEmpty());
  EXPECT_EQ(zero.Get(), 0);
  EXPECT_EQ(Some(Colour::Red).Get(), Colour::Red);
  EXPECT_EQ(From(std::make_shared<int>(4)).Get().use_count(), 1);
}

TEST(Option, GenericSomeKeepsNull) {
  const auto held = Option<std::shared_ptr<int>>::Some(nullptr);
  EXPECT_FALSE(held.IsEmpty());
  EXPECT_EQ(held.Get(), nullptr);
  EXPECT_TRUE(held != None);
  EXPECT_FALSE(held == None);
}

TEST(Option, EmptyFormsAreAllTheNoneOfT) {
  const Option<int> fromMarker = None;
  const Option<int> fromNoValue = NoValue{};
  for (const Option<int>& o : {fromMarker, fromNoValue, Option<int>(), Option<int>::None}) {
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_FALSE(o.NonEmpty());
    EXPECT_TRUE(o == None);
    EXPECT_EQ(o, Option<int>::None);
  }
}

TEST(Option, GetOnNoneThrowsAndGetOrElseFallsBack) {
  const Option<std::string> none;
  EXPECT_THROW((void)none.Get(), std::out_of_range);
  EXPECT_EQ(none.GetOrElse("other"), "other");
  EXPECT_EQ(Some(std::string("v")).GetOrElse("other"), "v");
}

TEST(Option, GetOrElseFunctionRunsOnlyOnNone) {
  int calls = 0;
  auto orElse = [&] {
    ++calls;
    return 9;
  };
  EXPECT_EQ(Some(3).GetOrElse(orElse), 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Option<int>().GetOrElse(orElse), 9);
  EXPECT_EQ(calls, 1);
}

TEST(Option, ForEachAndMap) {
  int seen = -1;
  Option<int>().ForEach([&](int v) { seen = v; });
  EXPECT_EQ(seen, -1);
  Some(5).ForEach([&](int v) { seen = v; });
  EXPECT_EQ(seen, 5);

  bool called = false;
  const Option<std::string> mappedNone = Option<int>().Map([&](int v) {
    called = true;
    return std::to_string(v);
  });
  EXPECT_FALSE(called);
  EXPECT_TRUE(mappedNone.IsEmpty());
  EXPECT_EQ(Some(7).Map([](int v) { return std::to_string(v); }).Get(), "7");
  // A null result is the none of the result type.
  EXPECT_TRUE(Some(7).Map([](int) { return std::shared_ptr<int>(); }).IsEmpty());
}

TEST(Option, ExceptionsOfCallersPassThrough) {
  EXPECT_THROW(Some(1).ForEach([](int) { throw std::runtime_error("x"); }), std::runtime_error);
}

}  // namespace
}  // namespace Zuq::Comm
