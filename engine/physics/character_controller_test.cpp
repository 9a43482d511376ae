// The character controller's moves: resting, walls, ceilings, steps, ramps, bad motions, being
// disabled, meeting other controllers, the layer matrix and the hits it reports.

#include "engine/physics/character_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/physics_test_support.h"

namespace Zuq::Engine {
namespace {

using Testing::PhysicsFixture;

// Far smaller than the 0.08 skin width, so a capsule resting a skin width off a surface is told
// apart from one touching it.
constexpr float kClose = 0.005f;

}  // namespace

// Googletest finds this by argument-dependent lookup in the enum's own namespace, which does not
// look into an unnamed one; hence the break in the surrounding namespace.
void PrintTo(CollisionFlags flags, std::ostream* out) {
  *out << "CollisionFlags(" << static_cast<unsigned>(flags) << ")";
}

namespace {

// Writes down every contact its controller reports, with the flags seen at that moment.
class HitRecorder : public Component, public IControllerColliderHitListener {
 public:
  // The hit is copied because the reference passed in points into a list that lives only as long
  // as the Move call.
  struct Seen {
    ControllerColliderHit hit;
    CollisionFlags flags;
  };
  std::vector<Seen> seen;

  void OnControllerColliderHit(const ControllerColliderHit& hit) override {
    // Reading Flags() here, inside the callback, shows that Move stores the new flags before it
    // delivers hits.
    seen.push_back({hit, hit.controller->Flags()});
  }
  bool Touched(const Collider& c) const {
    for (const Seen& s : seen) {
      if (s.hit.collider == &c) return true;
    }
    return false;
  }
};

class CharacterControllerTest : public PhysicsFixture {};

TEST_F(CharacterControllerTest, RestsASkinWidthAboveTheFloor) {
  CharacterController& c = Avatar("Player", {0, 0, 0});
  EXPECT_EQ(c.Move({0, -0.1f, 0}), CollisionFlags::Below);
  EXPECT_TRUE(c.IsGrounded());
  EXPECT_EQ(c.Flags(), CollisionFlags::Below);
  // The capsule's lowest point is 0.081 above the object's origin, so the floor is met after 0.081
  // and the move stops a skin width short: 0.081 - 0.08 = 0.001 down.
  EXPECT_NEAR(PositionOf(c).y, -0.001f, kClose);
  // Pressing on keeps it there.
  EXPECT_EQ(c.Move({0, -0.1f, 0}), CollisionFlags::Below);
  EXPECT_NEAR(PositionOf(c).y, -0.001f, kClose);
}

TEST_F(CharacterControllerTest, StopsAtAWallAndSlidesAlongIt) {
  BoxCollider& wall = Box("Wall", {2.5f, 1, 0}, {1, 2, 20});
  CharacterController& c = Avatar("Player", {0, 0, 0});
  CollisionFlags flags = CollisionFlags::None;
  for (int i = 0; i < 12; ++i) flags = c.Move({0.2f, 0, 0});
  EXPECT_TRUE(HasFlags(flags, CollisionFlags::Sides));
  // The wall's near face is at x = 2; less the radius 0.5 and the skin 0.08 that leaves 1.42. The
  // 12 moves ask for 2.4, more than enough to reach it.
  EXPECT_NEAR(PositionOf(c).x, 1.42f, kClose);

  Vec3 before = PositionOf(c);
  // The part of the motion into the wall is removed and the part along z is kept whole.
  c.Move({0.5f, 0, 0.5f});
  EXPECT_NEAR(PositionOf(c).x, before.x, kClose);
  EXPECT_NEAR(PositionOf(c).z, before.z + 0.5f, 0.01f);

  // A sweep finds the wall without moving.
  std::optional<RaycastHit> ahead = c.Sweep({1, 0, 0}, 1);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->collider, &wall);
  // Sweep reports the raw distance to the contact without taking the skin off, so the resting gap
  // itself shows.
  EXPECT_NEAR(ahead->distance, 0.08f, kClose);
  EXPECT_NEAR(ahead->normal.x, -1, 1e-3f);
  EXPECT_FALSE(c.Sweep({-1, 0, 0}, 1));
  EXPECT_FALSE(c.Sweep({}, 1));
  EXPECT_NEAR(PositionOf(c).x, before.x, kClose);
}

TEST_F(CharacterControllerTest, ACeilingGivesAboveAndTheHitSeesTheFinalFlags) {
  BoxCollider& ceiling = Box("Ceiling", {0, 3, 0}, {10, 1, 10});
  CharacterController& c = Avatar("Player", {0, 0, 0});
  HitRecorder& hits = c.sceneObject().AddComponent<HitRecorder>();
  // With no sideways part there is no step lift, and with no downward part the down pass makes no
  // sweep. The ceiling is therefore the single contact, and Below stays unset.
  EXPECT_EQ(c.Move({0, 1, 0}), CollisionFlags::Above);
  // The capsule's top is at 0.981 + 0.9 = 1.881 and the ceiling's underside at 2.5: 2.5 - 1.881 -
  // 0.08 = 0.539.
  EXPECT_NEAR(PositionOf(c).y, 0.539f, kClose);
  ASSERT_EQ(hits.seen.size(), 1u);
  const HitRecorder::Seen& seen = hits.seen[0];
  EXPECT_EQ(seen.flags, CollisionFlags::Above);
  EXPECT_EQ(seen.hit.controller, &c);
  EXPECT_EQ(seen.hit.collider, &ceiling);
  EXPECT_NEAR(seen.hit.point.y, 2.5f, kClose);
  EXPECT_NEAR(seen.hit.normal.y, -1, 1e-3f);
  EXPECT_EQ(seen.hit.moveDirection, Vec3::Up());
  EXPECT_NEAR(seen.hit.moveLength, 0.539f, kClose);
}

TEST_F(CharacterControllerTest, ClimbsLowStepsButNotHighOnes) {
  struct Case {
    float height;
    bool climbed;
  };
  // The heights lie on either side of the step offset. If the rounded bottom still gets onto the
  // higher edge after a lift, Move finds that ground too far above the feet and repeats the move
  // without the lift.
  for (Case k : {Case{0.2f, true}, Case{0.4f, false}}) {
    SCOPED_TRACE(k.height);
    World& w = world_;
    BoxCollider& step = Box("Step", {3, k.height / 2, 0}, {2, k.height, 4});
    CharacterController& c = Avatar("Player", {0, 0, 0});
    c.Move({0, -0.1f, 0});
    CollisionFlags flags = CollisionFlags::None;
    bool sides = false;
    for (int i = 0; i < 30; ++i) {
      // The small downward part keeps the floor clearly within reach. A down pass that merely
      // undid the lift would look for it exactly at the end of its sweep.
      flags = c.Move({0.12f, -0.004f, 0});
      // Gathered over all the moves, since climbing a low step must not report a wall even once.
      sides = sides || HasFlags(flags, CollisionFlags::Sides);
    }
    EXPECT_TRUE(c.IsGrounded());
    if (k.climbed) {
      EXPECT_FALSE(sides);
      EXPECT_NEAR(PositionOf(c).y, k.height - 0.001f, kClose);
      EXPECT_GT(PositionOf(c).x, 2.5f);
    } else {
      EXPECT_TRUE(HasFlags(flags, CollisionFlags::Sides));
      EXPECT_NEAR(PositionOf(c).y, -0.001f, kClose);
      EXPECT_LT(PositionOf(c).x, 1.5f);
    }
    // Both cases share one world, so the step and the capsule must be gone before the next case
    // places its own.
    w.DestroyImmediate(step.sceneObject());
    w.DestroyImmediate(c.sceneObject());
  }
}

TEST_F(CharacterControllerTest, StandsOnTheEdgeOfALedgeItOverhangs) {
  // A platform whose top is at 1 and whose edge is at x = 2; the capsule's lowest point is 0.4
  // past the edge, so it touches only the edge, where the contact's normal leans 53 degrees.
  Box("Platform", {0, 0.5f, 0}, {4, 1, 4});
  CharacterController& c = Avatar("Player", {2.4f, 0.8f, 0});
  // Below is expected although the contact's normal leans further than a 45 degree limit, because
  // Move judges the normal of the surface itself, here the platform's flat top.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Move({0, -0.1f, 0}), CollisionFlags::Below);
  EXPECT_NEAR(PositionOf(c).x, 2.4f, kClose);
  EXPECT_GT(PositionOf(c).y, 0.5f);
}

TEST_F(CharacterControllerTest, WalksUpGentleRampsAndNotUpSteepOnes) {
  struct Case {
    float degrees;
    bool walkable;
  };
  for (Case k : {Case{30, true}, Case{60, false}}) {
    SCOPED_TRACE(k.degrees);
    // A long slab turned about z, rising towards +x, its top surface through the origin.
    float a = k.degrees * kDegToRad;
    SceneObject& ramp = world_.CreateObject("Ramp");
    ramp.transform().localRotation = Quat::AngleAxis(k.degrees, Vec3::Forward());
    // Half the slab's thickness below the origin, measured along its turned normal, which puts the
    // top surface through the origin.
    ramp.transform().localPosition = Vec3{std::sin(a), -std::cos(a), 0} * 0.5f;
    ramp.AddComponent<BoxCollider>().size = {40, 1, 4};
    // Stand it on the slope a skin width clear, 2 units up, and walk up.
    float climb = 2 / std::tan(a);
    Vec3 foot{climb, 2, 0};
    Vec3 clearance = Vec3{-std::sin(a), std::cos(a), 0} * 0.08f;
    Vec3 sphereCentre = foot + Vec3{-std::sin(a), std::cos(a), 0} * 0.5f + clearance;
    // From the centre of the capsule's lower sphere down to the object's origin: the capsule's
    // centre is 0.981 up, its half height 0.9 and its radius 0.5, so 0.581.
    CharacterController& c = Avatar("Player", sphereCentre - Vec3{0, 0.5f + 0.981f - 0.9f, 0});
    c.Move({0, -0.1f, 0});
    float startY = PositionOf(c).y;
    bool grounded = true, everGrounded = false;
    for (int i = 0; i < 5; ++i) {
      c.Move({0.12f, -0.004f, 0});
      // The gentle ramp must ground the capsule after every move, the steep one after none, hence
      // one flag gathered with "and" and one with "or".
      grounded = grounded && c.IsGrounded();
      everGrounded = everGrounded || c.IsGrounded();
    }
    if (k.walkable) {
      EXPECT_TRUE(grounded);
      // At 30 degrees a move of 0.12 rises 0.069, so five rise about 0.346; nine tenths of that is
      // demanded.
      EXPECT_GT(PositionOf(c).y, startY + 5 * 0.12f * std::tan(a) * 0.9f);
    } else {
      EXPECT_FALSE(everGrounded);
      EXPECT_LE(PositionOf(c).y, startY + kClose);
    }
    world_.DestroyImmediate(ramp);
    world_.DestroyImmediate(c.sceneObject());
  }
}

TEST_F(CharacterControllerTest, HugeMotionsAreCutAndBadOnesIgnored) {
  SceneObject& ledge = Box("Ledge", {0, 4.5f, 0}, {2, 1, 2}).sceneObject();
  CharacterController& c = Avatar("Player", {0, 25, 0});
  // Move measures the length in double, where the square of the largest float does not overflow,
  // and then cuts the motion to kMaxMoveDistance.
  EXPECT_EQ(c.Move({0, -FLT_MAX, 0}), CollisionFlags::Below);
  EXPECT_NEAR(PositionOf(c).y, 5 - 0.001f, kClose);

  // Over nothing (the floor gone), it ends the longest move lower.
  world_.DestroyImmediate(ledge);
  world_.DestroyImmediate(floor_.sceneObject());
  c.transform().localPosition = {0, 25, 0};
  EXPECT_EQ(c.Move({0, -FLT_MAX, 0}), CollisionFlags::None);
  // Near 10,000 neighbouring floats are about 0.001 apart, so the tolerance is wider than kClose.
  EXPECT_NEAR(PositionOf(c).y, 25 - CharacterController::kMaxMoveDistance, 0.01f);

  Vec3 before = PositionOf(c);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(c.Move({nan, 0, 0}), CollisionFlags::None);
  // Infinity is refused before the length is cut, so it does not count as a very long move.
  EXPECT_EQ(c.Move({0, -inf, 0}), CollisionFlags::None);
  EXPECT_EQ(PositionOf(c), before);
  // Two motions were refused, but a controller warns only once.
  EXPECT_EQ(world_.Log().Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Warning, "\"Player\""));
}

