// The settings windows: what each reads at its first frame, what a submit applies and stores,
// what a cancel leaves, and the description line.

#include "menus/menu/settings_windows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "menus/menu/menu_texts.h"
#include "menus/testing/menus_world.h"
#include "startup/audio/audio_manager.h"

namespace Menus {
namespace {

using nlohmann::json;
using Util::ScreenManager;
using Zuq::Engine::LogLevel;

// A menus world with the menu string tables loaded. The base world selects the "en" locale, so the
// texts the tests expect are the English ones unless a test selects another locale.
struct Fixture : Testing::MenusWorld {
  Fixture() { AddMenuStringTables(Texts()); }

  // Throws instead of using an ASSERT macro, because gtest's fatal assertions need a function
  // returning void and this one returns a reference. The exception fails the test before a null
  // window can be used.
  template <class T>
  T& Open(const char* name) {
    T* window = OpenAndSettle<T>(name);
    if (!window) throw std::runtime_error(std::string(name) + " did not open");
    return *window;
  }
  std::string TextAt(Zuq::Engine::SceneObject& root, const char* path) {
    return driver.Text(root, path);
  }
  // A list of `count` entries named "1", "2", ...
  SettingOptions& Numbered(const char* name, int count) {
    // Tests swap such a list into a selector to make its number of entries disagree with what the
    // window can store. One template serves all the entries, so only the count matters.
    return SettingOptions::Load(
        world, name,
        {{"kind", "serial"},
         {"caption", {{"table", "SettingsWindows"}, {"entry", "VolumeStep"}}},
         {"countOfAllItems", count},
         {"itemTemplate", {{"name", {{"table", "SettingsWindows"}, {"entry", "VolumeStep"}}}}}});
  }
  // Compares the whole text, so a test that expects a message also fixes the selector's name and
  // the index/size pair in it.
  bool LogHas(LogLevel level, const std::string& text) {
    for (const auto& entry : world.Log().Entries()) {
      if (entry.level == level && entry.text == text) return true;
    }
    return false;
  }
};

// The list has 11 entries, so a volume v stands at v * 10: 0.8 reads as index 8, and 0.85, which
// falls between two entries, as 9. A submit writes index / 10 for every volume, whether or not the
// player touched it. That is why the sound effects go from 0.85 to 0.9 here, while the chosen
// index 3 gives 0.3.
TEST(SoundSettings, ReadsTheStoredVolumesAndStoresOnlyOnSubmit) {
  {
    Fixture f;
    f.world.Prefs().SetFloat("BgmVolume", 0.8f);
    f.world.Prefs().SetFloat("SeVolume", 0.85f);
    auto& window = f.Open<SoundSettingsWindowDirector>(SoundSettingsWindowDirector::SceneName);
    EXPECT_EQ(window.bgmVolumeSelector->CountOfOptions(), 11);
    EXPECT_EQ(window.bgmVolumeSelector->SelectedIndex(), 8);
    EXPECT_EQ(window.seVolumeSelector->SelectedIndex(), 9);
    EXPECT_EQ(f.TextAt(window.sceneObject(), "BgmVolume/Option"), "8");
    window.bgmVolumeSelector->SelectedIndex(3);
    f.driver.Click(window.sceneObject(), "SubmitButton");
    f.world.StepFrames(2);
    EXPECT_EQ(f.Count<SoundSettingsWindowDirector>(), 0u);
    EXPECT_EQ(f.world.Prefs().GetFloat("BgmVolume"), 0.3f);
    EXPECT_EQ(f.world.Prefs().GetFloat("SeVolume"), 0.9f);
  }
  // A second world for the cancel, so that nothing stored by the submit above can reach it.
  Fixture f;
  f.world.Prefs().SetFloat("BgmVolume", 0.8f);
  auto& window = f.Open<SoundSettingsWindowDirector>(SoundSettingsWindowDirector::SceneName);
  window.bgmVolumeSelector->SelectedIndex(3);
  f.driver.Click(window.sceneObject(), "CancelButton");
  f.world.StepFrames(2);
  EXPECT_EQ(f.Count<SoundSettingsWindowDirector>(), 0u);
  EXPECT_EQ(Audio::AudioManager::Current()->BgmVolumeRaw(), 0.8f);
  EXPECT_EQ(f.world.Prefs().GetFloat("BgmVolume"), 0.8f);
  // The key was not set in this world, and the -1 default tells a key that was never written from
  // a stored volume of 0.
  EXPECT_EQ(f.world.Prefs().GetFloat("SeVolume", -1), -1) << "nothing stored";
}

// The volume is index / (entries - 1), and with a single entry that divisor is 0. Such a list has
// no usable scale, so its volume must stay at the default, while the sound effects still get 2 /
// 10 = 0.2 from their own 11 entries.
TEST(SoundSettings, AOneEntryListLeavesItsVolumeAsItWas) {
  Fixture f;
  auto& window = f.Open<SoundSettingsWindowDirector>(SoundSettingsWindowDirector::SceneName);
  window.bgmVolumeSelector->settingOptions =
      Zuq::Engine::Ref<SettingOptions>(&f.Numbered("One", 1));
  window.bgmVolumeSelector->SelectedIndex(0);
  window.seVolumeSelector->SelectedIndex(2);
  window.Submit();
  f.world.StepFrames(2);
  auto* audio = Audio::AudioManager::Current();
  EXPECT_EQ(audio->BgmVolumeRaw(), Audio::AudioManager::BgmVolumeDefault);
  EXPECT_EQ(audio->SeVolumeRaw(), 0.2f) << "the others are stored all the same";
}

// The selection is put on each selector's focus target, since that object takes the focus, not the
// selector itself. The submit button belongs to no selector, so moving there must empty the line
// instead of leaving the last text.
TEST(SoundSettings, TheDescriptionLineShowsTheFocusedListsDescriptionAndClearsOnAPlainButton) {
  Fixture f;
  auto& window = f.Open<SoundSettingsWindowDirector>(SoundSettingsWindowDirector::SceneName);
  f.events.SetSelected(&window.bgmVolumeSelector->focusTarget->sceneObject());
  f.world.StepFrames(2);
  EXPECT_EQ(f.TextAt(window.sceneObject(), "Description"), "The volume of the background music.");
  f.events.SetSelected(&window.seVolumeSelector->focusTarget->sceneObject());
  f.world.StepFrames(2);
  EXPECT_EQ(f.TextAt(window.sceneObject(), "Description"), "The volume of the sound effects.");
  f.events.SetSelected(&window.sceneObject().transform().Find("SubmitButton")->sceneObject());
  f.world.StepFrames(2);
  EXPECT_EQ(f.TextAt(window.sceneObject(), "Description"), "");
}

// Sets the window size and the stored frame rate before any settings window is opened, because the
// window reads both at its first frame. Setting them after Open would leave the selectors on the
// old values.
struct ScreenFixture : Fixture {
  ScreenFixture(int width, int height) {
    Zuq::Engine::Screen::Of(world).SetResolution(width, height,
                                                 Zuq::Engine::FullScreenMode::Windowed);
    world.Prefs().SetInt("FrameRate", 30);  // read when the screen manager wakes
  }
};

// 30 is the third of the frame rates {15, 20, 30, 60}, hence index 2, and High is the third
// quality, also index 2. The two hidden selectors still get their indexes, although a submit
// ignores them.
TEST(ScreenSettings, ReadsTheWindowSizeQualityAndFrameRateWithTheTwoHiddenSelectors) {
  {
    ScreenFixture f(1920, 1080);
    auto& window = f.Open<ScreenSettingsWindowDirector>(ScreenSettingsWindowDirector::SceneName);
    EXPECT_EQ(window.resolutionOptionSelector->SelectedIndex(), 14);
    EXPECT_FALSE(window.resolutionOptionSelector->sceneObject().ActiveSelf());
    EXPECT_FALSE(window.windowModeSelector->sceneObject().ActiveSelf());
    EXPECT_EQ(window.windowModeSelector->SelectedIndex(), 1);
    EXPECT_EQ(window.qualitySelector->SelectedIndex(), 2) << "High";
    EXPECT_EQ(window.frameRateSelector->SelectedIndex(), 2);
    EXPECT_EQ(f.world.Log().Count(LogLevel::Error), 0u);
  }
  // 1000x700 is not among the offered resolutions. The index then equals the number of entries, 18
  // of 18, which is one past the last valid index 17. The selector reports that as an error and
  // stands at 0.
  ScreenFixture f(1000, 700);
  auto& window = f.Open<ScreenSettingsWindowDirector>(ScreenSettingsWindowDirector::SceneName);
  EXPECT_TRUE(f.LogHas(LogLevel::Error, "Resolution に範囲外の値が指定されました: 18/18"));
  EXPECT_EQ(window.resolutionOptionSelector->SelectedIndex(), 0);
}

TEST(ScreenSettings, SubmitAppliesQualityAndFrameRateStoresTheFrameRateOnly) {
  ScreenFixture f(1920, 1080);
  auto& window = f.Open<ScreenSettingsWindowDirector>(ScreenSettingsWindowDirector::SceneName);
  // Index 1 of {15, 20, 30, 60} is 20, the rate expected below both as the running target and as
  // the stored value.
  window.frameRateSelector->SelectedIndex(1);
  window.qualitySelector->SelectedIndex(0);
  window.resolutionOptionSelector->SelectedIndex(0);  // hidden: never applied
  // Windowed was read as index 1, so 0 is a real change. If the hidden selector were applied, the
  // mode checked at the end would differ.
  window.windowModeSelector->SelectedIndex(0);
  f.driver.Click(window.sceneObject(), "SubmitButton");
  f.world.StepFrames(2);
  EXPECT_EQ(f.Count<ScreenSettingsWindowDirector>(), 0u);
  EXPECT_EQ(f.world.TargetFrameRate(), 20);
  EXPECT_EQ(f.world.Prefs().GetInt("FrameRate"), 20);
  EXPECT_EQ(ScreenManager::Current()->Quality(), ScreenManager::QualityLevel::Low);
  auto& screen = Zuq::Engine::Screen::Of(f.world);
  EXPECT_EQ(screen.Width(), 1920);
  EXPECT_EQ(screen.Height(), 1080);
  EXPECT_EQ(screen.Mode(), Zuq::Engine::FullScreenMode::Windowed);
}

// The selector's list keeps its three entries while the window's table is cut to two. Index 2 is
// thus valid for the selector but not for the table, and the warning gives it as index/size, 2/2.
// The quality stays High, and one bad index does not stop the other settings from being applied.
TEST(ScreenSettings, AnIndexPastTheWindowsValuesLeavesThatSettingAndWarns) {
  ScreenFixture f(1920, 1080);
  auto& window = f.Open<ScreenSettingsWindowDirector>(ScreenSettingsWindowDirector::SceneName);
  window.qualities = {ScreenManager::QualityLevel::Low, ScreenManager::QualityLevel::Medium};
  window.qualitySelector->SelectedIndex(2);
  window.frameRateSelector->SelectedIndex(1);
  window.Submit();
  f.world.StepFrames(2);
  EXPECT_EQ(ScreenManager::Current()->Quality(), ScreenManager::QualityLevel::High);
  EXPECT_TRUE(f.LogHas(LogLevel::Warning, "Quality の選択肢に対応する値がありません: 2/2"));
  EXPECT_EQ(f.world.TargetFrameRate(), 20) << "the frame rate is applied all the same";
}

// The selector's index is a position in the list of available locales: "ja" was added first and
// "en" second, so the selected "en" reads as 1. The assertion on the first code guards that order,
// on which the later choice of index 0 depends.
TEST(LocaleSettings, SelectsAmongTheAvailableLocalesInTheirOrder) {
  Fixture f;
  ASSERT_EQ(f.Texts().Locales()[0].code, "ja");
  auto& window = f.Open<LocaleSettingsDirector>(LocaleSettingsDirector::WindowName);
  EXPECT_EQ(window.languageOptionSelector->SelectedIndex(), 1) << "en";
  EXPECT_EQ(f.TextAt(window.sceneObject(), "Language/Option"), "English");

  // A text outside the window, bound before the change, shows that the new locale also reaches
  // texts already on screen and not just those opened later.
  auto& bound = f.world.CreateObject("Bound");
  auto& text = bound.AddComponent<Zuq::Engine::Text>();
  auto& binding = bound.AddComponent<Zuq::Engine::LocalizeStringEvent>();
  BindToText(binding);
  binding.SetStringReference({"SettingsWindows", "Language.Caption"});
  f.world.Step();
  EXPECT_EQ(text.text(), "Language");

  window.languageOptionSelector->SelectedIndex(0);
  window.Submit();
  // The order is part of the check: the locale changes within Submit, the bound text follows in
  // the next frame, and the window is gone one frame later.
  EXPECT_EQ(f.Texts().SelectedLocale()->code, "ja");
  f.world.Step();
  EXPECT_EQ(text.text(), "言語");
  f.world.Step();
  EXPECT_EQ(f.Count<LocaleSettingsDirector>(), 0u);
}

// With no locale selected there is no position to show, so the selector falls back to index 0. In
// the second world a three-entry list faces two locales, so index 2 passes the selector but names
// no locale, and "en" stays selected.
TEST(LocaleSettings, NoListedSelectionReadsTheFirstAndAnIndexPastTheLocalesKeepsTheLocale) {
  {
    Fixture f;
    f.Texts().ClearSelectedLocale();
    auto& window = f.Open<LocaleSettingsDirector>(LocaleSettingsDirector::WindowName);
    EXPECT_EQ(window.languageOptionSelector->SelectedIndex(), 0);
  }
  Fixture f;
  auto& window = f.Open<LocaleSettingsDirector>(LocaleSettingsDirector::WindowName);
  window.languageOptionSelector->settingOptions =
      Zuq::Engine::Ref<SettingOptions>(&f.Numbered("ThreeLocales", 3));
  window.languageOptionSelector->SelectedIndex(2);
  window.Submit();
  EXPECT_EQ(f.Texts().SelectedLocale()->code, "en");
  EXPECT_TRUE(f.LogHas(LogLevel::Warning, "Language の選択肢に対応する値がありません: 2/2"));
}

}  // namespace
}  // namespace Menus

