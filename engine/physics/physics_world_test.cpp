// The physics world: ray casts with layer masks, colliders following their transforms and
// enabled states, the layer matrix, and trigger zones in the physics step.

#include "engine/physics/physics_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_test_support.h"
#include "engine/test_support.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;
using Testing::Journal;
using Testing::PhysicsFixture;

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---------------------------------------------------------------- rays

class RaycastTest : public PhysicsFixture {
 protected:
  // Along +z from (0, 1, 0): a layer-8 box over z 1..2, a trigger over z 3..4 and a layer-0
  // wall whose face is at z = 5.
  RaycastTest()
      : near_(Box("Near", {0, 1, 1.5f}, {1, 1, 1}, 8)),
        trigger_(Box("Trigger", {0, 1, 3.5f}, {1, 1, 1})),
        wall_(Box("Wall", {0, 1, 5.5f}, {4, 4, 1})) {
    trigger_.SetIsTrigger(true);
  }

  // All three stand on the line x 0, y 1, so one ray along +z meets them in the order near,
  // trigger, wall, and the mask and trigger choice decide which one it reports.
  BoxCollider& near_;
  BoxCollider& trigger_;
  BoxCollider& wall_;
};

TEST_F(RaycastTest, FindsTheNearestColliderItsMaskAndTriggerChoiceAllow) {
  // 16128 is 0x3F00, the bits 8 to 13, and -16129 is its complement.
  constexpr LayerMask kCameraMask = static_cast<LayerMask>(-16129);  // all but layers 8 to 13
  constexpr auto kIgnore = QueryTriggerInteraction::Ignore;
  constexpr auto kCollide = QueryTriggerInteraction::Collide;
  const Vec3 kForward{0, 0, 1};
  struct Case {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    Collider* collider;  // nullptr: no hit
    float distance;
  };
  // Distances run to the face the ray meets first: 1.5 - 0.5 = 1 for the near box, 3 for the
  // trigger, 5 for the wall. A ray that starts inside the wall does not hit the wall itself; going
  // backwards from 5.5 it meets the near box's far face at z 2, hence 3.5.
  const Case cases[] = {
      {"camera mask passes layer 8 and the trigger",
       {0, 1, 0},
       kForward,
       10,
       kCameraMask,
       kIgnore,
       &wall_,
       5},
      {"triggers asked for", {0, 1, 0}, kForward, 10, kCameraMask, kCollide, &trigger_, 3},
      {"layer 8 only", {0, 1, 0}, kForward, 10, LayerBit(8), kIgnore, &near_, 1},
      {"unnormalised direction", {0, 1, 0}, {0, 0, 7}, 10, LayerBit(8), kIgnore, &near_, 1},
      {"from inside the wall, backwards",
       {0, 1, 5.5f},
       {0, 0, -1},
       10,
       kAllLayers,
       kIgnore,
       &near_,
       3.5f},
      {"from inside the wall, onwards",
       {0, 1, 5.5f},
       kForward,
       10,
       kAllLayers,
       kIgnore,
       nullptr,
       0},
      {"short of the wall", {0, 1, 0}, kForward, 4.9f, kCameraMask, kIgnore, nullptr, 0},
      {"zero direction", {0, 1, 0}, {}, 10, kAllLayers, kCollide, nullptr, 0},
      {"no distance", {0, 1, 0}, kForward, 0, kAllLayers, kCollide, nullptr, 0},
      {"no layers", {0, 1, 0}, kForward, 10, 0, kCollide, nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::optional<RaycastHit> hit =
        Physics().Raycast(k.origin, k.direction, k.maxDistance, k.mask, k.triggers);
    // A failed assertion leaves the whole test, so the cases after it do not run; the trace names
    // the one that failed.
    ASSERT_EQ(hit.has_value(), k.collider != nullptr);
    // An expected miss has no hit to read, and the distance in its row is unused.
    if (!hit) continue;
    EXPECT_EQ(hit->collider, k.collider);
    EXPECT_NEAR(hit->distance, k.distance, 1e-3f);
  }

  // With no trigger choice given, the ray must still pass the trigger at z 3, so this also pins
  // the default. The normal points back along the ray.
  std::optional<RaycastHit> hit = Physics().Raycast({0, 1, 0}, kForward, 10, kCameraMask);
  ASSERT_TRUE(hit);
  ExpectNear(hit->point, {0, 1, 5});
  ExpectNear(hit->normal, {0, 0, -1});
}

TEST_F(RaycastTest, HitsControllersAndFiltersLayer31LikeAnyOther) {
  // 31 is the highest layer index the layer matrix accepts, so this exercises the last bit of a
  // mask.
  CharacterController& c = Avatar("Player", {0, 0, -3}, 31);
  const Vec3 origin{0, 1, -6};
  std::optional<RaycastHit> hit = Physics().Raycast(origin, {0, 0, 1}, 20, LayerBit(31));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &c);
  // The controller's surface lies 0.5 in front of its centre line at z -3, so the ray from z -6
  // travels 2.5.
  EXPECT_NEAR(hit->distance, 2.5f, 2e-3f);
  ExpectNear(hit->normal, {0, 0, -1}, 0.01f);

  // The complement takes out just the player's layer, so the same ray goes on to the layer-8 box.
  hit = Physics().Raycast(origin, {0, 0, 1}, 20, ~LayerBit(31));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &near_);

  // A camera's ray from inside its player passes the player.
  hit = Physics().Raycast({0, 1.5f, -3}, {0, 0, 1}, 20, LayerBit(31) | LayerBit(0));
  // The mask includes the player's own layer, so only the start inside it explains the miss; the
  // near box is left out because layer 8 is not in the mask.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &wall_);
}

