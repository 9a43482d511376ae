// The profile-card windows' small pieces: picture tables, the pose lookup by race, the font by
// language, the photo-mode switch and the repeating button.

#include "menus/menu/menu_assets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/screen/screen_manager.h"
#include "menus/testing/menus_world.h"
#include "startup/auth/race.h"

namespace Menus {
namespace {

using Zuq::Engine::Image;
using Zuq::Engine::Texture;

TEST(TextureSet, ApplyShowsAPictureWithinTheTableAndTurnsTheImageOffOtherwise) {
  Testing::MenusWorld f;
  auto& set = f.world.LoadSettingsAsset<TextureSet>("Frames");
  auto first = std::make_shared<const Texture>("Frame0", 64, 64);
  auto third = std::make_shared<const Texture>("Frame2", 64, 64);
  set.items = {first, nullptr, third};
  struct Case {
    int index;
    Picture shown;  // none: the image goes off
  };
  // Indexes -1 and 3 lie just outside the three-slot table, and 1 is the empty slot inside it, so
  // the two reasons for turning the image off are tried apart.
  const Case cases[] = {{-1, nullptr}, {3, nullptr}, {1, nullptr}, {0, first}, {2, third}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A new image for each case, so that its enabled state, picture and redraw marks come from
    // this one Apply and not from the case before.
    auto& image = f.world.CreateObject("Image").AddComponent<Image>();
    set.Apply(image, c.index);
    EXPECT_EQ(image.Enabled(), c.shown != nullptr);
    EXPECT_EQ(image.picture, c.shown);
    EXPECT_EQ(image.RedrawMarks(), c.shown ? 1 : 0);
    EXPECT_EQ(set.GetItem(c.index), c.shown);
  }
}

TEST(TextureAndDescriptionSet, ReadsAnswerNoneOutsideTheTable) {
  Testing::MenusWorld f;
  auto& set = f.world.LoadSettingsAsset<TextureAndDescriptionSet>("Badges");
  auto badge = std::make_shared<const Texture>("Badge", 32, 32);
  set.items = {{badge, Zuq::Engine::LocalizedString("Badges", "First")}};
  // With one entry in the table, -1 and 1 are the nearest indexes on either side of the only valid
  // one, 0.
  for (int outside : {-1, 1}) {
    EXPECT_EQ(set.GetSprite(outside), nullptr);
    EXPECT_FALSE(set.GetDescription(outside));
    auto& image = f.world.CreateObject("Image").AddComponent<Image>();
    set.Apply(image, outside);
    EXPECT_FALSE(image.Enabled());
  }
  auto& image = f.world.CreateObject("Image").AddComponent<Image>();
  set.Apply(image, 0);
  EXPECT_TRUE(image.Enabled());
  EXPECT_EQ(image.picture, badge);
  EXPECT_EQ(image.RedrawMarks(), 1);
  EXPECT_EQ(set.GetDescription(0)->EntryReference(), "First");

  auto& strings = f.world.LoadSettingsAsset<LocalizedStringSet>("Names");
  strings.items = {Zuq::Engine::LocalizedString("Names", "A")};
  EXPECT_TRUE(strings.GetItem(0));
  EXPECT_FALSE(strings.GetItem(1));
  EXPECT_FALSE(strings.GetItem(-1));
}

TEST(ProfileCardPoseSettings, ARaceTakesItsListAndAPosePastItIsNone) {
  Testing::MenusWorld f;
  auto& poses = f.world.LoadSettingsAsset<ProfileCardPoseSettings>("Poses");
  using List = ProfileCardPoseSettings::PoseList;
  // Each list's single pose carries the list's number as its distance.
  for (std::size_t i = 0; i < ProfileCardPoseSettings::kPoseListCount; ++i) {
    // One pose per list makes index 0 valid and 1 the first index past the end, whichever list a
    // race leads to.
    poses.lists[i] = {{static_cast<float>(i), 0, 0, 30}};
  }
  struct Case {
    std::uint8_t race;
    List list;
  };
  // Together the cases reach all eight lists. The distance written above identifies the list that
  // was read: race 242 leads to RXF, enumerator 1, so its pose 0 must have positionZ 1, and race
  // 229 leads to PWV and must give 7.
  const Case cases[] = {
      {242, List::RXF},  // SET02, built on RXF
      {255, List::RXM},  // XAN: any other race
      {247, List::LZM},  // OWD
      {6, List::TQM},   {7, List::TQF},   {0, List::RXM},   {1, List::RXF},
      {229, List::PWV}, {250, List::KOY}, {228, List::LZF}, {100, List::RXM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.race));
    EXPECT_EQ(ProfileCardPoseSettings::ListOf(c.race), c.list);
    auto pose = poses.GetItem(c.race, 0);
    // An assertion and not an expectation, because the next line dereferences the pose.
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->positionZ, static_cast<float>(c.list));
    EXPECT_FALSE(poses.GetItem(c.race, 1));
    EXPECT_FALSE(poses.GetItem(c.race, -1));
  }
}

