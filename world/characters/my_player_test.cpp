/*
 * Drives a local player through a simulated world with scripted keys, one frame at a time, and
 * checks both how its body moves and what its network player would report. The fixture builds the
 * world and the player, and its helpers step frames and gather records for the tests to compare.
 * The movement tests derive their expected numbers from the frame length of 1/60 s and the
 * player's speeds. The remaining tests cover the blockers, the collision reactors, the choice of
 * the current player and the hooks that find it.
 */
#include "world/characters/my_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/input/action_control_blocker.h"
#include "world/characters/controller_collider_hit_reactor.h"
#include "world/characters/levitation_blocker.h"
#include "world/characters/testing.h"

namespace Scenes::Character {
namespace {

using Zuq::Engine::Key;
using Zuq::Engine::Vec3;
using GroundingState = Common::InGameCharacter::GroundingState;
using State = BasePlayer::NetworkPlayerState;

// One frame's record as the position timer would copy it. The player writes before its body
// steps, so a frame's record tells where the body stood at the end of the frame before.
struct Record {
  State state;
  int seq;
  Vec3 position;
  int direction;
  GroundingState body;
  Vec3 live;
};

// The ten frames stepped in the constructor let the player settle on the floor, so a test starts
// from a standing body.
class MyPlayerTest : public ::testing::Test {
 protected:
  MyPlayerTest() : me_(w_.LocalPlayer({0, 0, 0})) { w_.world.StepFrames(10); }

  Record Read() const {
    auto tick = me_.networkPlayer->OnTick();
    return {BasePlayer::GetStateFrom(tick.UserState),
            BasePlayer::GetSequenceIndexFrom(tick.UserState),
            {tick.Position.X, tick.Position.Y, tick.Position.Z},
            tick.Direction,
            me_.Body()->State(),
            me_.transform().Position()};
  }
  // Steps a frame and reads its record.
  Record Step() {
    w_.world.Step();
    return Read();
  }
  // The records from the next frame until the body is back on the ground (at most 5 s).
  std::vector<Record> UntilLanded() {
    std::vector<Record> out;
    // The first record is kept whatever the body's state, so a body still grounded right after the
    // key press does not end the loop. If the cap of 300 frames is reached, the last record is
    // still off the ground, which a caller can check.
    do {
      out.push_back(Step());
    } while (out.size() < 300 && (out.size() == 1 || out.back().body != GroundingState::OnGround));
    return out;
  }

  // Must stay declared before me_: members are initialised in declaration order, and me_ binds to
  // the player this world creates.
  Testing::CharacterWorld w_;
  MyPlayer& me_;
};

TEST_F(MyPlayerTest, StandingJumpHoldsTheTakeoffPointUntilLanding) {
  const Vec3 takeoff = me_.transform().Position();
  ASSERT_EQ(Read().state, State::OnGround);
  w_.input.Press(Key::Space);
  auto records = UntilLanded();
  ASSERT_EQ(records.back().body, GroundingState::OnGround);
  float apex = 0;
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    EXPECT_EQ(records[i].state, State::VerticalJump) << i;
    EXPECT_EQ(records[i].seq, 1);
    EXPECT_EQ(records[i].position, takeoff) << i;
    apex = std::max(apex, records[i].live.y - takeoff.y);
  }
  // Each frame takes 15 / 60 = 0.25 off the speed before moving, so the climb is (6.75 + 6.5 + ...
  // + 0.25) / 60 = 94.5 / 60 = 1.575. The continuous formula 7 x 7 / 30 would give 1.633, so the
  // tolerance also pins the order of integration.
  EXPECT_NEAR(apex, 1.575f, 0.002f);
  // After k frames the height is (7k - 0.125k(k + 1)) / 60, which is zero again at k = 55.
  EXPECT_NEAR(static_cast<int>(records.size()), 55, 1);
  Record after = Step();
  EXPECT_EQ(after.state, State::OnGround);
  EXPECT_EQ(after.seq, 1);
  // The first record after landing already carries the landing point, because the body reached it
  // in the step before.
  EXPECT_EQ(after.position, records.back().live);
}

TEST_F(MyPlayerTest, RunningJumpCarriesTheVelocitysDirection) {
  w_.input.Hold(Key::D);
  w_.world.StepFrames(5);
  const Vec3 takeoff = me_.transform().Position();
  w_.input.Press(Key::Space);
  Record first = Step();
  EXPECT_EQ(first.state, State::RunningJump);
  // D moves the player along +x, and that heading is encoded as 0.
  EXPECT_EQ(first.direction, 0);
  EXPECT_EQ(first.position, takeoff);
  auto records = UntilLanded();
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    EXPECT_EQ(records[i].position, first.position) << i;
  }
  const Vec3 landing = records.back().live;
  // 55 frames of flight at 7 per second cover 7 x 55 / 60 = 6.42. One frame more or less shifts
  // this by 0.117, beyond the tolerance.
  EXPECT_NEAR(landing.x - first.position.x, 6.42f, 0.05f);
}

