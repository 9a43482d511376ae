/*
 * Checks the own player's record and the views of other users against real scene objects in a
 * small engine world. The player tests cover the empty state, binding and the default update,
 * which reads the bound component's transform into the record. The view tests cover the activation
 * callbacks and the default update in the other direction, which writes a received record to the
 * bound object.
 */
#include "client/network_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace ZuqgNetworkClient {
namespace {

using Zuq::Engine::Vec3;

struct Character final : Zuq::Engine::Component {};

struct Scene {
  // Members are initialised in declaration order, so the world has to stay first: the two
  // references below point into what it creates.
  Zuq::Engine::World world;
  Zuq::Engine::SceneObject& object = world.CreateObject("Character");
  Character& component = object.AddComponent<Character>();
};

// Fixes y at 2 and z at 3, the height the move test expects, and leaves the fields not set here at
// their defaults.
NetworkPlayer::UserPosition At(std::int64_t uid, float x, std::int16_t direction) {
  NetworkPlayer::UserPosition position = NetworkPlayer::DefaultUserPosition();
  position.Uid = uid;
  position.Position = {x, 2, 3};
  position.Direction = direction;
  return position;
}

TEST(NetworkPlayerTest, NewPlayerTicksUserIdZeroAndTheDefaults) {
  NetworkPlayer player;
  const auto tick = player.OnTick();
  EXPECT_EQ(tick.Uid, 0);
  EXPECT_EQ(tick.ExParam, std::vector<std::uint8_t>(10, 0));
  EXPECT_EQ(player.GetUserPosition().ExParam, std::vector<std::uint8_t>(10, 0));
  EXPECT_EQ(player.Client(), nullptr);
  EXPECT_EQ(player.GetNetworkClient(), nullptr);
  EXPECT_FALSE(player.IsActive());
}

TEST(NetworkPlayerTest, AttachBindsAnObjectOrAComponentWithItsObject) {
  Scene scene;
  NetworkPlayer player;
  player.Attach(&scene.component);
  EXPECT_EQ(player.GetComponent(), &scene.component);
  EXPECT_EQ(player.GetSceneObject(), &scene.object);
  // Binding a bare object drops the component bound before, even though it sits on that same
  // object.
  player.Attach(&scene.object);
  EXPECT_EQ(player.GetComponent(), nullptr);
  EXPECT_EQ(player.GetSceneObject(), &scene.object);
  player.Detach();
  EXPECT_EQ(player.GetSceneObject(), nullptr);

  // A destroyed character reads as none.
  player.Attach(&scene.component);
  scene.world.DestroyImmediate(scene.object);
  EXPECT_EQ(player.GetSceneObject(), nullptr);
  EXPECT_EQ(player.GetComponent(), nullptr);
}

TEST(NetworkPlayerTest, DefaultUpdateReadsTheComponentsPositionAndYaw) {
  struct Case {
    float yaw;
    // Yaw in sixteenths of a degree, as a whole number: 12.34 * 16 = 197.44 gives 197, and 359.7 *
    // 16 = 5755.2 gives 5755.
    std::int16_t direction;
  };
  // Angles away from a multiple of 1/16 degree, so the transform's rounding cannot cross one.
  for (const Case c : {Case{90.02f, 1440}, Case{0.03f, 0}, Case{359.7f, 5755}, Case{12.34f, 197}}) {
    Scene scene;
    scene.object.transform().SetPosition(Vec3{1, 2, 3});
    scene.object.transform().SetEulerAngles(Vec3{0, c.yaw, 0});
    NetworkPlayer player;
    player.Attach(&scene.component);
    NetworkPlayer::OnUpdateDefault(player);
    EXPECT_EQ(player.Direction(), c.direction) << c.yaw;
    EXPECT_NEAR(player.Position().X, 1, 1e-4);
    EXPECT_NEAR(player.Position().Z, 3, 1e-4);
  }
  // Without a component nothing is read.
  Scene scene;
  scene.object.transform().SetPosition(Vec3{1, 2, 3});
  NetworkPlayer player;
  player.Attach(&scene.object);
  NetworkPlayer::OnUpdateDefault(player);
  // The bound object stands at (1, 2, 3), so zeros show that its transform was not read.
  EXPECT_EQ(player.Position(), (NetworkPlayer::Float3{0, 0, 0}));
}

TEST(NetworkViewTest, AttachActivatesSilentlyAndDeactivationRunsItsCallback) {
  struct Case {
    bool attached;
    // One Deactivate call runs OnDeactivated twice on an attached view and once on an unattached
    // one, so a handler has to bear being run again.
    int deactivationsByDeactivate;
  };
  for (const Case c : {Case{true, 2}, Case{false, 1}}) {
    Scene scene;
    NetworkViewInternal view(nullptr, At(11, 1, 0));
    std::vector<std::string> journal;
    view.OnUpdate = [&](NetworkView&) { journal.push_back("update"); };
    view.OnDeactivated = [&](NetworkView&) { journal.push_back("deactivated"); };
    if (c.attached) view.Attach(&scene.component);
    EXPECT_EQ(view.IsActive(), c.attached);
    EXPECT_TRUE(journal.empty());
    view.Deactivate();
    EXPECT_EQ(journal, std::vector<std::string>(c.deactivationsByDeactivate, "deactivated"));
  }
  // Setting false twice runs OnDeactivated once.
  Scene scene;
  NetworkViewInternal view(nullptr, At(11, 1, 0));
  int deactivated = 0;
  view.OnDeactivated = [&](NetworkView&) { ++deactivated; };
  view.Attach(&scene.object);
  // Attach made the view active, so this call is a real change and runs the callback; the next one
  // finds the view inactive already.
  view.IsActive(false);
  view.IsActive(false);
  EXPECT_EQ(deactivated, 1);
}

TEST(NetworkViewTest, DefaultUpdateMovesAndTurnsTheBoundObject) {
  Scene scene;
  NetworkViewInternal view(nullptr, At(11, 1, 0));
  view.Attach(&scene.object);
  view.Update(At(11, 5, 1440));  // the default OnUpdate
  const Vec3 at = scene.object.transform().Position();
  EXPECT_NEAR(at.x, 5, 1e-4);
  EXPECT_NEAR(at.y, 2, 1e-4);
  const Vec3 euler = scene.object.transform().EulerAngles();
  // 1440 / 16 = 90 degrees of yaw.
  EXPECT_NEAR(euler.y, 90, 1e-3);
  EXPECT_NEAR(std::fmod(euler.x + 360, 360), 0, 1e-3);
  EXPECT_NEAR(std::fmod(euler.z + 360, 360), 0, 1e-3);

  // A destroyed character is left alone.
  scene.world.DestroyImmediate(scene.object);
  EXPECT_NO_THROW(view.Update(At(11, 9, 0)));
  // The received record is still stored when no object is left to move.
  EXPECT_EQ(view.Position().X, 9);
}

}  // namespace
}  // namespace ZuqgNetworkClient
