// Localization: locales and their selection, string tables, resolution timing of localized
// strings, the smart formatter and the localized-string event component.

#include "engine/localization/localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/localization/localize_string_event.h"
#include "engine/localization/localized_string.h"
#include "engine/localization/smart_format.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives each test a world with two locales and "en" selected. "Two" exists in English only. The
// world is declared before the reference because members are initialized in that order and
// Localization::Of needs a finished world.
class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest() : localization_(Localization::Of(world_)) {
    localization_.AddLocale({"en", "English"});
    localization_.AddLocale({"ja", "Japanese"});
    localization_.AddTable("en", "UI", {{"Hello", "Hello {0}"}, {"Two", "{0} and {1}"}});
    localization_.AddTable("ja", "UI", {{"Hello", "やあ {0}"}});
    localization_.SelectLocale("en");
  }
  World world_;
  Localization& localization_;
};

TEST_F(LocalizationTest, AStringResolvesInTheFrameAfterItsSubscriptionAndAfterALocaleChange) {
  LocalizedString hello("UI", "Hello");
  hello.SetArguments({"Mika"});
  std::vector<std::string> texts;
  hello.Subscribe(world_, [&](const std::string& text) { texts.push_back(text); });
  EXPECT_THAT(texts, IsEmpty()) << "nothing in the subscribing frame";
  // Subscribing only queues the string; the platform phase of this step resolves it. The second
  // step finds nothing dirty and must add no text.
  world_.Step();
  EXPECT_THAT(texts, ElementsAre("Hello Mika"));
  world_.Step();
  EXPECT_THAT(texts, ElementsAre("Hello Mika")) << "no change, no event";

  std::vector<std::string> changes;
  localization_.SelectedLocaleChanged().Add(
      [&](const Locale* locale) { changes.push_back(locale ? locale->code : "none"); });
  EXPECT_TRUE(localization_.SelectLocale("ja"));
  EXPECT_THAT(changes, ElementsAre("ja"));
  // The locale event has fired inside SelectLocale, yet the text is still the old one: strings
  // wait for the next step.
  EXPECT_EQ(texts.size(), 1u);
  world_.Step();
  EXPECT_THAT(texts, ElementsAre("Hello Mika", "やあ Mika"));

  // An unknown code must leave the selection as it was, not clear it.
  EXPECT_FALSE(localization_.SelectLocale("fr"));
  EXPECT_EQ(localization_.SelectedLocale()->code, "ja");
}

TEST_F(LocalizationTest, AMissingEntryIsEmptyWithOneWarningAndAMissingArgumentStays) {
  LocalizedString missing("UI", "Nope");
  LocalizedString two("UI", "Two");
  two.SetArguments({"one"});
  std::vector<std::string> texts;
  missing.Subscribe(world_, [&](const std::string& text) { texts.push_back("[" + text + "]"); });
  two.Subscribe(world_, [&](const std::string& text) { texts.push_back(text); });
  // The second frame shows that a missing entry is not tried again: its dirty mark is cleared by
  // the first attempt, so one warning remains instead of two. The single warning also shows that a
  // missing argument is not reported; its placeholder stays in the text.
  world_.StepFrames(2);
  EXPECT_THAT(texts, ElementsAre("[]", "one and {1}"));
  EXPECT_EQ(world_.Log().Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "no entry \"Nope\" in string table \"UI\""));
}

TEST_F(LocalizationTest, SharedArgumentsShowAtTheNextResolution) {
  LocalizedString hello("UI", "Hello");
  auto shared = std::make_shared<std::vector<FormatArgument>>(1, "Aki");
  hello.ShareArguments(shared);
  std::string last;
  hello.Subscribe(world_, [&](const std::string& text) { last = text; });
  world_.Step();
  EXPECT_EQ(last, "Hello Aki");
  (*shared)[0] = "Rin";
  // Writing to the shared list marks nothing dirty, since a plain vector cannot report the change.
  // Without this call the next step would send no new text.
  hello.RefreshString();
  world_.Step();
  EXPECT_EQ(last, "Hello Rin");
  // Asking directly gives the text at once, without a step or a listener.
  EXPECT_EQ(hello.GetLocalizedString(world_), "Hello Rin");
}