TEST_F(RaycastTest, CollidersFollowTheirTransformsAndEnabledStates) {
  const Vec3 origin{0, 1, 0};
  // Each call casts afresh. No world step runs between the changes below and their casts until the
  // wall is destroyed, so the query itself has to pick up new transforms and states.
  auto wallDistance = [&]() -> std::optional<float> {
    std::optional<RaycastHit> hit = Physics().Raycast(origin, {0, 0, 1}, 20, LayerBit(0));
    if (!hit) return std::nullopt;
    return hit->distance;
  };
  // Moved by its transform, then grown by a parent's scale (its face moves to 7 - 1 = 6).
  wall_.transform().localPosition = {0, 1, 7.5f};
  EXPECT_NEAR(*wallDistance(), 7, 1e-3f);
  SceneObject& parent = world_.CreateObject("Scaler");
  parent.transform().localPosition = {0, 1, 7.5f};
  wall_.transform().SetParent(&parent.transform(), false);
  // A zero local position centres the wall on its parent at z 7.5, wherever the reparenting left
  // it.
  wall_.transform().localPosition = {};
  parent.transform().localScale = {1, 1, 3};
  // The scale makes the wall 3 deep, so its face is 1.5 before the centre: 7.5 - 1.5 = 6.
  EXPECT_NEAR(*wallDistance(), 6, 1e-3f);

  wall_.SetEnabled(false);
  EXPECT_FALSE(wallDistance());
  wall_.SetEnabled(true);
  EXPECT_TRUE(wallDistance());
  // The wall's own enabled flag stays set here; an inactive parent is enough to hide it from rays.
  parent.SetActive(false);
  EXPECT_FALSE(wallDistance());
  parent.SetActive(true);
  // The cast waits for a step after Destroy. The wall_ reference must not be used from there on.
  world_.Destroy(wall_.sceneObject());
  world_.Step();
  EXPECT_FALSE(wallDistance());
}

// ---------------------------------------------------------------- layer matrix

