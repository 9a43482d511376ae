/*
 * Runs animators and constraints inside a real World and checks what a script would see. The
 * fixtures build an object with an Animator and give it a small controller; a test then writes
 * parameters or calls Play, steps the world by fixed frames, and reads state info, received events
 * or log entries back. Time moves on only through the step calls, so the frame counts in each test
 * are worked out from clip lengths, blend durations and exit times. Changing one of those numbers
 * in a controller means working out the step counts again.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/constraints.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

// A power of two, so it has an exact binary value and steps of it add up without rounding: 12 of
// them are exactly 0.75 s.
constexpr TimeSpan kSixteenth = TimeSpan::FromSeconds(0.0625);

// Both layers have a state named "Pop", with different lengths, so a lookup by the short name
// alone does not tell which layer is meant.
std::shared_ptr<const AnimatorController> TwoLayers() {
  auto c = std::make_shared<AnimatorController>();
  // The values after the type are the float, int and bool defaults in that order, which is why
  // Count puts its 3 in the second place and IsOpen its true in the third.
  c->parameters = {{"IsOpen", AnimatorParameterType::Bool, 0, 0, true},
                   {"Reset", AnimatorParameterType::Trigger},
                   {"Count", AnimatorParameterType::Int, 0, 3},
                   {"Speed", AnimatorParameterType::Float, 1.5f}};
  // A state is its name, its length in seconds and whether it loops; the number closing a layer is
  // the index of its default state.
  c->layers = {{"Base Layer", {{"Idle", 0.5f, true}, {"Pop", 0.25f, false}}, 0},
               {"Face", {{"Blink", 1, true}, {"Pop", 2, false}}, 0}};
  return c;
}

// The members are initialised in the order they are declared, so the world has to come before the
// object and the object before the animator. The constructor body runs after them and can already
// use the animator.
struct AnimatorTest : ::testing::Test {
  World world;
  SceneObject& object = world.CreateObject("Effect");
  Animator& animator = object.AddComponent<Animator>();

  AnimatorTest() { animator.SetController(TwoLayers()); }
};

TEST_F(AnimatorTest, ParametersByNameOrHashWithTheirDefaults) {
  // A literal and a std::string hash alike, and the hash tells upper from lower case.
  EXPECT_EQ(Animator::StringToHash("Reset"), Animator::StringToHash(std::string("Reset")));
  EXPECT_NE(Animator::StringToHash("Reset"), Animator::StringToHash("reset"));
  EXPECT_TRUE(animator.GetBool("IsOpen"));
  EXPECT_EQ(animator.GetInteger("Count"), 3);
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 1.5f);

  // Written by hash and read back by name below, so both ways must reach the same parameter.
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
  // Uses with the right name and type leave no entry of any level in the log.
  EXPECT_EQ(world.Log().Entries().size(), 0u);
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnAndChangeNothing) {
  // The write creates no parameter; reading the missing name afterwards gives false instead of
  // throwing.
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

  // Normalized time is the time in the state over its length and keeps its whole loops: 0.75 / 0.5
  // = 1.5, once through and half of the second pass. Blink on the other layer lasts 1 s and so
  // stands at 0.75.
  world.StepFrames(12, kSixteenth);  // 0.75 s of a 0.5 s looping state
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(1).normalizedTime, 0.75f);

  // Play restarts the named layer at time 0 at once, with no frame between, and leaves the other
  // layer in its state.
  animator.Play("Pop", 0);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Pop"));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(1).IsName("Blink"));
  // 8 steps are 0.5 s of a 0.25 s clip, hence 2.0.
  world.StepFrames(8, kSixteenth);  // a state that does not loop keeps counting past its end
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f);
  EXPECT_FALSE(animator.GetCurrentAnimatorStateInfo(0).loop);

  // The full path names the layer, so the "Pop" of the base layer does not match although it is
  // searched first. The last argument is a normalized time: 0.5 is halfway, 1 s into this 2 s
  // clip.
  animator.Play(Animator::StringToHash("Face.Pop"), -1, 0.5f);  // -1: the first layer with it
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(1).IsName("Pop"));
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(1).normalizedTime, 0.5f);

  animator.SetEnabled(false);  // a disabled animator stands still, and starts over when enabled
  world.StepFrames(4, kSixteenth);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f);
  // Enabling puts the layer back into its default state at time 0; the "Pop" it was playing is
  // forgotten.
  animator.SetEnabled(true);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, UnknownStatesAndLayers) {
  animator.Play("Nowhere", 0);
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "no state"));
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // A layer that does not exist makes Play do nothing, while asking for the state info of one
  // throws.
  animator.Play("Idle", 5);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // With two layers the valid indices are 0 and 1, so this is the first one past the end.
  EXPECT_THROW(animator.GetCurrentAnimatorStateInfo(2), std::out_of_range);
  EXPECT_THROW(animator.GetCurrentAnimatorStateInfo(-1), std::out_of_range);
}

TEST(AnimatorControllerTest, BadControllersAreRefused) {
  World world;
  Animator& animator = world.CreateObject("A").AddComponent<Animator>();
  // SetController takes a pointer to const, so each case copies the good controller, breaks one
  // thing in the copy and hands it on as const. Everything else stays valid, which ties the
  // exception to that one change.
  auto make = [](auto change) {
    auto c = std::make_shared<AnimatorController>(*TwoLayers());
    change(*c);
    return std::shared_ptr<const AnimatorController>(c);
  };
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers.clear(); })),
               std::invalid_argument);
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers[1].states.clear(); })),
               std::invalid_argument);
  // The layer has two states, so 2 is the first index out of range.
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers[0].defaultState = 2; })),
               std::invalid_argument);
  // Normalized time divides by the length, so a state has to last longer than 0.
  EXPECT_THROW(animator.SetController(make([](auto& c) { c.layers[0].states[1].length = 0; })),
               std::invalid_argument);
  // "Reset" is already there as a trigger; a second parameter of that name is refused even with
  // another type.
  EXPECT_THROW(animator.SetController(make([](auto& c) {
    c.parameters.push_back({"Reset", AnimatorParameterType::Bool});
  })),
               std::invalid_argument);
  EXPECT_EQ(animator.LayerCount(), 0);  // nothing was taken
}

// Idle -> Emote on a trigger with an int condition, Emote -> Idle at its clip's end, both blended
// over 0.25 s; Any -> Sit on a bool, at once.
std::shared_ptr<const AnimatorController> Blends(Ref<Object> payload = {}) {
  // The payload is passed on as the object reference of the "Start" event, so a test can check
  // that it arrives with the event.
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {{"Emote", AnimatorParameterType::Trigger},
                   {"Index", AnimatorParameterType::Int},
                   {"Sit", AnimatorParameterType::Bool}};
  // An event is its time, function name, string parameter and optional object. All three states
  // last 1 s, so a time in seconds and a normalized time are the same number here.
  AnimatorLayerData base{"Base Layer",
                         {{"Idle", 1, true, {{0.5f, "Tick", "idle"}}},
                          {"Emote", 1, false, {{0, "Start", "go", payload}, {0.5f, "Mid", "m"}}},
                          {"Sit", 1, true}},
                         0};
  // A transition is source, target, conditions, blend duration and exit time. An empty source
  // stands for any state. Emote to Idle has no condition and relies on its exit time of 1.0, the
  // end of the clip.
  base.transitions = {
      {"Idle",
       "Emote",
       {{AnimatorConditionMode::If, "Emote"}, {AnimatorConditionMode::Equals, "Index", 3}},
       0.25f},
      {"Emote", "Idle", {}, 0.25f, 1.0f},
      {"", "Sit", {{AnimatorConditionMode::If, "Sit"}}, 0},
  };
  c->layers = {base};
  return c;
}

// Sits on the animator's own object and receives its events as a component. It keeps a short
// "function:string" text for comparing order and a copy of the whole event for checking its
// details.
struct Recorder : Component, IAnimationEventReceiver {
  std::vector<std::string> seen;
  std::vector<AnimationEvent> events;
  void OnAnimationEvent(const AnimationEvent& e) override {
    seen.push_back(e.functionName + ":" + e.stringParameter);
    events.push_back(e);
  }
};

// Twenty of these frames make one pass of a 1 s clip, and five make a 0.25 s blend.
constexpr TimeSpan kFrame = TimeSpan::FromSeconds(0.05);

struct BlendTest : ::testing::Test {
  World world;
  SceneObject& object = world.CreateObject("Avatar");
  Animator& animator = object.AddComponent<Animator>();
  Recorder& recorder = object.AddComponent<Recorder>();
  // The object itself is the payload, so the event's reference can be compared with a known
  // address.
  BlendTest() { animator.SetController(Blends(Ref<Object>(&object))); }
};

TEST_F(BlendTest, TheSourceStaysCurrentUntilTheBlendCompletes) {
  animator.SetTrigger("Emote");  // the int condition does not hold: the trigger waits
  world.StepFrames(2, kFrame);
  EXPECT_FALSE(animator.IsInTransition(0));
  EXPECT_TRUE(animator.GetTrigger("Emote"));
  // With no blend running there is no next state, and its hash reads as 0.
  EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).fullPathHash, 0);

  animator.SetInteger("Index", 3);
  world.Step(kFrame);  // the transition starts in this frame's animation step and takes the trigger
  EXPECT_TRUE(animator.IsInTransition(0));
  EXPECT_FALSE(animator.GetTrigger("Emote"));
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
  EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).fullPathHash,
            Animator::StringToHash("Base Layer.Emote"));

  // The frame that starts the blend adds no time to the next state, so four more frames put Emote
  // at 4 x 0.05 = 0.2.
  world.StepFrames(4, kFrame);  // 0.2 of 0.25 s
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(animator.GetNextAnimatorStateInfo(0).normalizedTime, 0.2f);
  // The fifth frame fills the 0.25 s: Emote becomes the current state and keeps the time it ran
  // during the blend instead of starting over.
  world.Step(kFrame);
  EXPECT_FALSE(animator.IsInTransition(0));
  auto emote = animator.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(emote.IsName("Emote"));
  EXPECT_FLOAT_EQ(emote.normalizedTime, 0.25f);

  // 0.25 + 15 x 0.05 = 1.0, just the exit time.
  world.StepFrames(15, kFrame);  // the clip's end starts the blend back
  EXPECT_TRUE(animator.IsInTransition(0));
  EXPECT_TRUE(animator.GetNextAnimatorStateInfo(0).IsName("Idle"));
  world.StepFrames(5, kFrame);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FALSE(animator.IsInTransition(0));

  animator.SetBool("Sit", true);  // from any state, at once, and not again from itself
  // A duration of 0 switches within the one step, so no frame is seen in transition.
  world.Step(kFrame);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Sit"));
  EXPECT_FALSE(animator.IsInTransition(0));
  world.StepFrames(3, kFrame);
  EXPECT_FALSE(animator.IsInTransition(0));
}

TEST_F(BlendTest, EventsCarryTheirOwnStatesInfo) {
  // The event time is reached exactly on the tenth frame and counts as passed.
  world.StepFrames(10, kFrame);  // 0.5 s of Idle passes its tick
  ASSERT_EQ(recorder.seen, (std::vector<std::string>{"Tick:idle"}));
  EXPECT_TRUE(recorder.events[0].animatorStateInfo.IsName("Base Layer.Idle"));

  animator.SetInteger("Index", 3);
  animator.SetTrigger("Emote");
  world.Step(kFrame);  // the blend starts
  world.Step(kFrame);  // the next state's clip begins: its event at 0 is passed during the blend
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[1], "Start:go");
  const auto& start = recorder.events[1];
  // The event describes the state whose clip fired it, although the layer's current state is still
  // Idle.
  EXPECT_EQ(start.animatorStateInfo.fullPathHash, Animator::StringToHash("Base Layer.Emote"));
  EXPECT_EQ(start.objectReferenceParameter.Get(), &object);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).fullPathHash,
            Animator::StringToHash("Base Layer.Idle"));
  // Emote goes from 0.05 to 1.05 and passes its event at 0.5. The blend back to Idle has begun by
  // then, but Idle is far from its own tick, so "Mid" stays the last event.
  world.StepFrames(20, kFrame);
  EXPECT_EQ(recorder.seen.back(), "Mid:m");
}

TEST_F(BlendTest, TheWriteLogKeepsAcceptedWritesInOrder) {
  animator.SetInteger("Index", 1);  // not recorded: the log is off
  animator.RecordWrites(true);
  animator.SetTrigger("Emote");
  animator.ResetTrigger("Emote");
  // Sit is false already; the log keeps accepted writes, not changes of value.
  animator.SetBool("Sit", false);
  animator.SetInteger("Index", -1);
  animator.SetFloat("Index", 2);  // refused: Index is an int
  std::vector<std::string> texts;
  for (const auto& w : animator.Writes()) texts.push_back(w.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"Emote set", "Emote reset", "Sit=false", "Index=-1"}));
  animator.ClearWrites();
  EXPECT_TRUE(animator.Writes().empty());
}

TEST(AnimatorControllerTest, BadTransitionsAreRefused) {
  World world;
  Animator& animator = world.CreateObject("A").AddComponent<Animator>();
  // Breaks the Idle to Emote transition in a copy of the good controller, the one with both a
  // trigger and an int condition.
  auto make = [](auto change) {
    auto c = std::make_shared<AnimatorController>(*Blends());
    change(c->layers[0].transitions[0]);
    return std::shared_ptr<const AnimatorController>(c);
  };
  // The target has to be a state of the layer.
  EXPECT_THROW(animator.SetController(make([](auto& t) { t.to = "Nowhere"; })),
               std::invalid_argument);
  EXPECT_THROW(animator.SetController(make([](auto& t) { t.conditions[1].parameter = "Sit"; })),
               std::invalid_argument);  // a bool compared as an int
  EXPECT_THROW(animator.SetController(make([](auto& t) { t.conditions.clear(); })),
               std::invalid_argument);  // no condition and no exit time
  EXPECT_THROW(animator.SetController(make([](auto& t) { t.duration = -1; })),
               std::invalid_argument);
}

TEST(ConstraintTest, AnAttachmentFollowsItsBoneWithTheOffsetTakenAtActivation) {
  World world;
  auto& bone = world.CreateObject("Bone");
  bone.transform().localPosition = {1, 0, 0};
  auto& attachment = world.CreateObject("Ribbon");
  attachment.transform().localPosition = {1, 1, 0};
  auto& parent = attachment.AddComponent<ParentConstraint>();
  auto& scale = attachment.AddComponent<ScaleConstraint>();
  parent.AddSource(bone.transform(), 1);
  scale.AddSource(bone.transform(), 1);
  // Activated before the bone moves, so the offset is taken at rest: (1,1,0) - (1,0,0) = (0,1,0),
  // with a scale ratio of 1.
  parent.SetConstraintActive(true);
  scale.SetConstraintActive(true);

  bone.transform().localPosition = {2, 0, 0};
  bone.transform().localRotation = Quat::AngleAxis(90, Vec3::Forward());
  bone.transform().localScale = {2, 2, 2};
  EXPECT_EQ(attachment.transform().Position(), (Vec3{1, 1, 0}));  // not before the frame
  // The quarter turn about the forward axis takes the offset (0,1,0) to (-1,0,0), and the bone at
  // (2,0,0) plus that gives (1,0,0). The rotation rounds, hence the tolerance.
  world.Step();
  Vec3 p = attachment.transform().Position();  // one unit up of the bone, turned with it
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);
  EXPECT_FLOAT_EQ(attachment.transform().localScale.x, 2);

  scale.SetConstraintActive(false);
  bone.transform().localScale = {3, 3, 3};
  // The inactive scale constraint leaves the last value it wrote, 2, and does not go back to the
  // scale from before.
  world.Step();
  EXPECT_FLOAT_EQ(attachment.transform().localScale.x, 2);
  EXPECT_THROW(parent.AddSource(bone.transform(), -1), std::invalid_argument);
}

}  // namespace
}  // namespace Zuq::Engine
