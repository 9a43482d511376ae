#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

constexpr TimeSpan kSixteenth = TimeSpan::FromSeconds(0.0625);

std::shared_ptr<const AnimatorController> TwoLayers() {
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {{"IsOpen", AnimatorParameterType::Bool, 0, 0, true},
                   {"Reset", AnimatorParameterType::Trigger},
                   {"Count", AnimatorParameterType::Int, 0, 3},
                   {"Speed", AnimatorParameterType::Float, 1.5f}};
  c->layers = {{"Base Layer", {{"Idle", 0.5f, true}, {"Pop", 0.25f, false}}, 0},
               {"Face", {{"Blink", 1, true}, {"Pop", 2, false}}, 0}};
  return c;
}

struct AnimatorTest : ::testing::Test {
  World world;
  SceneObject& object = world.CreateObject("Effect");
  Animator& animator = object.AddComponent<Animator>();

  AnimatorTest() { animator.SetController(TwoLayers()); }
};

TEST_F(AnimatorTest, ParametersByNameOrHashWithTheirDefaults) {
  EXPECT_EQ(Animator::StringToHash("Reset"), Animator::StringToHash(std::string("Reset")));
  EXPECT_NE(Animator::StringToHash("Reset"), Animator::StringToHash("reset"));
  EXPECT_TRUE(animator.GetBool("IsOpen"));
  EXPECT_EQ(animator.GetInteger("Count"), 3);
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 1.5f);

  animator.SetBool(Animator::StringToHash("IsOpen"), false);
  animator.SetTrigger("Reset");
  animator.SetInteger("Count", -2);
  animator.SetFloat("Speed", 0.25f);
  EXPECT_FALSE(animator.GetBool("IsOpen"));
  EXPECT_TRUE(animator.GetTrigger("Reset"));
  EXPECT_EQ(animator.GetInteger("Count"), -2);
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.25f);
  animator.ResetTrigger("Reset");
  EXPECT_FALSE(animator.GetTrigger("Reset"));
  EXPECT_EQ(world.Log().Entries().size(), 0u);
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnAndChangeNothing) {
  animator.SetBool("Missing", true);
  EXPECT_FALSE(animator.GetBool("Missing"));
  animator.SetTrigger("IsOpen");  // a bool, not a trigger
  EXPECT_TRUE(animator.GetBool("IsOpen"));
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "which does not exist"));
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "which is a Bool, not a Trigger"));
}

TEST_F(AnimatorTest, StateTimeFollowsTheGameFrameTime) {
  auto base = animator.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(base.IsName("Idle"));
  EXPECT_TRUE(base.IsName("Base Layer.Idle"));
  EXPECT_EQ(base.shortNameHash, Animator::StringToHash("Idle"));
  EXPECT_EQ(base.normalizedTime, 0);
  EXPECT_TRUE(base.loop);

  world.StepFrames(12, kSixteenth);  // 0.75 s of a 0.5 s looping state
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(1).normalizedTime, 0.75f);

  animator.Play("Pop", 0);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Pop"));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(1).IsName("Blink"));
  world.StepFrames(8, kSixteenth);  // a state that does not loop keeps counting past its end
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f);
  EXPECT_FALSE(animator.GetCurrentAnimatorStateInfo(0).loop);

  animator.Play(Animator::StringToHash("Face.Pop"), -1, 0.5f);  // -1: the first layer with it
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(1).IsName("Pop"));
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(1).normalizedTime, 0.5f);

  animator.SetEnabled(false);  // a disabled animator stands still, and starts over when enabled
  world.StepFrames(4, kSixteenth);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f);
  animator.SetEnabled(true);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, UnknownStatesAndLayers) {
  animator.Play("Nowhere", 0);
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "no state"));
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  animator.Play("Idle", 5);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_THROW(animator.GetCurrentAnimatorStateInfo(2), std::out_of_range);
  EXPECT_THROW(animator.GetCurrentAnimatorStateInfo(-1), std::out_of_range);
}

TEST(AnimatorControllerTest, BadControllersAreRefused) {
  World world;
  Animator& animator = world.CreateObject("A").AddComponent<Animator>();
  auto make = [](auto change) {
    auto c = std::make_shared<AnimatorController>(*TwoLayers());
    change(*c);
    return std::shared_ptr<const AnimatorController>(c);
  };
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers.clear(); })),
               std::invalid_argument);
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers[1].states.clear(); })),
               std::invalid_argument);
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers[0].defaultState = 2; })),
               std::invalid_argument);
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers[0].states[1].length = 0; })),
               std::invalid_argument);
  EXPECT_THROW(animator.SetController(make([](auto& c) {
    c.parameters.push_back({"Reset", AnimatorParameterType::Bool});
  })),
               std::invalid_argument);
  EXPECT_EQ(animator.LayerCount(), 0);  // nothing was taken
}

}  // namespace
}  // namespace Zuq::Engine