TEST(LayerCollisionMatrix, PairsAreSymmetricAndLayersChecked) {
  LayerCollisionMatrix m;
  // A new matrix ignores no pair. What is set below as (8, 0) is read back as (0, 8), and a layer
  // can also ignore itself.
  EXPECT_FALSE(m.GetIgnoreLayerCollision(8, 0));
  m.IgnoreLayerCollision(8, 0);
  m.IgnoreLayerCollision(31, 31);
  EXPECT_TRUE(m.GetIgnoreLayerCollision(0, 8));
  EXPECT_FALSE(m.Collides(0, 8));
  EXPECT_FALSE(m.Collides(31, 31));
  // Ignoring (8, 0) must not touch the other pairs of layer 8.
  EXPECT_TRUE(m.Collides(8, 9));
  // Passing false lifts the ignore, here with the layers swapped to show that both orders name one
  // pair.
  m.IgnoreLayerCollision(0, 8, false);
  EXPECT_TRUE(m.Collides(8, 0));
  // One call goes past the top in the first argument, the other below zero in the second, so both
  // ends and both positions are checked.
  EXPECT_THROW(m.IgnoreLayerCollision(32, 0), std::out_of_range);
  EXPECT_THROW(m.GetIgnoreLayerCollision(0, -1), std::out_of_range);
}

// ---------------------------------------------------------------- zones

// Journals its physics steps and the zone steps of its object.
class ZoneJournal : public Component {
 public:
  // Only a reference is kept, so no step may run on this component once its journal has gone.
  explicit ZoneJournal(Journal& journal) : journal_(journal) {}

 protected:
  void OnPhysicsStep() override { Note("physics"); }
  void OnZoneEnter(Collider& other) override { Note("enter " + other.Name()); }
  void OnZoneStay(Collider& other) override { Note("stay " + other.Name()); }
  void OnZoneExit(Collider& other) override { Note("exit " + other.Name()); }

 private:
  void Note(const std::string& what) { journal_.Add(what); }

  Journal& journal_;
};

// Lets ZoneTest::NextStep tell whether a world step contained a physics step.
class StepCounter : public Component {
 public:
  int steps = 0;

 protected:
  int ExecutionOrder() const override { return -1000; }
  void OnPhysicsStep() override { ++steps; }
};

class ZoneTest : public PhysicsFixture {
 protected:
  // The zone covers x 3 to 4 and the player starts at x 0, outside it; a move of 3.5 along x puts
  // the player at its centre.
  ZoneTest()
      : counter_(world_.CreateObject("Counter").AddComponent<StepCounter>()),
        zone_(Box("Zone", {3.5f, 1, 0}, {1, 2, 2})),
        player_(Avatar("Player", {0, 0, 0})) {
    zone_.SetIsTrigger(true);
    zone_.sceneObject().AddComponent<ZoneJournal>(journal_);
    // Runs the new components once and drops what they journalled, so each test starts with an
    // empty journal.
    world_.Step();  // first frames
    journal_.lines.clear();
  }

  // Runs 60 fps frames until the next 50 Hz physics step has run; returns what that step
  // journalled.
  std::vector<std::string> NextStep() {
    journal_.lines.clear();
    // A frame of about 16.7 ms is shorter than the 20 ms physics step, so a frame holds at most
    // one step and the lines returned belong to one step alone.
    int before = counter_.steps;
    while (counter_.steps == before) world_.Step();
    return journal_.lines;
  }

  Journal journal_;
  StepCounter& counter_;
  BoxCollider& zone_;
  CharacterController& player_;
};

TEST_F(ZoneTest, EnterStayAndExitFollowTheControllerAfterTheStepsOwnCalls) {
  // Zones raise on the trigger's side only.
  Journal playerSide;
  player_.sceneObject().AddComponent<ZoneJournal>(playerSide);
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
  player_.Move({3.5f, 0, 0});  // triggers stop nothing
  EXPECT_NEAR(PositionOf(player_).x, 3.5f, 1e-3f);
  // The order matters: the zone call comes after the step's own OnPhysicsStep calls. Enter is
  // raised once, then stay on every later step inside.
  EXPECT_THAT(NextStep(), ElementsAre("physics", "enter Player"));
  EXPECT_THAT(NextStep(), ElementsAre("physics", "stay Player"));
  EXPECT_THAT(NextStep(), ElementsAre("physics", "stay Player"));
  // Takes the player to x 6.5, well past the zone's end at 4; the exit is raised once and the step
  // after it is quiet.
  player_.Move({3, 0, 0});
  EXPECT_THAT(NextStep(), ElementsAre("physics", "exit Player"));
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
  EXPECT_THAT(playerSide.lines, ::testing::Each("physics"));
}

