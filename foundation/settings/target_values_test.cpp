// Platform-specific objects, the start-up locale, build options on the command line and values
// chosen by language.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/localization/localization.h"
#include "engine/settings_asset.h"
#include "engine/world.h"
#include "foundation/settings/command_line_argument.h"
#include "foundation/settings/language_specific.h"
#include "foundation/settings/patched_system_locale_selector.h"
#include "foundation/settings/specific_target_only.h"

namespace Util {
namespace {

using Zuq::Engine::Application;
using Zuq::Engine::Component;
using Zuq::Engine::Localization;
using Zuq::Engine::LogLevel;
using Zuq::Engine::Ref;
using Zuq::Engine::RuntimePlatform;
using Zuq::Engine::SceneObject;
using Zuq::Engine::SystemLanguage;
using Zuq::Engine::World;
using Action = SpecificTargetOnly::Action;

struct SpecificTargetOnlyTest : ::testing::Test {
  // An Android release build is the baseline: a gate keeps its target only if `android` ends up
  // set and developmentBuildOnly is not. Tests that need another build change it before their gate
  // wakes.
  SpecificTargetOnlyTest() {
    Application& application = Application::Of(world);
    application.platform = RuntimePlatform::Android;
    application.isDevelopmentBuild = false;
  }
  // A gate on its own object acting on `target`, set up before it wakes.
  SpecificTargetOnly& Gate(Zuq::Engine::Object* target, auto configure) {
    SceneObject& holder = world.CreateObject("Holder");
    // OnWake reads the fields once, so the holder stays inactive until they are filled in;
    // activating it below runs the gate before Gate() returns.
    holder.SetActive(false);
    auto& gate = holder.AddComponent<SpecificTargetOnly>();
    // With a null target the gate would act on the holder itself, and a destroying action could
    // leave the returned reference dangling.
    gate.target = target;
    configure(gate);
    holder.SetActive(true);
    return gate;
  }
  World world;
};

TEST_F(SpecificTargetOnlyTest, AnAndroidReleaseDisablesDevelopmentOnlyObjectsAndActivatesKeptOnes) {
  SceneObject& devOnly = world.CreateObject("DevOnly");
  Gate(&devOnly, [](SpecificTargetOnly& g) {
    // The group flag sets `android`, so the platform matches and only the development condition
    // turns the object off.
    g.smartphone = g.developmentBuildOnly = true;
    g.action = Action::Disable;
  });
  EXPECT_FALSE(devOnly.ActiveSelf());

  SceneObject& kept = world.CreateObject("Kept");
  // Starts inactive, so the check below proves that Disable activates a kept object and does not
  // merely leave it alone.
  kept.SetActive(false);
  auto& gate = Gate(&kept, [](SpecificTargetOnly& g) {
    g.smartphone = true;
    g.action = Action::Disable;
  });
  EXPECT_TRUE(kept.ActiveSelf());
  EXPECT_TRUE(gate.ios && gate.android) << "the group flag expands in place";

  Application::Of(world).isDevelopmentBuild = true;
  SceneObject& inDevelopment = world.CreateObject("InDevelopment");
  Gate(&inDevelopment, [](SpecificTargetOnly& g) {
    g.android = g.developmentBuildOnly = true;
    g.action = Action::Disable;
  });
  EXPECT_TRUE(inDevelopment.ActiveSelf());
}

TEST_F(SpecificTargetOnlyTest, DestroysOrDisablesWhatIsNotKept) {
  SceneObject& desktopOnly = world.CreateObject("DesktopOnly");
  Ref<SceneObject> desktop(&desktopOnly);
  // No action is set, so the default DestroyImmediate applies; `standalone` expands to the two
  // desktop flags and leaves `android` false.
  Gate(&desktopOnly, [](SpecificTargetOnly& g) { g.standalone = true; });
  EXPECT_FALSE(desktop) << "DestroyImmediate destroys at once";

  SceneObject& later = world.CreateObject("Later");
  Ref<SceneObject> laterRef(&later);
  Gate(&later, [](SpecificTargetOnly& g) {
    g.ios = true;
    g.action = Action::Destroy;
  });
  // Still alive although the gate has already run; the Step below completes the frame.
  EXPECT_TRUE(laterRef);
  world.Step();
  EXPECT_FALSE(laterRef) << "Destroy waits for the frame's end";

  struct Widget : Component {};
  auto& widget = world.CreateObject("W").AddComponent<Widget>();
  // A component is no SceneObject, so the gate takes its second cast and calls SetEnabled, leaving
  // the object "W" itself out of it.
  Gate(&widget, [](SpecificTargetOnly& g) {
    g.standaloneOsx = true;
    g.action = Action::Disable;
  });
  EXPECT_FALSE(widget.Enabled());

  // No target: its own object goes, even inside its own wake.
  SceneObject& own = world.CreateObject("Own");
  own.SetActive(false);
  // With every flag false no platform is kept, and with no target the gate falls back to its own
  // object.
  own.AddComponent<SpecificTargetOnly>().allPlatforms = false;
  // Taken before activation, which destroys the object; after that only this reference may be
  // used, not `own`.
  Ref<SceneObject> ownRef(&own);
  own.SetActive(true);
  EXPECT_FALSE(ownRef);
}

TEST_F(SpecificTargetOnlyTest, UnsupportedTargetsAndActionsFail) {
  // 7 matches no case, so OnWake throws out_of_range. The exception does not reach the test: it
  // shows up as an error in the world's log.
  Gate(&world.CreateObject("X"), [](SpecificTargetOnly& g) { g.action = static_cast<Action>(7); });
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "SpecificTargetOnly: no action 7"));

