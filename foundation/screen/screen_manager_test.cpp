// Screen settings: quality levels by name, the resolution scale per level, the photo mode, the
// window and the stored frame rate.

#include "foundation/screen/screen_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/screen.h"
#include "engine/world.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using Level = ScreenManager::QualityLevel;

// Gives each test its own World, so levels, preferences and log entries do not carry over. Members
// are initialised in declaration order: quality_ is taken from world_ and must stay below it.
class ScreenManagerTest : public ::testing::Test {
 protected:
  // The component has woken when this returns, so a test sets stored preferences and engine levels
  // before calling it.
  ScreenManager& Make() { return world_.CreateObject("Screen").AddComponent<ScreenManager>(); }
  Zuq::Engine::World world_;
  Zuq::Engine::QualitySettings& quality_ = Zuq::Engine::QualitySettings::Of(world_);
};

TEST_F(ScreenManagerTest, QualityFollowsTheEngineLevelsByName) {
  // Starts at Low, so the first value the listener sees differs from the later Medium.
  quality_.SetQualityLevel(0);
  ScreenManager& screen = Make();
  std::vector<Level> seen;
  screen.AddOnQualityLevelChanged(nullptr, [&](Level l) { seen.push_back(l); });
  screen.Quality(Level::Medium);
  screen.Quality(Level::Medium);
  EXPECT_EQ(quality_.Current(), 1);
  EXPECT_THAT(seen, ElementsAre(Level::Low, Level::Medium));  // at once, then one change
  // Medium is index 1 of the default {1, 1, 2} and High is index 2.
  EXPECT_FLOAT_EQ(screen.WebViewResolutionScale(), 1.0f);
  screen.Quality(Level::High);
  EXPECT_FLOAT_EQ(screen.WebViewResolutionScale(), 2.0f);
  // High is index 2, past the end of two elements, so the first one, 3, is used.
  screen.webViewResolutionScales = {3.0f, 4.0f};
  EXPECT_FLOAT_EQ(screen.WebViewResolutionScale(), 3.0f);
}

TEST_F(ScreenManagerTest, WithoutALevelOfThatNameIndexZeroIsUsed) {
  quality_.SetNames({"Fast", "High"});
  // Starts on High at index 1, so that the fall back to index 0 is a real change.
  quality_.SetQualityLevel(1);
  ScreenManager& screen = Make();
  screen.Quality(Level::Medium);
  EXPECT_EQ(quality_.Current(), 0);
  EXPECT_EQ(screen.Quality(), Level::High);  // "Fast" is none of the three
}

TEST_F(ScreenManagerTest, AnUnknownLevelAtWakeIsWarned) {
  quality_.SetNames({"Ultra"});
  quality_.SetQualityLevel(0);
  Make();
  EXPECT_TRUE(world_.Log().Contains(Zuq::Engine::LogLevel::Warning,
                                    "未知のクオリティレベルが指定されています: Ultra"));
}

TEST_F(ScreenManagerTest, PhotoModeListenersGetTheFlagAtOnceAndOnEverySet) {
  ScreenManager& screen = Make();
  std::vector<bool> seen;
  // Set before anyone listens: the first true in the list comes from subscribing, the second from
  // a set that keeps the flag.
  screen.IsPhotoModeEnabled(true);
  screen.AddOnPhotoModeChanged(nullptr, [&](bool v) { seen.push_back(v); });
  screen.IsPhotoModeEnabled(true);
  EXPECT_THAT(seen, ElementsAre(true, true));
}

TEST_F(ScreenManagerTest, TheStoredFrameRateIsTheTargetAtWakeAndIsSaved) {
  world_.Prefs().SetInt("FrameRate", 45);
  ScreenManager& screen = Make();
  EXPECT_EQ(world_.TargetFrameRate(), 45);
  screen.FrameRate(30);
  screen.SaveSettings();
  EXPECT_EQ(world_.Prefs().GetInt("FrameRate"), 30);
}

TEST_F(ScreenManagerTest, WindowSizeAndFullScreen) {
  ScreenManager& screen = Make();
  auto& display = Zuq::Engine::Screen::Of(world_);
  screen.IsExclusiveFullScreen(false);
  EXPECT_EQ(display.Mode(), Zuq::Engine::FullScreenMode::Windowed);
  // A full-screen window is not exclusive, so setting false must not turn it into Windowed.
  display.SetMode(Zuq::Engine::FullScreenMode::FullScreenWindow);
  screen.IsExclusiveFullScreen(false);
  EXPECT_EQ(display.Mode(), Zuq::Engine::FullScreenMode::FullScreenWindow);
  screen.IsExclusiveFullScreen(true);
  screen.WindowSize({1280.9f, 720.2f});
  EXPECT_EQ(display.Width(), 1280);
  EXPECT_EQ(display.Height(), 720);
  EXPECT_TRUE(screen.IsExclusiveFullScreen());
  screen.IsExclusiveFullScreen(false);
  EXPECT_FALSE(screen.IsExclusiveFullScreen());
}

}  // namespace
}  // namespace Util
