// The debug options through the console, over stand-ins for what the layers above provide.

#include "foundation/debug/debug_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/debug_console.h"
#include "engine/physics/physics_world.h"
#include "engine/render/lod_group.h"
#include "engine/render/post_processing.h"
#include "engine/render/renderer.h"
#include "engine/world.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/screen/screen_manager.h"
#include "foundation/settings/general_settings.h"
#include "foundation/settings/settings_testing.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using Zuq::Engine::DebugValue;

// It is both a component and the interface the option works through, so adding it to a scene
// object is enough for the option to reach it. The test then sets or reads the plain field
// directly.
class FakeVideoVolume : public Zuq::Engine::Component, public IVideoVolume {
 public:
  float volume = 0;
  float RawVideoVolume() const override { return volume; }
  void SetRawVideoVolume(float v) override { volume = v; }
};

class FakeCameraFrame : public Zuq::Engine::Component, public ICameraFrameOverlay {
 public:
  bool visible = false;
  bool IsVisible() const override { return visible; }
  void SetIsVisible(bool v) override { visible = v; }
};

class FakeLocalPlayer : public Zuq::Engine::Component, public ILocalPlayerName {
 public:
  std::string name = "Alice";
  void UpdateDisplayName(std::string_view n) override { name = n; }
};

// No methods are needed, because showing or hiding the clock is seen only in whether its scene
// object is active.
class FakeClockText : public Zuq::Engine::Component, public INetworkClockText {};

// Each test gets a fresh world with the page already installed and acts through the console as a
// tester would. Whatever else an option reaches is absent until the test adds it, so the resting
// values can be checked first.
class DebugOptionsTest : public ::testing::Test {
 protected:
  // The type asked for must be the one the option holds. An int option read as bool makes std::get
  // throw, which fails the test.
  bool GetBool(const char* name) { return std::get<bool>(console_.Get(name)); }
  int GetInt(const char* name) { return std::get<int>(console_.Get(name)); }
  template <class T>
  T& Add(const char* name = "Hook") {
    return world_.CreateObject(name).AddComponent<T>();
  }
  // The id is what the switches look the holder up by; the object's name merely matches it.
  GeneralSettingsHolder& MainSettings() {
    return Testing::AddConfigured<GeneralSettingsHolder>(
        world_, "MainSettings", [](GeneralSettingsHolder& h) { h.id = "MainSettings"; });
  }

  // The order of these three members matters: they are initialized as declared, so the world
  // exists before the page is installed in it and before its console is fetched.
  Zuq::Engine::World world_;
  DebugOptions& options_ = DebugOptions::Install(world_);
  Zuq::Engine::DebugConsole& console_ = Zuq::Engine::DebugConsole::Of(world_);
};

TEST_F(DebugOptionsTest, TheConsoleShowsTheOptionsByCategory) {
  EXPECT_EQ(DebugOptions::Current(world_), &options_);
  EXPECT_THAT(console_.Categories(),
              ElementsAre("InGame", "Field", "Time", "Account", "PostEffect", "LevelOfDetail"));
  // One option for each entry of kFieldSwitches.
  EXPECT_EQ(console_.OptionsIn("Field").size(), 16u);
  EXPECT_EQ(console_.Find("TargetFrameRate")->range->min, 10);
  EXPECT_EQ(console_.Find("RenderOfLodLevel2")->kind, Zuq::Engine::DebugOptionKind::ReadOnlyInt);
  EXPECT_EQ(console_.Find("Refresh")->kind, Zuq::Engine::DebugOptionKind::Action);
}

TEST_F(DebugOptionsTest, TargetFrameRateSetsTheEngineAndReadsItsKeptValue) {
  EXPECT_EQ(GetInt("TargetFrameRate"), 30);  // kept, whatever the engine runs at
  console_.Set("TargetFrameRate", 45);
  EXPECT_EQ(world_.TargetFrameRate(), 45);
  EXPECT_EQ(GetInt("TargetFrameRate"), 45);
  // 61 lies outside the option's range and is refused before the page or the engine sees it, so
  // the 45 set above stays.
  EXPECT_THROW(console_.Set("TargetFrameRate", 61), std::out_of_range);
  EXPECT_EQ(world_.TargetFrameRate(), 45);
}