TEST_F(MyPlayerTest, WalkingOffAnEdgeDivesWithLivePositions) {
  // A ledge at x = 3 over a drop of 5, beside the floor the fixture gives.
  me_.Transport({0, 10, 50}, {1, 0, 0});
  w_.Box("Ledge", {-2, 9.5f, 50}, {10, 1, 4});
  w_.world.StepFrames(30);
  ASSERT_EQ(me_.Body()->State(), GroundingState::OnGround);
  w_.input.Hold(Key::D);
  std::vector<Vec3> diving;
  Record before = Step();
  for (int i = 0; i < 60; ++i) {
    Record r = Step();
    // The record is compared with the previous step's body, so Diving is expected from the frame
    // after the body left the ledge, at the place where it then stood.
    if (before.body == GroundingState::Jumping) {
      EXPECT_EQ(r.state, State::Diving) << i;
      EXPECT_EQ(r.position, before.live) << i;
      diving.push_back(r.position);
    }
    before = r;
  }
  // The checks in the loop run only while the body falls; this makes sure that they ran at all. At
  // 7 per second the edge, 3 away, is passed after about 26 of the 60 frames.
  ASSERT_GT(diving.size(), 5u);
  EXPECT_LT(diving.back().y, diving.front().y - 0.5f);
}

// The downward probe (|v| x 0.851 / 60 = 0.099 at a walk) keeps the body on small steps. The
// capsule's round bottom (radius 0.5) keeps touching the edge as it rolls over it, each frame's
// probe reaching the corner again until the lower ground is within reach: at a walk a step of up
// to about 0.19 is walked down, so 0.15 stays on the ground and only a deeper one starts a fall.
TEST_F(MyPlayerTest, SmallStepsDownStayOnTheGroundLargerOnesFall) {
  struct Row {
    float drop;
    bool falls;
  };
  for (Row r : {Row{0.05f, false}, Row{0.15f, false}, Row{0.3f, true}}) {
    // Spreads the rows along z at 70, 90 and 120, so the boxes, 4 deep, of one row never touch
    // those of another.
    const float z = 60.0f + 20 * r.drop * 10;
    w_.Box("Upper", {-2, 10.5f, z}, {10, 1, 4});
    w_.Box("Lower", {13, 10.5f - r.drop, z}, {20, 1, 4});
    me_.Transport({0, 11.2f, z}, {1, 0, 0});
    w_.world.StepFrames(30);
    ASSERT_EQ(me_.Body()->State(), GroundingState::OnGround) << r.drop;
    w_.input.Hold(Key::D);
    bool fell = false;
    for (int i = 0; i < 40; ++i) fell = fell || Step().body == GroundingState::Jumping;
    // Released before the next row, otherwise the player would walk off during the 30 frames meant
    // for settling.
    w_.input.Release(Key::D);
    w_.world.StepFrames(30);
    EXPECT_EQ(fell, r.falls) << r.drop;
  }
}