TEST(LocalizeStringEventWithFontSettings, RaisesAFontOnlyWhenTheLanguagesFontChanges) {
  Testing::MenusWorld f;
  f.Texts().AddLocale({"fr", "French"});
  // Each locale's text is its own name, so a recorded text tells which language it was resolved
  // in.
  for (const char* locale : {"en", "ja", "fr"}) f.AddTable(locale, "T", {{"Hello", locale}});
  auto f1 = std::make_shared<const Zuq::Engine::Font>("F1");
  auto f2 = std::make_shared<const Zuq::Engine::Font>("F2");
  auto& binding = f.world.CreateObject("Label").AddComponent<LocalizeStringEventWithFontSettings>();
  // There is no entry for "fr", and the entry for "en" comes second, so a lookup that took the
  // first entry regardless of language would fail at the first check.
  binding.fonts = {{"ja", f1}, {"en", f2}};
  std::vector<std::string> events;  // fonts and texts in the order they came
  binding.onUpdateFont.Add([&](const std::shared_ptr<const Zuq::Engine::Font>& font) {
    events.push_back("font " + font->Name());
  });
  binding.OnUpdateString().Add([&](const std::string& text) { events.push_back(text); });
  binding.SetStringReference({"T", "Hello"});
  f.world.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"font F2", "en"}));
  EXPECT_EQ(binding.CurrentFont(), f2);
  // A refresh raises the text again although nothing changed; the font is compared with the
  // current one and stays silent.
  binding.RefreshString();
  f.world.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"font F2", "en", "en"})) << "the same font";
  // "fr" has no font of its own, so the first entry, F1, is taken. It differs from the current F2
  // and is therefore raised, ahead of the text.
  f.Texts().SelectLocale("fr");
  f.world.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"font F2", "en", "en", "font F1", "fr"}))
      << "an unlisted language falls back to the first";
}

TEST(PhotoModeApplier, RaisesPhotoModeXorInvertWhileEnabled) {
  for (bool invert : {true, false}) {
    SCOPED_TRACE(invert ? "invert" : "no invert");
    Testing::MenusWorld f;
    auto* screen = Util::ScreenManager::Singleton();
    auto& applier = f.world.CreateObject("Applier").AddComponent<PhotoModeApplier>();
    // Switched off first, so that invert and the listener are in place before the enable that
    // raises the current state.
    applier.SetEnabled(false);
    applier.invert = invert;
    std::vector<bool> raised;
    applier.onPhotoModeChanged.Add([&](bool value) { raised.push_back(value); });
    applier.SetEnabled(true);
    screen->IsPhotoModeEnabled(true);
    // With invert true, photo mode off gives false XOR true = true, and on gives false; with
    // invert false both values flip. The first value comes from the enable itself, without a
    // change of the mode.
    EXPECT_EQ(raised, (std::vector<bool>{invert, !invert})) << "at enable while off, then on";
    applier.SetEnabled(false);
    screen->IsPhotoModeEnabled(false);
    EXPECT_EQ(raised.size(), 2u) << "nothing while disabled";
  }
}

TEST(SensitiveButton, ClicksAtThePressAndEachIntervalHeldButNotAtTheRelease) {
  struct Case {
    float interval;
    int framesHeld;
    int clicks;
  };
  // A frame lasts 1/16 s, so 0.25 s is exactly four frames, and the held time must exceed it: the
  // first repeat comes at frame 5. What is left over carries on, so the next ones come at 9, 13
  // and 17. Fifteen frames give 1 + 3 clicks and seventeen give 1 + 4; restarting from zero at
  // each click would give only 4 for seventeen. Interval 0 turns repeating off.
  const Case cases[] = {{0.25f, 0, 1}, {0.25f, 15, 4}, {0.25f, 17, 5}, {0, 17, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << " s, " << c.framesHeld << " frames");
    Testing::MenusWorld f;
    const auto frame = Zuq::Engine::TimeSpan::FromFrameRate(16);
    auto& canvas = f.world.CreateObject("Canvas");
    canvas.AddComponent<Zuq::Engine::RectTransform>();
    canvas.AddComponent<Zuq::Engine::Canvas>();
    auto& object = f.world.CreateObject("Repeat", &canvas.transform());
    object.AddComponent<Zuq::Engine::RectTransform>();
    auto& button = object.AddComponent<SensitiveButton>();
    button.interval = c.interval;
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    f.driver.Press(canvas, "Repeat");
    EXPECT_EQ(clicks, 1) << "at the press";
    f.world.StepFrames(c.framesHeld, frame);
    f.driver.Release(canvas, "Repeat");
    // Eight more frames are half a second, twice the longest interval here, so a click at the
    // release or a repeat that went on after it would show in the count.
    f.world.StepFrames(8, frame);
    EXPECT_EQ(clicks, c.clicks);
  }
}

}  // namespace
}  // namespace Menus