TEST_F(DebugOptionsTest, VideoVolumeIsThePercentOfTheRawVolumeTruncated) {
  EXPECT_EQ(GetInt("YoutubeVolume"), 0);
  console_.Set("YoutubeVolume", 40);  // nothing to change: no audio manager
  auto& volume = Add<FakeVideoVolume>();
  // 0.555 x 100 is 55.5, which truncates to 55 where rounding would give 56. The write below goes
  // the other way: 20 becomes 0.2.
  volume.volume = 0.555f;
  EXPECT_EQ(GetInt("YoutubeVolume"), 55);
  console_.Set("YoutubeVolume", 20);
  EXPECT_FLOAT_EQ(volume.volume, 0.2f);
}

TEST_F(DebugOptionsTest, PlayerCollisionSwitchesTheOwnPlayerLayerAgainstThreeOthers) {
  const auto& layers = Zuq::Engine::PhysicsWorld::Of(world_).Layers();
  // Reads the live collision matrix for layer 8 against every layer, 8 itself included. Layers are
  // visited in ascending order, so the expected lists must be ascending too.
  const auto ignored = [&] {
    std::vector<int> out;
    for (int layer = 0; layer < Zuq::Engine::kLayerCount; ++layer) {
      if (layers.GetIgnoreLayerCollision(8, layer)) out.push_back(layer);
    }
    return out;
  };
  EXPECT_TRUE(GetBool("PlayerCollision"));
  console_.Set("PlayerCollision", false);
  EXPECT_THAT(ignored(), ElementsAre(0, 2, 9));
  EXPECT_FALSE(GetBool("PlayerCollision"));
  console_.Set("PlayerCollision", true);
  EXPECT_TRUE(ignored().empty());
}

TEST_F(DebugOptionsTest, SwitchesReadTheMainSettingsAndReachTheirAppliersAtOnce) {
  EXPECT_FALSE(GetBool("Hub"));
  EXPECT_TRUE(GetBool("ProfileCardQr"));  // no holder at all
  console_.Set("Hub", true);              // nothing to write to
  GeneralSettingsHolder& holder = MainSettings();
  // Only two keys are given, so every other switch below is read as absent although the holder
  // exists.
  holder.JsonChangeHandler(R"({"isHubOpen": false, "isTheaterOpen": true})");
  auto& applier = Add<GeneralSettingsApplierBool>("Applier");
  applier.settingsHolderId = "MainSettings";
  applier.key = "isHubOpen";
  std::vector<bool> applied;
  applier.onUpdate.Add([&](bool v) { applied.push_back(v); });
  world_.Step();

  EXPECT_FALSE(GetBool("Hub"));
  EXPECT_TRUE(GetBool("Theater"));
  EXPECT_FALSE(GetBool("MainStreet"));    // absent
  EXPECT_TRUE(GetBool("ProfileCardQr"));  // absent from the holder
  // There is no world step between this write and the check. The applier's second value must
  // therefore arrive during the write; its first, false, came from the step above.
  console_.Set("Hub", true);
  EXPECT_THAT(applied, ElementsAre(false, true));
  EXPECT_TRUE(holder.GetBool("isHubOpen"));
  console_.Set("ProfileCardQr", false);
  EXPECT_FALSE(GetBool("ProfileCardQr"));
  // The key was missing from the JSON, so the write has added it to the holder.
  EXPECT_FALSE(holder.GetBool("isEnabledProfileCardQr"));
}

