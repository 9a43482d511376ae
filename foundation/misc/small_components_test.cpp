/*
 * Steps small worlds by a fixed time and checks which objects survive. The animation tests share a
 * fixture that builds an effect with one playing state and watches it through a reference that
 * turns false once the object is destroyed. The menu test checks the flag and an empty log.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/misc/doomed_animation.h"
#include "foundation/misc/other_player_menu.h"

namespace Util {
namespace {

using namespace Zuq::Engine;

// A power of two, so it is exact in binary and four steps add up to exactly 0.25 s, the length of
// both states.
constexpr TimeSpan kSixteenth = TimeSpan::FromSeconds(0.0625);

struct DoomedTest : ::testing::Test {
  World world;
  Ref<SceneObject> effect = &world.CreateObject("Sparkle");
  Animator* animator = nullptr;

  // An effect whose animator starts in `first`: "Burst" plays 0.25 s once, "Glow" loops 0.25 s.
  DoomedAnimation& Build(const char* first, std::string stateName) {
    auto c = std::make_shared<AnimatorController>();
    c->layers = {{"Base Layer", {{"Burst", 0.25f, false}, {"Glow", 0.25f, true}}, 0}};
    // Inactive until the state name is set, because the component hashes the name when it wakes.
    effect->SetActive(false);
    animator = &effect->AddComponent<Animator>();
    auto& doomed = effect->AddComponent<DoomedAnimation>();
    doomed.stateName = std::move(stateName);
    effect->SetActive(true);
    animator->SetController(c);
    animator->Play(first, 0);
    return doomed;
  }
};

TEST_F(DoomedTest, AnyStateEndsItInTheFrameItsTimeReachesOne) {
  Build("Glow", "");  // any state, a looping one included
  world.StepFrames(3, kSixteenth);
  EXPECT_TRUE(effect);
  world.Step(kSixteenth);  // 0.25 s: normalized time 1
  EXPECT_FALSE(effect);
}

TEST_F(DoomedTest, ANamedStateEndsItOnlyThroughThatState) {
  Build("Glow", "Burst");
  // 40 steps are 2.5 s, ten rounds of "Glow": its time is well past 1, but the name does not
  // match.
  world.StepFrames(40, kSixteenth);
  EXPECT_TRUE(effect);
  animator->Play("Burst", 0);
  world.StepFrames(3, kSixteenth);
  EXPECT_TRUE(effect);
  world.Step(kSixteenth);
  EXPECT_FALSE(effect);
}

TEST_F(DoomedTest, ALayerTheAnimatorLacksIsReportedOnce) {
  // The controller has layer 0 alone. Setting the index after waking works because it is read in
  // each late step.
  Build("Burst", "").layerIndex = 3;
  // 0.5 s, twice the length of "Burst", so a watched layer would have ended the effect by now.
  world.StepFrames(8, kSixteenth);
  EXPECT_TRUE(effect);
  EXPECT_EQ(world.Log().Count(LogLevel::Warning), 1u);
}

TEST(OtherPlayerMenuTest, StartingTheAddRecordsItAndDoesNothingElse) {
  World world;
  auto& menu = world.CreateObject("Menu").AddComponent<OtherPlayerMenu>();
  EXPECT_FALSE(menu.IsAddToFollowingListRunning());
  menu.StartAddToFollowingList(42);
  EXPECT_TRUE(menu.IsAddToFollowingListRunning());
  world.Step();
  EXPECT_EQ(world.Log().Entries().size(), 0u);
}

}  // namespace
}  // namespace Util