  // A settings asset is neither a scene object nor a component, so both casts fail. The message
  // names the gate's kind first and the target's second.
  struct Data : Zuq::Engine::SettingsAsset {};
  auto& data = world.LoadSettingsAsset<Data>("Data");
  Gate(&data, [](SpecificTargetOnly& g) { g.action = Action::Disable; });
  EXPECT_TRUE(world.Log().Contains(
      LogLevel::Error, "SpecificTargetOnly は Data に対応していませんが、追加対応は容易です"));
}

TEST(PatchedSystemLocaleSelector, AnUnknownSystemLanguageGivesNoStartupLocale) {
  struct Case {
    SystemLanguage language;
    const char* expected;  // none: nullptr
  };
  // Unknown ends the search before any locale is looked at, and French has no locale among the two
  // added. English is expected although "ja" is added first, so taking the first available locale
  // would fail.
  for (const Case& c :
       {Case{SystemLanguage::Unknown, nullptr}, Case{SystemLanguage::English, "en"},
        Case{SystemLanguage::Japanese, "ja"}, Case{SystemLanguage::French, nullptr}}) {
    World world;
    Application::Of(world).systemLanguage = c.language;
    Localization& localization = Localization::Of(world);
    localization.AddLocale({"ja", "Japanese"});
    localization.AddLocale({"en", "English"});
    PatchedSystemLocaleSelector selector(world);
    localization.AddStartupSelector(selector);
    // The start-up choice is checked only after a frame has run with the language, locales and
    // selector in place.
    world.Step();
    const auto* selected = localization.SelectedLocale();
    if (c.expected) {
      // ASSERT rather than EXPECT, because the next line dereferences the pointer.
      ASSERT_NE(selected, nullptr) << static_cast<int>(c.language);
      EXPECT_EQ(selected->code, c.expected);
      EXPECT_EQ(LanguageSpecific::Language(), c.expected);
    } else {
      EXPECT_EQ(selected, nullptr) << static_cast<int>(c.language);
      EXPECT_EQ(LanguageSpecific::Language(), std::nullopt);
    }
  }
}

TEST(CommandLineArgument, FindsTheFlagAndTheArgumentAfterIt) {
  using Key = CommandLineArgument::Key;
  World world;
  Application::Of(world).arguments = {"-zuqAndroidKeystorePath", "ks.jks", "-zuqDirectBoot"};
  // Filled beforehand to show that a flag with nothing after it, here the last argument, yields
  // true and still clears the old value.
  std::optional<std::string> value = "stale";
  EXPECT_TRUE(CommandLineArgument::TryGetValue(Key::DirectBoot, value));
  EXPECT_EQ(value, std::nullopt);
  EXPECT_TRUE(CommandLineArgument::TryGetValue(Key::AndroidKeystorePath, value));
  EXPECT_EQ(value, "ks.jks");
  // An absent flag gives false and also clears "ks.jks" left by the call before.
  EXPECT_FALSE(CommandLineArgument::TryGetValue(Key::PurgeBuildCache, value));
  EXPECT_EQ(value, std::nullopt);
  // Neither a difference in case nor a missing leading dash is accepted.
  const std::vector<std::string> casing = {"-zuqdirectboot", "zuqDirectBoot"};
  EXPECT_FALSE(CommandLineArgument::TryGetValue(casing, Key::DirectBoot, value));
}

// Meets the LanguageEntry concept by its Language() alone, without deriving from
// ILanguageSpecificValue.
struct Entry {
  std::string language;
  int value;
  std::string_view Language() const { return language; }
};

TEST(LanguageSpecificExtension, TheFirstMatchWinsElseTheFallback) {
  const std::vector<Entry> entries = {{"en", 1}, {"ja", 2}, {"ja", 3}};
  // Two entries are "ja"; value 2 rather than 3 shows that the earlier one wins.
  EXPECT_EQ(LanguageSpecificExtension::OfLanguage(entries, "ja", false)->value, 2);
  // "fr" matches nothing, so the fallback gives entry 0, the "en" one with value 1.
  EXPECT_EQ(LanguageSpecificExtension::OfLanguage(entries, "fr", true)->value, 1);
  EXPECT_EQ(LanguageSpecificExtension::OfLanguage(entries, "JA", false), nullptr);
  EXPECT_EQ(LanguageSpecificExtension::OfLanguage(entries, std::nullopt, false), nullptr);
  // The type is spelled out because T cannot be deduced from nullptr. Here and for the empty list
  // the result is null despite the fallback, as there is no entry 0 to return.
  EXPECT_EQ(LanguageSpecificExtension::OfLanguage<Entry>(nullptr, "ja", true), nullptr);
  EXPECT_EQ(LanguageSpecificExtension::OfLanguage(std::vector<Entry>{}, "ja", true), nullptr);

  World world;
  Localization::Of(world).AddLocale({"ja", "Japanese"});
  Localization::Of(world).SelectLocale("ja");
  // The fallback is off, so value 2 can only come from the selected locale "ja".
  EXPECT_EQ(LanguageSpecificExtension::OfCurrentLanguage(entries, false)->value, 2);
}

}  // namespace
}  // namespace Util