namespace Menus {
namespace {

// Counts the requests, so a test can tell exactly one new layout after a submit from none after a
// cancel.
struct TouchLayout : Zuq::Engine::Component, ITouchUiLauncherLayout {
  int layouts = 0;
  void LayoutEmotionAndStampButtons() override { ++layouts; }
};

struct ControlFixture : Fixture {
  TouchLayout& touch = world.CreateObject("TouchUi").AddComponent<TouchLayout>();
  // Gives every control setting a known value before the window opens. The speed 1.005 equals none
  // of the offered biases on purpose: the window must settle on the nearby 1.0 and not look for an
  // exact match.
  ControlFixture() {
    control.SetKeyMap(Util::ControlInputManager::KeyMapType::EmotionLeftStampRight);
    control.SetIsButtonDownRequiredToControlCamera(false);
    control.SetIsVerticalCameraControlReversed(true);
    control.SetIsHorizontalCameraControlReversed(false);
    control.SetCameraSpeedBias(1.005f);
    world.Prefs().SetInt("IsCameraDirectionFixed", 0);
  }
  ControlSettingsWindowDirector& Open() {
    return Fixture::Open<ControlSettingsWindowDirector>(ControlSettingsWindowDirector::SceneName);
  }
};

TEST(ControlSettings, ReadsEverySettingAndAnUnchangedSubmitStoresThemAsTheyWere) {
  ControlFixture f;
  auto& window = f.Open();
  ASSERT_EQ(window.cameraSpeedBiases, (std::vector<float>{0.5f, 1.0f, 2.0f}));
  std::vector<int> indexes;
  for (const auto* selector :
       {&window.controlTypeSelector, &window.mouseCameraControlTypeSelector,
        &window.cameraVerticalControlTypeSelector, &window.cameraHorizontalControlTypeSelector,
        &window.cameraSpeedSelector, &window.cameraFollowTypeSelector}) {
    indexes.push_back((*selector)->SelectedIndex());
  }
  // In selector order: key map, mouse camera, vertical, horizontal, speed, follow. A reversal that
  // is on reads as 1. The mouse camera and the follow run the other way: there a false or 0
  // setting stands at index 1, so their 1s mean "not required" and "not fixed".
  EXPECT_EQ(indexes, (std::vector<int>{1, 1, 1, 0, 1, 1}));
  EXPECT_FALSE(window.mouseCameraControlTypeSelector->sceneObject().ActiveSelf()) << "hidden";

  f.driver.Click(window.sceneObject(), "SubmitButton");
  f.world.StepFrames(2);
  EXPECT_EQ(f.Count<ControlSettingsWindowDirector>(), 0u);
  auto& prefs = f.world.Prefs();
  EXPECT_EQ(prefs.GetString("KeyMap"), "EmotionLeftStampRight");
  // These reads default to -1 because 0 is a legitimate stored value here. With a default of 0, a
  // key that was never saved would pass unnoticed.
  EXPECT_EQ(prefs.GetInt("IsButtonDownRequiredToControlCamera", -1), 0) << "a stored 0 kept";
  EXPECT_EQ(prefs.GetInt("IsVerticalCameraControlReversed", -1), 1);
  EXPECT_EQ(prefs.GetInt("IsHorizontalCameraControlReversed", -1), 0);
  // The speed is written from the table, cameraSpeedBiases[1], so even an untouched submit turns
  // 1.005 into exactly 1.0.
  EXPECT_EQ(prefs.GetFloat("CameraSpeedBias"), 1.0f);
  EXPECT_EQ(prefs.GetInt("IsCameraDirectionFixed", -1), 0);
  EXPECT_EQ(f.touch.layouts, 1);
}

TEST(ControlSettings, SubmitWritesTheChosenValuesAndACancelNothing) {
  {
    ControlFixture f;
    auto& window = f.Open();
    window.controlTypeSelector->SelectedIndex(0);
    window.cameraHorizontalControlTypeSelector->SelectedIndex(1);
    window.cameraSpeedSelector->SelectedIndex(2);
    // Index 0 of the follow selector means a fixed direction, so 1 is the value stored for it.
    window.cameraFollowTypeSelector->SelectedIndex(0);
    window.Submit();
    // No frame is stepped after Submit: the values must be live and saved by the time it returns.
    EXPECT_EQ(f.control.KeyMap(), Util::ControlInputManager::KeyMapType::StampLeftEmotionRight);
    EXPECT_TRUE(f.control.IsHorizontalCameraControlReversed());
    EXPECT_EQ(f.control.CameraSpeedBias(), 2.0f);
    EXPECT_EQ(f.world.Prefs().GetInt("IsCameraDirectionFixed", -1), 1);
  }
  ControlFixture f;
  auto& window = f.Open();
  window.cameraSpeedSelector->SelectedIndex(2);
  f.driver.Click(window.sceneObject(), "CancelButton");
  f.world.StepFrames(2);
  EXPECT_EQ(f.control.CameraSpeedBias(), 1.005f);
  // The fixture set the key map on the control manager, but that alone stores nothing. The "none"
  // default coming back shows that the cancel saved nothing either.
  EXPECT_EQ(f.world.Prefs().GetString("KeyMap", "none"), "none");
  EXPECT_EQ(f.touch.layouts, 0);
}

// The speed list still offers three entries against two biases, so index 2 has no value and the
// speed keeps its 1.005. The touch object is destroyed before the window opens, so the submit must
// also get through when there is nobody to ask for a new layout.
TEST(ControlSettings, ASpeedPastTheBiasesLeavesTheSpeedAndWithoutTouchControlsNothingIsAsked) {
  ControlFixture f;
  f.world.Destroy(f.touch.sceneObject());
  auto& window = f.Open();
  window.cameraSpeedBiases = {0.5f, 1.0f};
  window.cameraSpeedSelector->SelectedIndex(2);
  window.Submit();
  EXPECT_EQ(f.control.CameraSpeedBias(), 1.005f);
  EXPECT_TRUE(f.LogHas(LogLevel::Warning, "CameraSpeed の選択肢に対応する値がありません: 2/2"));
}

// Unlike the sound window, which describes the whole list, this one describes the chosen entry.
// Its texts therefore have to change when the index moves from 1 to 2 while the focus stays on the
// same selector.
TEST(ControlSettings, TheFocusedSelectorShowsItsEntrysNameAndDescriptionFollowingEachStep) {
  ControlFixture f;
  auto& window = f.Open();
  auto& root = window.sceneObject();
  f.events.SetSelected(&window.cameraSpeedSelector->focusTarget->sceneObject());
  f.world.StepFrames(2);
  EXPECT_EQ(f.TextAt(root, "SelectedOptionName"), "Normal");
  EXPECT_EQ(f.TextAt(root, "Description"), "The camera turns at normal speed.");
  window.cameraSpeedSelector->MoveNext();
  f.world.StepFrames(2);
  EXPECT_EQ(f.TextAt(root, "SelectedOptionName"), "Fast");
  EXPECT_EQ(f.TextAt(root, "Description"), "The camera turns at double speed.");
  f.events.SetSelected(&root.transform().Find("CancelButton")->sceneObject());
  f.world.StepFrames(2);
  EXPECT_EQ(f.TextAt(root, "SelectedOptionName"), "");
  EXPECT_EQ(f.TextAt(root, "Description"), "");
}

}  // namespace
}  // namespace Menus