TEST_F(DebugOptionsTest, SceneHooksAreReachedWhenPresent) {
  // Absent: resting values, and writes change nothing.
  EXPECT_FALSE(GetBool("ShowCameraFrame"));
  EXPECT_FALSE(GetBool("ShowNetworkClock"));
  console_.Set("ShowCameraFrame", true);
  console_.Set("ShowNetworkClock", true);
  // With no player present the action has to finish quietly; an exception here would fail the
  // test.
  console_.Invoke("ClearMyPlayerName");

  auto& frame = Add<FakeCameraFrame>();
  auto& player = Add<FakeLocalPlayer>();
  auto& clockText = Add<FakeClockText>("Clock");
  // Hidden before the first read, so the option has to find an inactive object; otherwise the
  // write below could never show it again.
  clockText.sceneObject().SetActive(false);
  EXPECT_FALSE(GetBool("ShowNetworkClock"));  // found though inactive
  console_.Set("ShowNetworkClock", true);
  EXPECT_TRUE(clockText.sceneObject().ActiveSelf());
  EXPECT_TRUE(GetBool("ShowNetworkClock"));
  console_.Set("ShowCameraFrame", true);
  EXPECT_TRUE(frame.visible);
  console_.Invoke("ClearMyPlayerName");
  EXPECT_EQ(player.name, "");

  console_.Set("PhotoMode", true);
  // The test adds no screen manager itself, so its presence is asserted before the pointer is
  // used.
  ASSERT_NE(ScreenManager::Current(), nullptr);
  EXPECT_TRUE(ScreenManager::Current()->IsPhotoModeEnabled());
  EXPECT_TRUE(GetBool("PhotoMode"));
}

TEST_F(DebugOptionsTest, AdministratorIsWrittenOnlyInADevelopmentBuild) {
  auto& source = Add<Testing::FakeConnectionSource>();
  source.administrator = false;
  // The refusal comes first, while the flag is still false, so a write that slipped through would
  // be seen. The same source then accepts the same write once the build flag is on.
  Zuq::Engine::Application::Of(world_).isDevelopmentBuild = false;
  console_.Set("Administrator", true);
  EXPECT_FALSE(GetBool("Administrator"));
  EXPECT_EQ(source.administrator, false);
  EXPECT_TRUE(world_.Log().Contains(Zuq::Engine::LogLevel::Warning,
                                    std::string(DebugOptions::kAdministratorRefused)));

  Zuq::Engine::Application::Of(world_).isDevelopmentBuild = true;
  console_.Set("Administrator", true);
  EXPECT_TRUE(GetBool("Administrator"));
}

TEST_F(DebugOptionsTest, WithoutANetworkClockTheOffsetIsKept) {
  console_.Set("OffsetHour", 2);
  EXPECT_EQ(GetInt("OffsetHour"), 2);
  EXPECT_FALSE(options_.UpdateNetworkClockOffset());
  // This is the second way to lack a clock: a connection source exists but has no client. The
  // earlier part had no source at all, and the shift is kept in both cases.
  auto& source = Add<Testing::FakeConnectionSource>();  // connected to no client
  (void)source;
  console_.Set("OffsetMinute", 30);
  EXPECT_EQ(GetInt("OffsetMinute"), 30);
  EXPECT_FALSE(options_.UpdateNetworkClockOffset());
}

TEST_F(DebugOptionsTest, PostEffectsAreCachedOnlyOnceFound) {
  EXPECT_FALSE(GetBool("Bloom"));  // no volume: false, and nothing cached
  auto& volume = Add<Zuq::Engine::PostProcessVolume>("Volume");
  // Had either of these early false reads been cached, the Bloom read after the effects are added
  // would still be false.
  EXPECT_FALSE(GetBool("Bloom"));  // no profile
  volume.profile = std::make_shared<Zuq::Engine::PostProcessProfile>();
  auto dof = std::make_shared<Zuq::Engine::PostProcessEffectSettings>(
      Zuq::Engine::PostProcessEffectSettings{"DepthOfField", false});
  // This effect's name carries the suffix "Settings" while the other has the bare name; both are
  // found.
  auto bloom = std::make_shared<Zuq::Engine::PostProcessEffectSettings>(
      Zuq::Engine::PostProcessEffectSettings{"BloomSettings", true});
  volume.profile->settings = {dof, bloom};
  EXPECT_TRUE(GetBool("Bloom"));
  EXPECT_FALSE(GetBool("DepthOfField"));
  EXPECT_FALSE(GetBool("ColorGrading"));  // no such effect

  // Switched off behind the option's back: the read still gives the true it cached at its first
  // successful look.
  bloom->active = false;
  EXPECT_TRUE(GetBool("Bloom"));  // the cached value
  // A write goes through to the effect itself and not just to the cached value.
  console_.Set("DepthOfField", true);
  EXPECT_TRUE(dof->active);
  console_.Set("ColorGrading", true);  // nothing to switch, nothing cached
  EXPECT_FALSE(GetBool("ColorGrading"));
}

