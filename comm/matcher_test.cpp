/*
 * Pins down how a Matcher chain picks its case: by listed order, by dynamic type for Objects, by
 * exact type for boxed values and by the option's type for CaseSome and CaseNone. Each chain test
 * checks which actions ran, whether the result reports IsMatched, or both. A FAIL() inside an
 * action marks one that must not run. Messages given to Match are named locals, because a matcher
 * keeps only a pointer to its message.
 */
#include "comm/matcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "comm/byte_string.h"

namespace Zuq::Comm {
namespace {

struct Animal : Object {
  explicit Animal(std::string n) : name(std::move(n)) {}
  std::string name;
};
// A dog fits both Case<Animal> and Case<Dog>, which is what the order test needs.
struct Dog : Animal {
  using Animal::Animal;
};
// Shares nothing but Object with the animals, so their cases never fit it.
struct Stone : Object {};
// Not an Object, so it travels in a Boxed<Signal> and takes the other branch of Case.
enum class Signal { On, Off };

TEST(Matcher, FirstFittingCaseRunsAndLaterOnesAreSkipped) {
  const Msg bytes = ToMsg(IO::ByteString(std::vector<std::uint8_t>{1, 2}));
  std::string calls;
  const Matcher result =
      Match(bytes)
          .Case<Stone>([&](const Stone&) { calls += "stone "; })
          .Case<IO::ByteString>([&](const IO::ByteString&) { calls += "bytes "; })
          .Case<IO::ByteString>([&](const IO::ByteString&) { calls += "again "; })
          .Default([&] { calls += "default "; });
  // Stone does not fit and passes the chain on; the first ByteString case fits, and from then on
  // each step returns at once because matched_ is set.
  EXPECT_EQ(calls, "bytes ");
  EXPECT_TRUE(result.IsMatched());
}

TEST(Matcher, ListedOrderDecidesNotSpecificity) {
  const Msg dog = MakeMsg<Dog>("rex");
  std::string calls;
  (void)Match(dog)
      .Case<Animal>([&](const Animal& a) { calls += "animal:" + a.name; })
      .Case<Dog>([&](const Dog&) { calls += "dog"; });
  EXPECT_EQ(calls, "animal:rex");

  calls.clear();
  (void)Match(dog)
      .Case<Dog>([&](const std::shared_ptr<const Dog>& d) {
        // This action cannot take a const Dog&, so Deliver builds a shared pointer that shares
        // ownership with the message. The count is 2: the local `dog` and that pointer.
        calls += "dog:" + d->name + ":" + std::to_string(d.use_count());
      })
      .Case<Animal>([&](const Animal&) { calls += "animal"; });
  EXPECT_EQ(calls, "dog:rex:2");  // the handler shares the message
}

TEST(Matcher, NothingFits) {
  const Msg stone = MakeMsg<Stone>();
  const Matcher result =
      Match(stone).Case<Dog>([](const Dog&) { FAIL(); }).Case<Signal>([](Signal) { FAIL(); });
  EXPECT_FALSE(result.IsMatched());
  // The unmatched result is still the matcher on the message: a later case can fit.
  bool ran = false;
  EXPECT_TRUE(result.Case<Stone>([&](const Stone&) { ran = true; }).IsMatched());
  EXPECT_TRUE(ran);
}

TEST(Matcher, BoxedValuesFitTheirExactTypeOnly) {
  const Msg on = ToMsg(Signal::On);
  // Starts at the other value, so that the check below can tell the action really received On.
  Signal seen = Signal::Off;
  // The case looks for a Boxed<int>, so the enumeration is not taken as its underlying integer.
  EXPECT_FALSE(Match(on).Case<int>([](int) {}).IsMatched());
  EXPECT_TRUE(Match(on).Case<Signal>([&](Signal s) { seen = s; }).IsMatched());
  EXPECT_EQ(seen, Signal::On);
}

TEST(Matcher, NullActionsFitAndCallNothing) {
  const Msg dog = MakeMsg<Dog>("a");
  EXPECT_TRUE(Match(dog).Case<Dog>(nullptr).IsMatched());
  // Calling an empty std::function would throw std::bad_function_call, so this also shows that it
  // is tested before use.
  EXPECT_TRUE(Match(dog).Case<Dog>(std::function<void(const Dog&)>()).IsMatched());
  EXPECT_TRUE(Match(dog).Default(nullptr).IsMatched());
  void (*none)() = nullptr;
  EXPECT_TRUE(Match(dog).Default(none).IsMatched());
}

TEST(Matcher, NullMessageFitsOnlyDefault) {
  // With no object to cast, every typed case returns early, even Case<Object>, and a null message
  // does not count as an empty option either. Default does not look at the message.
  const Msg null;
  bool ran = false;
  const Matcher result = Match(null)
                             .Case<Object>([](const Object&) { FAIL(); })
                             .CaseSome<int>([](int) { FAIL(); })
                             .CaseNone<int>([] { FAIL(); });
  EXPECT_FALSE(result.IsMatched());
  EXPECT_TRUE(result.Default([&] { ran = true; }).IsMatched());
  EXPECT_TRUE(ran);
}

TEST(Matcher, CaseSomeAndCaseNoneAreTypedByTheOption) {
  const Msg some = ToMsg(Some(5));
  const Msg noneOfInt = ToMsg(Option<int>());
  // Empty like the one above, but in a Boxed<Option<std::string>>, a different type from
  // Boxed<Option<int>>.
  const Msg noneOfString = ToMsg(Option<std::string>());
  int value = 0;
  // CaseNone<int> finds the right box but sees a value in it, so the chain goes on to CaseSome.
  EXPECT_TRUE(Match(some)
                  .CaseNone<int>([] { FAIL(); })
                  .CaseSome<int>([&](int v) { value = v; })
                  .IsMatched());
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(Match(noneOfInt).CaseSome<int>([](int) { FAIL(); }).IsMatched());
  EXPECT_TRUE(Match(noneOfInt).CaseNone<int>(nullptr).IsMatched());
  EXPECT_FALSE(Match(noneOfString).CaseNone<int>([] { FAIL(); }).IsMatched());
  EXPECT_FALSE(Match(some).CaseSome<long>([](long) { FAIL(); }).IsMatched());
}

TEST(Matcher, SharedResults) {
  // Success views no message; its matched flag alone stops the cases, Default included.
  EXPECT_TRUE(Matched::Success.IsMatched());
  EXPECT_TRUE(Matched::Success.Case<Object>([](const Object&) { FAIL(); }).IsMatched());
  EXPECT_TRUE(Matched::Success.Default([] { FAIL(); }).IsMatched());

  // Failure has neither a message nor the flag, so typed cases pass it by and Default still runs.
  // The steps are const and return new values, so the shared constant stays unmatched.
  EXPECT_FALSE(Matched::Failure.IsMatched());
  EXPECT_FALSE(Matched::Failure.Case<Object>([](const Object&) { FAIL(); }).IsMatched());
  bool ran = false;
  EXPECT_TRUE(Matched::Failure.Default([&] { ran = true; }).IsMatched());
  EXPECT_TRUE(ran);
}

TEST(Matcher, ChainFunctionForm) {
  const Msg dog = MakeMsg<Dog>("a");
  EXPECT_TRUE(Match(dog, [](Matcher m) { return m.Case<Animal>(nullptr); }).IsMatched());
  EXPECT_FALSE(Match(dog, [](Matcher m) { return m.Case<Stone>(nullptr); }).IsMatched());
  EXPECT_THROW(Match(dog,
                     [](Matcher m) {
                       // Nothing in the chain catches, so what an action throws reaches the caller
                       // of Match.
                       return m.Case<Dog>([](const Dog&) { throw std::runtime_error("x"); });
                     }),
               std::runtime_error);
}

TEST(Matcher, MessagesPrintTheirTypeOrOwnText) {
  EXPECT_EQ(MakeMsg<Stone>()->ToString(), "Zuq::Comm::(anonymous namespace)::Stone");
  EXPECT_EQ(ToMsg(IO::ByteString(std::vector<std::uint8_t>{1, 2}))->ToString(), "ByteString(1, 2)");
}

}  // namespace
}  // namespace Zuq::Comm