TEST_F(CharacterControllerTest, ADisabledControllerIsOutOfThePhysics) {
  BoxCollider& wall = Box("Wall", {2.5f, 1, 0}, {1, 2, 20});
  CharacterController& c = Avatar("Player", {0, 0, 0});
  HitRecorder& hits = c.sceneObject().AddComponent<HitRecorder>();
  c.Move({0, -0.1f, 0});
  c.SetEnabled(false);
  EXPECT_FALSE(c.IsRegistered());
  EXPECT_EQ(c.Move({0.2f, 0, 0}), CollisionFlags::None);
  EXPECT_TRUE(c.IsGrounded());  // a refused move leaves the last flags
  EXPECT_FALSE(c.Sweep({1, 0, 0}, 5));
  // The ray ends at x = 0, inside where the capsule stood and short of the wall, so only the
  // controller could have been hit.
  EXPECT_FALSE(Physics().Raycast({-5, 1, 0}, {1, 0, 0}, 5));

  // Moved past the wall while disabled, it stands beyond it once enabled.
  c.transform().localPosition = {4, 0, 0};
  c.SetEnabled(true);
  c.Move({0, -0.1f, 0});
  EXPECT_NEAR(PositionOf(c).x, 4, kClose);
  // A hit on the wall would mean the change of position had been swept instead of taken as a
  // teleport.
  EXPECT_FALSE(hits.Touched(wall));
  EXPECT_TRUE(hits.Touched(floor_));
}

