/*
 * Checks which emotes loop, what an avatar's body writes to its animator, how long an effect lives
 * beside its animator state, how the Lumenblast beam changes over time, and how a height is
 * compressed. Fixtures build a small world, load their templates or avatar by stepping it, and
 * then let each test advance time by hand. Expected numbers therefore follow from the count of
 * steps and the frame length. Effects are watched through Ref, which turns false once the object
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "world/avatars/avatar.h"
#include "world/avatars/avatar_customizer.h"
#include "world/avatars/testing.h"
#include "world/characters/testing.h"
#include "world/emotes/animation_event_handler.h"
#include "world/emotes/effects.h"
#include "world/emotes/emotion.h"

namespace Scenes::Character::Common {
namespace {

using Zuq::Engine::Animator;
using Zuq::Engine::AnimatorConditionMode;
using Zuq::Engine::AnimatorParameterType;
using Zuq::Engine::Ref;
using Zuq::Engine::SceneObject;
using Zuq::Engine::TimeSpan;

TEST(EmotionTest, TheLoopingSetAndTheKnownRange) {
  std::vector<int> looping;
  // The range runs past both ends of the known emotes, 0 to 39, so the exact list also proves that
  // -1, 40 and 41 do not loop.
  for (int e = -1; e <= 41; ++e) {
    if (IsLoopingEmotion(static_cast<Emotion>(e))) looping.push_back(e);
  }
  EXPECT_EQ(looping, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 15, 16, 18, 23, 31, 39}));
  EXPECT_TRUE(IsKnownEmotion(Emotion::BanBan5Times));
  EXPECT_FALSE(IsKnownEmotion(static_cast<Emotion>(40)));
  EXPECT_FALSE(IsKnownEmotion(static_cast<Emotion>(-1)));
}

// Gives each test a passive character with a finished avatar and an animator that records its
// writes. The members depend on their order of declaration: the catalogue needs the world, and
// body_ is read from character_.
struct AvatarWritesTest : ::testing::Test {
  Testing::CharacterWorld w_;
  Testing::AvatarCatalog catalog_{w_.world};
  SceneObject& character_ = w_.Character<InGameCharacterPassive>("Npc", {0, 0, 0});
  InGameCharacterPassive& body_ = *character_.GetComponent<InGameCharacterPassive>();
  Avatar* avatar_ = nullptr;
  Animator* animator_ = nullptr;

  AvatarWritesTest() {
    character_.SetActive(true);
    auto& customizer = *character_.GetComponent<AvatarCustomizer>();
    AvatarEquipments e;
    customizer.UpdateCustomAvatar(&e);
    // The avatar is not there right after the request, so the world is stepped until the
    // customizer has it; avatar_ and animator_ can only be read afterwards.
    w_.world.StepUntil([&] { return customizer.Avatar() != nullptr; }, 10);
    avatar_ = customizer.Avatar();
    animator_ = avatar_->GetAnimator();
    animator_->RecordWrites(true);
  }
  // Returns just the writes that `act` causes, in order, because the record is emptied first.
  std::vector<std::string> WritesOf(const std::function<void()>& act) {
    animator_->ClearWrites();
    act();
    std::vector<std::string> out;
    for (const auto& write : animator_->Writes()) out.push_back(write.Text());
    return out;
  }
};

TEST_F(AvatarWritesTest, StatesEmotesAndPosesWriteTheirParameters) {
  using S = InGameCharacter::GroundingState;
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void()> act;
    V writes;
  };
  // The cases share one body and run from top to bottom, so each starts in the state the one
  // before it left. Emote 40 lies outside the known range, yet its index is written unchanged and
  // it plays once.
  const std::vector<Case> cases = {
      {"levitating", [&] { body_.SetState(S::Levitating); },
       V{"IsLevitating=true", "EmoteIndex=-1", "IsEmoteEnabled=true", "Levitate set", "Land reset",
         "Jump reset"}},
      {"jumping", [&] { body_.SetState(S::Jumping); },
       V{"IsEmoteEnabled=false", "Jump set", "Land reset", "Levitate reset"}},
      {"on the ground", [&] { body_.SetState(S::OnGround); },
       V{"IsLevitating=false", "EmoteIndex=-1", "IsEmoteEnabled=true", "Land set", "Jump reset",
         "Levitate reset"}},
      {"emote 18 loops", [&] { body_.StartEmoteAnimation(Emotion::Clap); },
       V{"EmoteIndex=18", "Emote set", "OneShot reset", "LoopOneShot set"}},
      {"emote 19 once", [&] { body_.StartEmoteAnimation(Emotion::Lumenblast); },
       V{"EmoteIndex=19", "Emote set", "OneShot set", "LoopOneShot reset"}},
      {"emote 40 once", [&] { body_.StartEmoteAnimation(static_cast<Emotion>(40)); },
       V{"EmoteIndex=40", "Emote set", "OneShot set", "LoopOneShot reset"}},
      {"pose 5", [&] { body_.StartProfileCardPose(ProfileCardPose::PowerUp); },
       V{"IsProfileCardPoseEnabled=true", "ProfileCardPoseIndex=5"}},
  };
  // Whole lists are compared, so an extra, missing or reordered write fails as well as a wrong
  // value.
  for (const auto& c : cases) EXPECT_EQ(WritesOf(c.act), c.writes) << c.what;

  // The cases above ended on the ground, so this is a real change of state: shadows go off in the
  // air and come back on landing.
  body_.SetState(S::Levitating);
  for (auto* r : avatar_->Renderers()) {
    EXPECT_EQ(r->shadowCastingMode, Zuq::Engine::ShadowCastingMode::Off) << r->Name();
  }
  body_.SetState(S::OnGround);
  EXPECT_EQ(avatar_->Renderers().front()->shadowCastingMode, Zuq::Engine::ShadowCastingMode::On);
}

TEST_F(AvatarWritesTest, APassiveBodysSpeedIsWrittenEachFrame) {
  for (int i = 0; i < 5; ++i) {
    // Each step moves the body by 5/60 of a unit (the length of 3, 0, 4 is 5), which at 60 steps a
    // second is a speed of 5, all of it horizontal.
    body_.MoveTo(body_.transform().Position() + Zuq::Engine::Vec3{3, 0, 4} / 60.0f);
    w_.world.Step();
  }
  EXPECT_NEAR(animator_->GetFloat("HorizontalSpeed"), 5, 1e-3f);
  EXPECT_NEAR(animator_->GetFloat("VerticalVelocity"), 0, 1e-3f);
}

// Idle -> Emote -> Idle blended over 0.25 s; Idle -> Loop at once; Loop -> Emote over 0.25 s.
// The clips of Emote and Loop start an effect at their beginning.
struct EffectLifetimeTest : ::testing::Test {
  Zuq::Engine::World world;
  Zuq::Engine::AssetCatalog& catalog = Zuq::Engine::AssetCatalog::Of(world);
  Zuq::Engine::PrefabLoad effectLoad;
  SceneObject& avatar = world.CreateObject("Avatar");
  Animator& animator = avatar.AddComponent<Animator>();
  AnimationEventHandler& handler = avatar.AddComponent<AnimationEventHandler>();

  EffectLifetimeTest() {
    // The template carries the plain base controller, whose Cancel destroys the effect's object;
    // that is what the tests look for.
    catalog.AddPrefab("Effect/Sparkle",
                      [](SceneObject& root) { root.AddComponent<EffectController>(); });
    effectLoad = catalog.LoadPrefabAsync("Effect/Sparkle");
    // The load needs a step to finish before its result can go into the clip events below.
    world.Step();
    Ref<Zuq::Engine::Object> effect(effectLoad.Result());
    auto c = std::make_shared<Zuq::Engine::AnimatorController>();
    c->parameters = {{"Emote", AnimatorParameterType::Trigger},
                     {"Back", AnimatorParameterType::Trigger},
                     {"Loop", AnimatorParameterType::Trigger}};
    Zuq::Engine::AnimatorLayerData base{"Base Layer",
                                        {{"Idle", 1, true},
                                         {"Emote", 2, false, {{0, "StartEffect", "", effect}}},
                                         {"Loop", 1, true, {{0, "StartEffect", "", effect}}}},
                                        0};
    base.transitions = {{"Idle", "Emote", {{AnimatorConditionMode::If, "Emote"}}, 0.25f},
                        {"Emote", "Idle", {{AnimatorConditionMode::If, "Back"}}, 0.25f},
                        {"Idle", "Loop", {{AnimatorConditionMode::If, "Loop"}}, 0},
                        {"Loop", "Emote", {{AnimatorConditionMode::If, "Emote"}}, 0.25f}};
    c->layers = {base};
    animator.SetController(c);
  }
  // The destructor's body runs before the members are destroyed, so the catalogue and its world
  // still exist for the release.
  ~EffectLifetimeTest() override { catalog.Release(effectLoad); }
};

TEST_F(EffectLifetimeTest, AnEffectLivesAsLongAsItsState) {
  animator.SetTrigger("Emote");
  world.Step();  // the blend begins
  world.Step();  // the coming state's clip starts its effect
  ASSERT_NE(handler.PlayingEffect(), nullptr);
  // Held as a Ref, since a raw pointer could not tell afterwards whether the effect was destroyed.
  Ref<EffectController> effect(handler.PlayingEffect());
  // At 60 frames a second this is about 0.33 s: past the 0.25 s blend but well inside the 2 s
  // clip.
  world.StepFrames(20);  // through the blend and on in Emote
  EXPECT_FALSE(animator.IsInTransition(0));
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Emote"));
  EXPECT_TRUE(effect);

  animator.SetTrigger("Back");
  world.Step();  // the first frame of the blend away
  EXPECT_TRUE(animator.IsInTransition(0));
  // The effect goes as the blend begins, not 0.25 s later when Emote has faded out.
  EXPECT_FALSE(effect);
  EXPECT_EQ(handler.PlayingEffect(), nullptr);
}

TEST_F(EffectLifetimeTest, AThirdStatesEventIsIgnored) {
  animator.SetTrigger("Emote");
  // One step only: the blend from Idle to Emote is running, but Emote's own event has not fired
  // yet, so an effect found below could only come from the stray event.
  world.Step();
  ASSERT_TRUE(animator.IsInTransition(0));
  Zuq::Engine::AnimationEvent stray;
  stray.functionName = "StartEffect";
  stray.objectReferenceParameter = Ref<Zuq::Engine::Object>(effectLoad.Result());
  // Loop is neither the state being left nor the one being entered, which is why the handler must
  // drop its event.
  stray.animatorStateInfo.fullPathHash = Animator::StringToHash("Base Layer.Loop");
  handler.OnAnimationEvent(stray);
  EXPECT_EQ(handler.PlayingEffect(), nullptr);
}

TEST_F(EffectLifetimeTest, AnEmoteInterruptingALoopCancelsItsEffectAsTheBlendStarts) {
  animator.SetTrigger("Loop");
  world.StepFrames(2);
  ASSERT_NE(handler.PlayingEffect(), nullptr);
  world.StepFrames(90);  // looping on: each play's start starts the effect again
  ASSERT_NE(handler.PlayingEffect(), nullptr);
  // Taken only after the looping, because each new pass through the clip may have put another
  // effect in place of the first.
  Ref<EffectController> effect(handler.PlayingEffect());
  animator.SetTrigger("Emote");
  // A single step is enough: the Loop effect must not last through the 0.25 s blend into Emote.
  world.Step();
  EXPECT_TRUE(animator.IsInTransition(0));
  EXPECT_FALSE(effect);
}

struct LumenblastTest : ::testing::Test {
  Zuq::Engine::World world;
  Zuq::Engine::AssetCatalog& catalog = Zuq::Engine::AssetCatalog::Of(world);
  std::vector<Zuq::Engine::PrefabLoad> loads;

  // Registers a template, loads it and steps the world so that the result is ready. The load is
  // kept in `loads` until the destructor releases it. With a renderer, the template gets a shared
  // material named "Beam".
  Ref<SceneObject> Template(const std::string& key, bool withRenderer = false) {
    catalog.AddPrefab(key, [withRenderer](SceneObject& root) {
      if (!withRenderer) return;
      root.AddComponent<Zuq::Engine::Renderer>().SetSharedMaterial(
          std::make_shared<Zuq::Engine::Material>("Beam"));
    });
    loads.push_back(catalog.LoadPrefabAsync(key));
    world.Step();
    return loads.back().Result();
  }
  ~LumenblastTest() override {
    for (const auto& l : loads) catalog.Release(l);
  }
};

TEST_F(LumenblastTest, TheBeamGrowsStreamsAndFades) {
  auto& object = world.CreateObject("Lumenblast");
  // Kept inactive while the templates load, since those loads step the world and the first-frame
  // handler must find rootStartEffect already set.
  object.SetActive(false);
  auto& beam = object.AddComponent<Effect::Lumenblast>();
  beam.rootStartEffect = Template("Start");
  beam.rootMainEffect = Template("RootMain");
  beam.rootEndEffect = Template("RootEnd");
  beam.bodyMainEffect = Template("Body", true);
  beam.headMainEffect = Template("Head");
  beam.headEndEffect = Template("HeadEnd");
  // Faster than the beam's own 20, as equal speeds would leave the texture offset at zero and
  // prove nothing about it.
  beam.beamTextureSpeed = 30;
  object.SetActive(true);
  world.Step();
  ASSERT_NE(beam.Root(), nullptr);

  beam.SendCommand("fire");
  ASSERT_EQ(beam.GetState(), Effect::Lumenblast::State::Main);
  const TimeSpan frame = TimeSpan::FromSeconds(0.05);
  // Four frames of 0.05 s give a length of 20 * 0.2 = 4, a tiling of 4 / 4 = 1 and an offset of (6
  // - 4) / 4 = 0.5.
  world.StepFrames(4, frame);  // t = 0.2 s
  const float t = 0.2f;
  auto scale = beam.Body()->transform().localScale;
  EXPECT_FLOAT_EQ(scale.x, 0.7f);
  EXPECT_FLOAT_EQ(scale.y, 0.7f);
  EXPECT_NEAR(scale.z, 20 * t, 1e-4f);
  ASSERT_NE(beam.BodyMaterial(), nullptr);
  // The beam changes the renderer's own instance, so its tiling and offset are not written to the
  // template's shared material.
  EXPECT_EQ(beam.BodyMaterial()->Name(), "Beam (Instance)");
  EXPECT_NEAR(beam.BodyMaterial()->mainTextureScale.y, 5 * t, 1e-4f);
  EXPECT_FLOAT_EQ(beam.BodyMaterial()->mainTextureScale.x, 1);
  EXPECT_NEAR(beam.BodyMaterial()->mainTextureOffset.y, 2.5f * t, 1e-4f);
  // There is no avatar and so there are no hand bones: the beam starts at the world origin, and
  // the head's z is simply the length.
  EXPECT_NEAR(beam.Head()->transform().Position().z, 20 * t, 1e-4f);

  beam.SendCommand("end");
  world.StepFrames(2, frame);  // 0.1 s into the end
  // The width falls by about 0.233 in 0.1 s, from 0.7 to 0.467.
  EXPECT_NEAR(beam.BeamWidthNow(), 0.7f - 2.3333333f * 0.1f, 1e-4f);
  EXPECT_NEAR(beam.Body()->transform().localScale.x, 0.7f - 2.3333333f * 0.1f, 1e-4f);
  world.StepFrames(4, frame);  // 0.3 s on: gone to nothing, never below
  EXPECT_FLOAT_EQ(beam.BeamWidthNow(), 0);
  EXPECT_EQ(beam.GetState(), Effect::Lumenblast::State::End);
}

// The distance from baseOffset is scaled, not the height itself: 1 + (3 - 1) * 0.5 = 2.
TEST(AnimationYOffsetAdjusterTest, TheHeightIsCompressedTowardsTheBase) {
  Zuq::Engine::World world;
  auto& target = world.CreateObject("Hips");
  auto& object = world.CreateObject("Adjuster");
  object.SetActive(false);
  auto& adjuster = object.AddComponent<AnimationYOffsetAdjuster>();
  adjuster.target = &target.transform();
  adjuster.baseOffset = 1;
  adjuster.scale = 0.5f;
  object.SetActive(true);
  target.transform().localPosition.y = 3;
  world.Step();
  EXPECT_FLOAT_EQ(target.transform().localPosition.y, 2);
}

}  // namespace
}  // namespace Scenes::Character::Common