TEST_F(MyPlayerTest, LongPressLevitatesRisesAndADoublePressSinks) {
  // The hold lasts 60 frames and levitation needs 0.3 s, or 18 frames, so after 25 frames the body
  // floats with the key still down.
  w_.input.HoldFor(Key::Space, 1.0);
  w_.world.StepFrames(25);
  ASSERT_EQ(me_.Body()->State(), GroundingState::Levitating);
  EXPECT_EQ(Read().state, State::Levitating);
  float y0 = me_.transform().Position().y;
  w_.world.StepFrames(12);
  // Twelve frames are a fifth of a second, so the factor 5 turns the climb into a speed of 7 per
  // second.
  EXPECT_NEAR((me_.transform().Position().y - y0) * 5, 7, 0.01);
  w_.world.StepFrames(40);  // released, hovering
  float hover = me_.transform().Position().y;
  w_.world.StepFrames(10);
  EXPECT_NEAR(me_.transform().Position().y, hover, 1e-4);

  w_.input.Press(Key::LeftShift);
  // The second press comes four frames later, which is soon enough to count as a double press.
  w_.input.AtFrame(w_.world.Time().frameCount + 4).Press(Key::LeftShift);
  w_.world.StepFrames(6);
  ASSERT_EQ(me_.GetControlState(), MyPlayer::ControlState::Falling);
  y0 = me_.transform().Position().y;
  w_.world.StepFrames(6);
  // Six frames are a tenth of a second: the fast sink runs at 14 per second, twice the speed of
  // the rise.
  EXPECT_NEAR((y0 - me_.transform().Position().y) * 10, 14, 0.01);
  w_.input.Press(Key::Space);
  w_.world.StepFrames(3);
  EXPECT_EQ(me_.GetControlState(), MyPlayer::ControlState::Normal);
  EXPECT_EQ(me_.Body()->State(), GroundingState::Levitating);

  // Sinking to the ground ends the fast sink, so the next levitation starts under control.
  w_.input.Press(Key::LeftShift);
  w_.input.AtFrame(w_.world.Time().frameCount + 4).Press(Key::LeftShift);
  w_.world.StepFrames(120);
  EXPECT_EQ(me_.Body()->State(), GroundingState::OnGround);
  EXPECT_EQ(me_.GetControlState(), MyPlayer::ControlState::Normal);
}

TEST_F(MyPlayerTest, ALevitationBlockerGroundsAtOnceAndStopsTheLongPress) {
  w_.input.HoldFor(Key::Space, 0.6);
  w_.world.StepFrames(40);
  ASSERT_EQ(me_.Body()->State(), GroundingState::Levitating);
  ASSERT_GT(me_.transform().Position().y, 1);
  auto& blocker = w_.world.CreateObject("Blocker").AddComponent<LevitationBlocker>();
  // No frame is stepped after the blocker is added, so this requires the grounding to happen
  // during AddComponent and not at the next update.
  EXPECT_EQ(me_.Body()->State(), GroundingState::OnGround);
  EXPECT_LT(me_.transform().Position().y, 0.01);
  EXPECT_TRUE(LevitationBlocker::IsEnabled(w_.world));

  w_.world.StepFrames(40);
  w_.input.HoldFor(Key::Space, 0.6);
  w_.world.StepFrames(40);
  // Rules out levitation only; what else the held key may do, such as a jump, is left open.
  EXPECT_NE(me_.Body()->State(), GroundingState::Levitating);
  w_.world.Destroy(blocker);
}

