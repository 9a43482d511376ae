/*
 * Pins down the conventions of the vector, quaternion and transform code: y up, z forward, angles
 * in degrees, and a parent's scale, rotation and position applied in that order. Rotations are
 * judged mainly by where they carry an axis, because a quaternion and its negation are the same
 * turn. Each transform test builds its own World to create its objects, and uses their Transform
 * references only while that world is in scope.
 */
#include "engine/math.h"

#include <gtest/gtest.h>

#include "engine/world.h"

namespace Zuq::Engine {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Math, RotationsFollowYUpZForwardInDegrees) {
  ExpectNear(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
  ExpectNear(Quat::AngleAxis(90, Vec3::Right()) * Vec3::Forward(), Vec3::Down());
  // Euler turns z first, then x, then y: rolling up to the left, then yawing to forward.
  ExpectNear(Quat::Euler(0, 90, 90) * Vec3::Up(), Vec3::Forward());
  ExpectNear(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
}

TEST(Math, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 5, 180}, {45, 270, 1}, {90, 30, 0}};
  for (Vec3 e : cases) {
    Quat q = Quat::Euler(e);
    // At a pitch of 90 the y and z turns share one axis, so the angles read back may differ from
    // those put in. The rebuilt rotation is compared instead.
    Quat back = Quat::Euler(q.EulerAngles());
    EXPECT_LT(Quat::Angle(q, back), 0.05f) << e.x << " " << e.y << " " << e.z;
  }
  Vec3 e = Quat::Euler(10, 20, 30).EulerAngles();
  ExpectNear(e, {10, 20, 30}, 1e-3f);
}

TEST(Math, LookRotationAndDegenerateInputs) {
  Quat look = Quat::LookRotation({3, 0, 0});
  ExpectNear(look * Vec3::Forward(), Vec3::Right());
  ExpectNear(look * Vec3::Up(), Vec3::Up());
  EXPECT_EQ(Quat::LookRotation({0, 0, 0}), Quat::Identity());
  ExpectNear(Quat::LookRotation(Vec3::Up()) * Vec3::Forward(), Vec3::Up());  // up parallel
  // Opposite directions have a zero cross product and so give no turning axis; only the end
  // direction is checked, not the way round.
  ExpectNear(Quat::FromToRotation(Vec3::Forward(), Vec3::Back()) * Vec3::Forward(), Vec3::Back());

  EXPECT_EQ((Vec3{1e-6f, 0, 0}).Normalized(), Vec3{});
  EXPECT_EQ(Vec3::Angle({}, Vec3::Up()), 0);
  EXPECT_NEAR(Vec3::Angle(Vec3::Up(), Vec3::Right()), 90, 1e-4);
  EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {1, 0, 0}, 5), (Vec3{1, 0, 0}));
  ExpectNear(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 2), {2, 0, 0});
}

TEST(Transform, ParentPoseComposesPositionRotationAndScale) {
  World world;
  Transform& parent = world.CreateObject("Parent").transform();
  parent.localPosition = {1, 0, 0};
  parent.localRotation = Quat::AngleAxis(90, Vec3::Up());
  parent.localScale = {2, 2, 2};
  Transform& child = world.CreateObject("Child", &parent).transform();
  // Scaled by 2 to (0, 0, 2), turned to (2, 0, 0), then moved by the parent's position to (3, 0,
  // 0).
  child.localPosition = {0, 0, 1};

  ExpectNear(child.Position(), {3, 0, 0});
  ExpectNear(child.Forward(), Vec3::Right());
  ExpectNear(child.LossyScale(), {2, 2, 2});
  ExpectNear(parent.InverseTransformPoint(child.Position()), child.localPosition);

  // The inverse path: less the parent's position (0, 0, -4), turned back (4, 0, 0), divided by the
  // scale (2, 0, 0).
  child.SetPosition({1, 0, -4});
  ExpectNear(child.localPosition, {2, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
  World world;
  Transform& a = world.CreateObject("A").transform();
  a.localPosition = {5, 0, 0};
  a.localRotation = Quat::AngleAxis(90, Vec3::Up());
  Transform& o = world.CreateObject("O").transform();
  o.localPosition = {0, 1, 0};

  // Keeping the world pose means rewriting the local one, here to (0, 1, -5).
  o.SetParent(&a);
  ExpectNear(o.Position(), {0, 1, 0});
  ExpectNear(o.Forward(), Vec3::Forward());
  EXPECT_EQ(a.ChildCount(), 1u);
  EXPECT_EQ(&o.sceneObject().scene(), &a.sceneObject().scene());

  o.SetParent(nullptr, false);
  ExpectNear(o.localPosition, o.Position());
  EXPECT_EQ(a.ChildCount(), 0u);
}

TEST(Transform, MovesAndTurns) {
  World world;
  Transform& t = world.CreateObject("T").transform();
  t.localPosition = {1, 0, 0};
  // Turns the position about the pivot and the facing by the same angle.
  t.RotateAround({0, 0, 0}, Vec3::Up(), 90);
  ExpectNear(t.Position(), {0, 0, -1});
  ExpectNear(t.Forward(), Vec3::Right());

  t.Translate({0, 0, 2});  // along its own forward
  ExpectNear(t.Position(), {2, 0, -1});
  t.Translate({0, 0, 2}, Space::World);
  ExpectNear(t.Position(), {2, 0, 1});

  t.LookAt(Vec3{2, 0, -9});
  ExpectNear(t.Forward(), Vec3::Back());
  t.LookAt(t.Position());  // no direction: unchanged
  ExpectNear(t.Forward(), Vec3::Back());
}

}  // namespace
}  // namespace Zuq::Engine