// Answers with the listed locale of one fixed code, or null to pass the choice on. The pointer
// refers to an element of the list handed in, so it stays valid while the caller uses it.
class FixedSelector : public ILocaleSelector {
 public:
  explicit FixedSelector(const char* code) : code_(code) {}
  const Locale* GetStartupLocale(std::span<const Locale> available) override {
    for (const Locale& l : available) {
      if (l.code == code_) return &l;
    }
    return nullptr;
  }

 private:
  std::string code_;
};

TEST(LocalizationStartup, SelectorsAreAskedInOrderAtTheFirstFrame) {
  World world;
  Localization& localization = Localization::Of(world);
  localization.AddLocale({"en", "English"});
  localization.AddLocale({"ja", "Japanese"});
  FixedSelector none("fr"), japanese("ja"), english("en");
  localization.AddStartupSelector(none);
  localization.AddStartupSelector(japanese);
  localization.AddStartupSelector(english);
  EXPECT_EQ(localization.SelectedLocale(), nullptr);
  // Until this first platform phase nothing is selected. "fr" is not listed, so the first selector
  // gives null; the second finds "ja", and the third is not asked although "en" is listed too.
  world.Step();
  ASSERT_NE(localization.SelectedLocale(), nullptr);
  EXPECT_EQ(localization.SelectedLocale()->code, "ja");
}

TEST(SmartFormat, FormatsPositionalArguments) {
  struct Case {
    const char* format;
    std::vector<FormatArgument> arguments;
    const char* expected;
  };
  // Padding counts digits and not the sign, so -7 with D3 gives -007. 2.25 is exact in binary, a
  // true tie, and is expected to become 2.2. Doubled braces give single ones, a null argument
  // gives empty text, and a number format is ignored for text. Placeholders that are unclosed, not
  // numeric or without an argument stay as written.
  const std::vector<Case> cases = {
      {"{0:D5}", {42}, "00042"},
      {"{0:X4}", {255}, "00FF"},
      {"{0:x}", {255}, "ff"},
      {"{0:D3}", {-7}, "-007"},
      {"{0:F1}", {2.25}, "2.2"},
      {"{{0}} is {0}", {"x"}, "{0} is x"},
      {"{1}", {"only"}, "{1}"},
      {"{0} {", {1}, "1 {"},
      {"{a}", {1}, "{a}"},
      {"{0:D5}", {"text"}, "text"},
      {"{0}|{1}|{2}", {nullptr, 1.5, "s"}, "|1.5|s"},
  };
  for (const Case& c : cases) {
    // The format is printed on failure, as the loop alone would not tell which case broke.
    EXPECT_EQ(SmartFormat(c.format, c.arguments), c.expected) << c.format;
  }
}

TEST(SystemLanguage, CodesOfTheListedLanguages) {
  // These values are pinned because LocaleCodeOf uses them as table positions; a language inserted
  // in the enum alone would shift the codes after it. Unknown lies just past the last code.
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 43);
  EXPECT_EQ(LocaleCodeOf(SystemLanguage::English), "en");
  EXPECT_EQ(LocaleCodeOf(SystemLanguage::Japanese), "ja");
  EXPECT_EQ(LocaleCodeOf(SystemLanguage::Unknown), "");
}

TEST_F(LocalizationTest, TheEventComponentRaisesWhileEnabled) {
  SceneObject& object = world_.CreateObject("Label");
  auto& event = object.AddComponent<LocalizeStringEvent>();
  std::vector<std::string> texts;
  event.OnUpdateString().Add([&](const std::string& text) { texts.push_back(text); });
  LocalizedString hello("UI", "Hello");
  hello.SetArguments({"Mika"});
  event.SetStringReference(hello);
  world_.Step();
  EXPECT_THAT(texts, ElementsAre("Hello Mika"));
  event.SetEnabled(false);
  // Disabling the component takes its listener off the string, so the poll in the next step passes
  // over it despite the locale change and stops tracking it.
  EXPECT_EQ(hello.ListenerCount(), 0u);
  localization_.SelectLocale("ja");
  world_.Step();
  EXPECT_EQ(texts.size(), 1u);
  // Enabling subscribes again, which makes the string due once more. It resolves in the locale
  // selected by then, so the Japanese text arrives once and the change made while disabled is not
  // lost.
  event.SetEnabled(true);
  world_.Step();
  EXPECT_THAT(texts, ElementsAre("Hello Mika", "やあ Mika"));
}

}  // namespace
}  // namespace Zuq::Engine