TEST_F(CharacterControllerTest, ControllersBlockEachOtherUnlessTheirLayersIgnoreEachOther) {
  CharacterController& walker = Avatar("Walker", {0, 0, 0}, 8);
  CharacterController& other = Avatar("Other", {1.5f, 0, 0}, 9);
  CollisionFlags flags = CollisionFlags::None;
  for (int i = 0; i < 5; ++i) flags = walker.Move({0.2f, 0, 0});
  EXPECT_TRUE(HasFlags(flags, CollisionFlags::Sides));
  // Two radii of 0.5 and one skin width separate the centres, so the walker stops at 0.42.
  EXPECT_NEAR(PositionOf(walker).x, 1.5f - 1 - 0.08f, kClose);
  EXPECT_NEAR(PositionOf(other).x, 1.5f, kClose);

  Physics().Layers().IgnoreLayerCollision(8, 9);
  for (int i = 0; i < 10; ++i) flags = walker.Move({0.2f, 0, 0});
  EXPECT_FALSE(HasFlags(flags, CollisionFlags::Sides));
  // Ten moves of 0.2 from 0.42 lead to about 2.42, past the other controller.
  EXPECT_GT(PositionOf(walker).x, 2.3f);
}

TEST_F(CharacterControllerTest, TheLayerMatrixLetsAControllerThroughAWallAndBack) {
  Box("Wall", {2.5f, 1, 0}, {1, 2, 20}, 0);
  CharacterController& c = Avatar("Player", {0, 0, 0}, 8);
  LayerCollisionMatrix& layers = Physics().Layers();

  layers.IgnoreLayerCollision(8, 0, true);
  CollisionFlags flags = CollisionFlags::None;
  for (int i = 0; i < 20; ++i) flags = c.Move({0.2f, 0, 0});
  // Without a settling move first, the floor stays 0.001 beyond the skin, so not even Below is
  // set.
  EXPECT_EQ(flags, CollisionFlags::None);
  EXPECT_NEAR(PositionOf(c).x, 4, kClose);

  layers.IgnoreLayerCollision(8, 0, false);
  for (int i = 0; i < 5; ++i) flags = c.Move({-0.2f, 0, 0});
  EXPECT_TRUE(HasFlags(flags, CollisionFlags::Sides));
  // Coming back, it stops at the wall's far face, x = 3, plus the radius and the skin.
  EXPECT_NEAR(PositionOf(c).x, 3 + 0.5f + 0.08f, kClose);
}

}  // namespace
}  // namespace Zuq::Engine