TEST_F(MyPlayerTest, AnActionBlockerStopsAWalkWithinAFrame) {
  w_.input.Hold(Key::D);
  w_.world.StepFrames(10);
  auto& child = w_.world.CreateObject("Blocker");
  child.transform().SetParent(&me_.transform());
  child.AddComponent<Util::ActionControlBlocker>();
  ASSERT_TRUE(Util::ActionControlBlocker::IsEnabled(w_.world));
  // One frame is granted for the blocker to take effect. D stays held for the 30 frames after it,
  // which would otherwise carry the player 3.5 further.
  w_.world.Step();
  const float x = me_.transform().Position().x;
  w_.world.StepFrames(30);
  EXPECT_NEAR(me_.transform().Position().x, x, 1e-4);
}

struct HitCounter : Zuq::Engine::Component, IControllerColliderHitReactor {
  int hits = 0;
  void OnColliderHitReaction(MyPlayer&, const Zuq::Engine::ControllerColliderHit&) override {
    ++hits;
  }
};

TEST_F(MyPlayerTest, AHeadHitCallsTheReactorASideHitDoesNot) {
  auto& ceiling = w_.Box("Ceiling", {0, 2.9f, 0}, {2, 0.2f, 2}).sceneObject();
  auto& overhead = ceiling.AddComponent<HitCounter>();
  auto& wall = w_.Box("Wall", {3, 1, 10}, {0.2f, 2, 4}).sceneObject();
  auto& side = wall.AddComponent<HitCounter>();
  w_.input.Press(Key::Space);
  w_.world.StepFrames(60);
  // A lower bound, because contact with the ceiling may be reported in more than one frame.
  EXPECT_GE(overhead.hits, 1);
  me_.Transport({0, 0, 10}, {1, 0, 0});
  w_.input.HoldFor(Key::D, 1.0);
  w_.world.StepFrames(70);
  // One second of walking would reach x = 7, so stopping short of 3 shows that the wall was really
  // met and the zero below means something.
  EXPECT_LT(me_.transform().Position().x, 3);
  EXPECT_EQ(side.hits, 0);
}

TEST_F(MyPlayerTest, CurrentIsTheFirstAndASecondIsWarnedAbout) {
  EXPECT_EQ(MyPlayer::Current(w_.world), &me_);
  EXPECT_TRUE(MyPlayer::IsCurrentReady(w_.world));
  auto& second = w_.LocalPlayer({5, 0, 5});
  w_.world.Step();
  EXPECT_EQ(MyPlayer::Current(w_.world), &me_);
  EXPECT_TRUE(w_.world.Log().Contains(
      Zuq::Engine::LogLevel::Warning,
      "ほかのインスタンスがすでに存在するため MyPlayer に配置された MyPlayer は Current "
      "から利用できません。"));
  // me_ refers to a destroyed player once this takes effect and must not be used in the rest of
  // the test. The second player does not move up into the free place.
  w_.world.Destroy(me_.sceneObject());
  w_.world.Step();
  EXPECT_EQ(MyPlayer::Current(w_.world), nullptr);
  EXPECT_FALSE(MyPlayer::IsCurrentReady(w_.world));
  EXPECT_EQ(MyPlayer::CurrentTunables(w_.world).gravityAcceleration, 15);
  EXPECT_EQ(second.networkPlayer->GetComponent(), &second);
}

TEST_F(MyPlayerTest, FoundationHooksReachTheLocalPlayer) {
  // The casts matter: MyPlayer has several bases, so the address of an interface part can differ
  // from that of the player itself.
  EXPECT_EQ(Util::FindHook<Util::ILocalPlayerMarker>(w_.world),
            static_cast<Util::ILocalPlayerMarker*>(&me_));
  auto* name = Util::FindHook<Util::ILocalPlayerName>(w_.world);
  ASSERT_EQ(name, static_cast<Util::ILocalPlayerName*>(&me_));
  name->UpdateDisplayName("guest 7");
  w_.world.Step();
  EXPECT_EQ(me_.InGameCharacter()->Caption()->Text(), "guest 7");
  EXPECT_FALSE(me_.BasicInformation.has_value());  // no record and no client: nothing sent
}

}  // namespace
}  // namespace Scenes::Character
