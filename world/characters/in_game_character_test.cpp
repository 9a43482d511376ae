/*
 * Drives physical and passive bodies in a small world with a floor, checking state changes,
 * grounding, derived velocities and the controller's size. The fixture builds a body inactive,
 * sets its slope limit and then activates it; tests step a few frames first where the body must
 * have settled on the floor.
 */
#include "world/characters/in_game_character.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world/characters/testing.h"

namespace Scenes::Character::Common {
namespace {

using Zuq::Engine::TimeSpan;
using Zuq::Engine::Vec3;
using GroundingState = InGameCharacter::GroundingState;

class BodyTest : public ::testing::Test {
 protected:
  template <class Body>
  Body& Make(Vec3 at, float slopeLimit = 45) {
    auto& o = w_.Character<Body>("Body", at);
    // Set before activation because the body reads the limit once, at wake.
    o.template GetComponent<Zuq::Engine::CharacterController>()->slopeLimit = slopeLimit;
    o.SetActive(true);
    return *o.template GetComponent<Body>();
  }
  Testing::CharacterWorld w_;
};

TEST_F(BodyTest, JumpIsRefusedOffTheGroundAndTransportLiftsALevitatingBody) {
  auto& body = Make<InGameCharacterPhysical>({0, 0, 0});
  // Settles the body first, so the count below starts from OnGround.
  w_.world.StepFrames(5);
  int changes = 0;
  body.AddOnStateChangedListener([&](GroundingState) { ++changes; });
  EXPECT_TRUE(body.Jump(7));
  EXPECT_EQ(body.State(), GroundingState::Jumping);
  EXPECT_FALSE(body.Jump(7));
  body.Levitate();
  EXPECT_FALSE(body.Jump(7));
  // Jumping and Levitating; the refused jumps raise nothing.
  EXPECT_EQ(changes, 2);
  body.Transport({3, 10, 3}, {0, 0, 1});
  EXPECT_EQ(body.transform().Position(), (Vec3{3, 11, 3}));
}

TEST_F(BodyTest, SlopeProbeAlwaysPointsDown) {
  struct Row {
    float slopeLimit, probe;
  };
  // The limit is taken as radians: sin(45) is 0.851 and is turned negative, sin(30) is -0.988 and
  // stays.
  for (Row r : {Row{45, -0.851f}, Row{30, -0.988f}, Row{0, 0}}) {
    EXPECT_NEAR(Make<InGameCharacterPhysical>({0, 0, 0}, r.slopeLimit).SlopeLimitY(), r.probe, 1e-3)
        << r.slopeLimit;
  }
  // With a limit of 30 walking on the flat stays on the ground.
  auto& body = Make<InGameCharacterPhysical>({20, 0, 0}, 30);
  w_.world.StepFrames(5);
  // Each step moves about 0.117 sideways; an upward probe would lift the body off the floor and
  // turn it to Jumping.
  body.InputVelocity = {7, 0, 0};
  for (int i = 0; i < 30; ++i) {
    w_.world.Step();
    ASSERT_EQ(body.State(), GroundingState::OnGround) << i;
  }
}

TEST_F(BodyTest, EnsureGroundedLandsOnTheFirstColliderBelowOrWarnsAndStays) {
  auto& body = Make<InGameCharacterPhysical>({0, 50, 0});
  body.Levitate();
  // No frame is stepped: the drop and the state change happen inside the call.
  body.EnsureGrounded();
  EXPECT_EQ(body.State(), GroundingState::OnGround);
  EXPECT_LT(std::fabs(body.transform().Position().y), 0.01f);

  auto& lost = Make<InGameCharacterPhysical>({500, 5, 0});  // beyond the floor
  lost.Levitate();
  lost.EnsureGrounded();
  EXPECT_EQ(lost.State(), GroundingState::Levitating);
  EXPECT_EQ(lost.transform().Position(), (Vec3{500, 5, 0}));
  EXPECT_TRUE(w_.world.Log().Contains(Zuq::Engine::LogLevel::Warning, "EnsureGrounded"));
}

TEST_F(BodyTest, MoveToAndFramesOfNoTime) {
  auto& body = Make<InGameCharacterPhysical>({0, 0, 0});
  w_.world.StepFrames(5);
  body.InputVelocity = {1, 0, 0};
  // 0.005 is under the 0.01 threshold, so the input stays; 0.5 in 1/60 s asks for 30.
  body.MoveTo(body.transform().Position() + Vec3{0.005f, 0, 0});
  EXPECT_EQ(body.InputVelocity, (Vec3{1, 0, 0}));
  body.MoveTo(body.transform().Position() + Vec3{0.5f, 0, 0});
  EXPECT_NEAR(body.InputVelocity.x, 30, 1e-3);

  // A frame of no time keeps the velocities and makes no NaN.
  auto& passive = Make<InGameCharacterPassive>({10, 0, 0});
  w_.world.Step();
  EXPECT_NEAR(passive.Velocity().x, 600, 1e-2);  // the first step measures from the origin
  w_.world.Step(TimeSpan{});
  body.MoveTo(body.transform().Position() + Vec3{2, 0, 0});
  // The zero-length frame makes MoveTo return early, so the 30 set before is still there.
  EXPECT_NEAR(body.InputVelocity.x, 30, 1e-3);
  EXPECT_TRUE(std::isfinite(passive.Velocity().x));
  EXPECT_TRUE(std::isfinite(body.transform().Position().y));
}

TEST_F(BodyTest, SetSizeShapesTheController) {
  auto& body = Make<InGameCharacterPassive>({0, 0, 0});
  auto& anchor = w_.world.CreateObject("Overhead");
  anchor.transform().SetParent(&body.transform());
  body.overhead = &anchor.transform();
  body.SetSize(1.2f, 2.0f);
  auto* c = body.Controller();
  EXPECT_EQ(c->height, 2.0f);
  EXPECT_EQ(c->radius, 0.6f);
  // Half the height, the 0.08 skin and the 0.001 gap.
  EXPECT_NEAR(c->center.y, 1.0f + 0.08f + 0.001f, 1e-6);
  EXPECT_EQ(anchor.transform().localPosition, (Vec3{0, 2, 0}));
}

}  // namespace
}  // namespace Scenes::Character::Common
