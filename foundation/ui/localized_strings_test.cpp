// Localized texts with localized arguments, and a localized text formatted into a UI text.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/localization/localization.h"
#include "engine/world.h"
#include "foundation/ui/localize_string_event_text_updater.h"
#include "foundation/ui/recursive_localized_string.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using Zuq::Engine::FormatArgument;
using Zuq::Engine::LocalizedString;
using Zuq::Engine::World;

// Sets up two locales with the same tables and keys, so that switching the locale changes the
// words but no reference. "Confirm" takes three arguments and "Points" one.
struct LocalizedStringsTest : ::testing::Test {
  LocalizedStringsTest() {
    auto& localization = Zuq::Engine::Localization::Of(world);
    localization.AddLocale({"en", "English"});
    localization.AddLocale({"ja", "Japanese"});
    localization.AddTable("en", "Report", {{"Confirm", "Report {0}? ({1}, {2})"}});
    localization.AddTable("ja", "Report", {{"Confirm", "{0} を通報? ({1}, {2})"}});
    localization.AddTable("en", "Names", {{"Kind", "spam"}, {"Points", "{0} points"}});
    localization.AddTable("ja", "Names", {{"Kind", "スパム"}, {"Points", "{0} 点"}});
    localization.SelectLocale("en");
  }
  World world;
};

TEST_F(LocalizedStringsTest, TheStringIsFilledOnlyAfterTheNestedTextResolves) {
  // Only the first argument is a localized string, so the blocking count is 1; the plain 5 and "x"
  // hold nothing up.
  RecursiveLocalizedString composed(world, "Report", "Confirm",
                                    {LocalizedString("Names", "Kind"), 5, "x"});
  int ready = 0;
  composed.AddOnReady([&] { ++ready; });
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(composed.CountOfBlockingArguments(), 1);

  // The string is handed out empty and filled in place later: this same object has its references
  // after the step. The subscription made while it is empty has to survive that.
  LocalizedString text = composed.LocalizedString();
  EXPECT_TRUE(text.IsEmpty());
  std::vector<std::string> shown;
  text.Subscribe(world, [&](const std::string& t) { shown.push_back(t); });
  world.Step();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(text.TableReference(), "Report");
  EXPECT_EQ(text.EntryReference(), "Confirm");
  EXPECT_THAT(text.Arguments(),
              ElementsAre(FormatArgument("spam"), FormatArgument(5), FormatArgument("x")));
  // A single entry, so the subscriber was never given a text with the nested argument still open.
  EXPECT_THAT(shown, ElementsAre("Report spam? (5, x)"));

  // The nested argument has to be resolved again along with the outer text. Just one entry is
  // added below, so no mixture such as an English "spam" inside the Japanese sentence is ever
  // shown.
  Zuq::Engine::Localization::Of(world).SelectLocale("ja");
  world.Step();
  EXPECT_EQ(ready, 2) << "a locale switch raises OnReady again";
  EXPECT_THAT(composed.ReplacedArguments(),
              ElementsAre(FormatArgument("スパム"), FormatArgument(5), FormatArgument("x")));
  EXPECT_THAT(shown, ElementsAre("Report spam? (5, x)", "スパム を通報? (5, x)"));

  int late = 0;
  composed.AddOnReady([&] { ++late; });
  EXPECT_EQ(late, 1) << "a listener added while nothing blocks is called at once";
}

TEST_F(LocalizedStringsTest, ReadsLeaveNoListenerBehind) {
  RecursiveLocalizedString blocked(world, "Report", "Confirm",
                                   {LocalizedString("Names", "Kind"), 1, 2});
  // Each string is dropped as soon as it is returned, so the pending fills must not grow with the
  // number of reads. The bound of 1 leaves room for one that is not yet cleared away.
  for (int i = 0; i < 1000; ++i) (void)blocked.LocalizedString();
  EXPECT_LE(blocked.PendingFills(), 1u) << "dropped strings are forgotten";
  // Unlike the dropped ones, this string is still held when the nested text resolves, so it must
  // be filled, and nothing may stay pending after that.
  LocalizedString kept = blocked.LocalizedString();
  world.Step();
  EXPECT_EQ(blocked.PendingFills(), 0u);
  EXPECT_FALSE(kept.IsEmpty());
  // With nothing blocking any more, each read comes back already filled and registers neither a
  // fill nor a listener.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(blocked.LocalizedString().IsEmpty());
  EXPECT_EQ(blocked.PendingFills(), 0u);
  EXPECT_EQ(blocked.OnReadyListenerCount(), 0u);
}

TEST_F(LocalizedStringsTest, ResolutionCountsPerIndex) {
  // A null argument counts as plain too and does not block.
  RecursiveLocalizedString plain(world, "Report", "Confirm", {"a", 1, nullptr});
  EXPECT_FALSE(plain.LocalizedString().IsEmpty()) << "nothing nested: filled at once";

  // A nested text that resolves to empty unblocks; one string at two indexes fills both.
  LocalizedString kind("Names", "Kind");
  // "Names" has no entry "Missing", so that argument resolves to an empty text. All three indexes
  // start out blocked, and the count has to drop once for each index, not once for each distinct
  // string, or the repeated `kind` would keep it above 0.
  RecursiveLocalizedString mixed(world, "Report", "Confirm",
                                 {LocalizedString("Names", "Missing"), kind, kind});
  int ready = 0;
  mixed.AddOnReady([&] { ++ready; });
  world.Step();
  EXPECT_EQ(mixed.CountOfBlockingArguments(), 0);
  // Raised once when the last index resolves, not once per argument.
  EXPECT_EQ(ready, 1);
  EXPECT_THAT(mixed.ReplacedArguments(),
              ElementsAre(FormatArgument(""), FormatArgument("spam"), FormatArgument("spam")));
}

TEST_F(LocalizedStringsTest, TheUpdaterFormatsTheEventsTextWithItsValue) {
  auto& object = world.CreateObject("Score");
  auto& text = object.AddComponent<Zuq::Engine::Text>();
  auto& event = object.AddComponent<Zuq::Engine::LocalizeStringEvent>();
  auto& updater = object.AddComponent<LocalizeStringEventTextUpdater>();
  updater.SetEvent(&event);
  updater.SetTarget(&text);
  updater.SetValue(5);
  // The updater reads the event's string itself, so the handler ignores the text it is given.
  event.OnUpdateString().Add(&updater, [&](const std::string&) { updater.OnUpdate(); });
  event.SetStringReference(LocalizedString("Names", "Points"));
  world.Step();
  EXPECT_EQ(text.text(), "5 points");
  // Neither the value nor the updater is touched here: the event's own update on the switch brings
  // in "{0} 点", which is formatted with the 5 set earlier.
  Zuq::Engine::Localization::Of(world).SelectLocale("ja");
  world.Step();
  EXPECT_EQ(text.text(), "5 点");
}

}  // namespace
}  // namespace Util