// Destroys whatever enters its zone.
class Shredder : public Component {
 protected:
  // Destroys in the middle of the zone calls, so the object is already gone when the calls still
  // queued for it come up.
  void OnZoneEnter(Collider& other) override { world().DestroyImmediate(other.sceneObject()); }
};

TEST_F(ZoneTest, AStepThatDestroysTheControllerDropsTheCallsLeftForIt) {
  // Two zones hold the player; the first to be told destroys it, so the second hears nothing.
  BoxCollider& second = Box("Second zone", {3.5f, 1, 0}, {2, 2, 2});
  second.SetIsTrigger(true);
  Journal secondSide;
  second.sceneObject().AddComponent<ZoneJournal>(secondSide);
  // Added after the zone's ZoneJournal, and the expected "enter Player" line shows that the
  // journal hears of the player before it is destroyed.
  zone_.sceneObject().AddComponent<Shredder>();
  world_.Step();
  player_.Move({3.5f, 0, 0});
  EXPECT_THAT(NextStep(), ElementsAre("physics", "enter Player"));
  // The second zone journals its own physics steps too, so only lines about the player are
  // checked.
  EXPECT_THAT(secondSide.Only("Player"), ::testing::IsEmpty());
  // The destroyed controller leaves no stay or exit behind. From the destruction on, player_ must
  // not be used.
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
}

TEST_F(ZoneTest, DisablingEndsAPairSilentlyAndEnablingInsideEntersAgain) {
  player_.Move({3.5f, 0, 0});
  NextStep();
  player_.SetEnabled(false);
  // Neither stay nor exit: the pair is forgotten, which is why enabling the player again without
  // moving it gives enter and not stay.
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
  player_.SetEnabled(true);
  EXPECT_THAT(NextStep(), ElementsAre("physics", "enter Player"));

  // The trigger's side likewise.
  zone_.SetEnabled(false);
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
  zone_.SetEnabled(true);
  EXPECT_THAT(NextStep(), ElementsAre("physics", "enter Player"));
}

TEST_F(ZoneTest, ATriggerOnALayerIgnoredByTheControllersRaisesNothing) {
  zone_.sceneObject().SetLayer(5);
  // The pair names the zone's layer and the player's layer 0.
  Physics().Layers().IgnoreLayerCollision(5, 0);
  player_.Move({3.5f, 0, 0});
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
  // The player has not moved, so the enter that follows shows that a change to the matrix takes
  // effect at the next step.
  Physics().Layers().IgnoreLayerCollision(5, 0, false);
  EXPECT_THAT(NextStep(), ElementsAre("physics", "enter Player"));
}

TEST_F(ZoneTest, ControllersMovedByTheirTransformsAreSeenAndOthersAreNot) {
  // A box dropped into the zone is no controller; a controller carried in by its transform is.
  Box("Crate", {3.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  EXPECT_THAT(NextStep(), ElementsAre("physics"));
  // Writes the transform instead of calling Move; the step must find the controller at its new
  // place all the same.
  player_.transform().localPosition = {3.5f, 0, 0};
  EXPECT_THAT(NextStep(), ElementsAre("physics", "enter Player"));
  CharacterController& second = Avatar("Second", {3.2f, 0, 0.5f});
  // Each controller has its own pair with the zone, so one stays while the other enters.
  EXPECT_THAT(NextStep(), ElementsAre("physics", "stay Player", "enter Second"));
  // Destroyed between steps, the second controller gets no exit line, and the player's pair goes
  // on undisturbed.
  world_.DestroyImmediate(second.sceneObject());
  EXPECT_THAT(NextStep(), ElementsAre("physics", "stay Player"));
}

}  // namespace
}  // namespace Zuq::Engine