namespace Menus {
namespace {

// Each case gets a fresh world, so a lock held by the previous window cannot refuse the next
// opening. The openers take no world argument, so the fixture has to exist before they are called.
TEST(SettingsWindows, EachOpenerOpensItsWindowUnderTheCategoryLock) {
  struct Case {
    const char* name;
    void (*open)();
    bool (*isOpen)(Fixture&);
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointers of Case; a
  // capture would not compile.
  const Case cases[] = {
      {"sound", SoundSettingsWindowDirector::ShowSoundSettings,
       [](Fixture& f) { return f.Count<SoundSettingsWindowDirector>() == 1; }},
      {"screen", ScreenSettingsWindowDirector::ShowScreenSettings,
       [](Fixture& f) { return f.Count<ScreenSettingsWindowDirector>() == 1; }},
      {"control", ControlSettingsWindowDirector::ShowControlSettings,
       [](Fixture& f) { return f.Count<ControlSettingsWindowDirector>() == 1; }},
      {"language", LocaleSettingsDirector::ShowLocaleSettings,
       [](Fixture& f) { return f.Count<LocaleSettingsDirector>() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.open();
    c.open();  // refused: the first opening holds the lock
    EXPECT_TRUE(f.world.StepUntil([&] { return c.isOpen(f); }, 10));
    // The extra frames give a wrongly accepted second opening time to show up as a second window.
    f.world.StepFrames(3);
    EXPECT_TRUE(c.isOpen(f)) << "one window";
    EXPECT_EQ(f.world.Log().Count(LogLevel::Error), 0u);
  }
}

}  // namespace
}  // namespace Menus