class LodTest : public DebugOptionsTest {
 protected:
  // A group whose children are named by their level, each with a renderer one level down.
  Zuq::Engine::LodGroup& Group(const char* name, int levels, std::vector<bool> visible = {}) {
    // Takes at most 3 levels, one for each suffix. Three levels get the thresholds 0.6, 0.4 and
    // 0.2, highest first, and group "A" gets the children "A_10000", "A_5000" and "A_3000".
    auto& object = world_.CreateObject(name);
    auto& group = object.AddComponent<Zuq::Engine::LodGroup>();
    std::vector<Zuq::Engine::Lod> lods;
    static constexpr const char* kSuffixes[] = {"_10000", "_5000", "_3000"};
    for (int i = 0; i < levels; ++i) {
      auto& child = world_.CreateObject(std::string(name) + kSuffixes[i], &object.transform());
      auto& mesh = world_.CreateObject("Mesh", &child.transform());
      auto& renderer = mesh.AddComponent<Zuq::Engine::Renderer>();
      // Levels beyond the end of the visible list are hidden; the bounds test must come first,
      // since the list may be shorter than the number of levels or empty.
      renderer.SetVisible(i < static_cast<int>(visible.size()) && visible[i]);
      lods.push_back({0.6f - 0.2f * static_cast<float>(i), {&renderer}});
    }
    group.SetLods(std::move(lods));
    return group;
  }
};

TEST_F(LodTest, ThresholdsReadTheirDefaultsAndSetOneLevelOfEveryGroup) {
  // No group exists yet, so these are the page's own defaults.
  EXPECT_EQ(GetInt("LodLevel1"), 100);
  EXPECT_EQ(GetInt("LodLevel2"), 70);
  EXPECT_EQ(GetInt("LodLevel3"), 0);
  auto& a = Group("A", 3);
  auto& b = Group("B", 2);
  console_.Set("LodLevel1", 50);
  console_.Set("LodLevel3", 5);  // B has no third level and keeps its two
  EXPECT_EQ(GetInt("LodLevel1"), 50);
  // 50 percent becomes 0.5 in both groups, while the second level of A keeps the 0.4 it was built
  // with.
  EXPECT_FLOAT_EQ(a.GetLods()[0].screenRelativeTransitionHeight, 0.5f);
  EXPECT_FLOAT_EQ(b.GetLods()[0].screenRelativeTransitionHeight, 0.5f);
  EXPECT_FLOAT_EQ(a.GetLods()[1].screenRelativeTransitionHeight, 0.4f);
  EXPECT_FLOAT_EQ(a.GetLods()[2].screenRelativeTransitionHeight, 0.05f);
  EXPECT_EQ(b.LodCount(), 2);
  // Changing a threshold must not lose the renderers listed for that level.
  EXPECT_EQ(a.GetLods()[0].renderers[0].Get()->sceneObject().Name(), "Mesh");
}

TEST_F(LodTest, RefreshCountsTheChildrenWithAVisibleRendererByTheirNames) {
  // Level 0 is drawn only in A, level 1 only in B and level 2 only in A, so each count is 1. C
  // adds nothing: its own level is hidden, and its visible child "Other" has no level suffix.
  Group("A", 3, {true, false, true});
  Group("B", 2, {false, true});
  auto& other = world_.CreateObject("Other", &Group("C", 1, {false}).transform());
  other.AddComponent<Zuq::Engine::Renderer>().SetVisible(true);  // a child named otherwise
  std::vector<std::string> changed;
  console_.PropertyChanged().Add([&](const std::string& name) { changed.push_back(name); });
  console_.Invoke("Refresh");
  EXPECT_EQ(GetInt("RenderOfLodLevel0"), 1);
  EXPECT_EQ(GetInt("RenderOfLodLevel1"), 1);
  EXPECT_EQ(GetInt("RenderOfLodLevel2"), 1);
  EXPECT_EQ(changed.size(), 9u);  // the three counts after each of the three groups
  console_.Invoke("Refresh");
  // Counts that were added to the earlier ones would give 2 here.
  EXPECT_EQ(GetInt("RenderOfLodLevel0"), 1);  // counted afresh
}

}  // namespace
}  // namespace Util
