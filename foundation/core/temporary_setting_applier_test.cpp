#include "foundation/core/temporary_setting_applier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/world.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Zuq::Engine::SceneObject;
using Zuq::Engine::World;

struct BlockerA : TemporarySettingApplier<BlockerA> {};
struct BlockerB : TemporarySettingApplier<BlockerB> {};

struct TemporarySettingApplierTest : ::testing::Test {
  World world;
  std::vector<bool> heardA, heardB;

  void SetUp() override {
    BlockerA::AddOnChanged([this](bool on) { heardA.push_back(on); });
    BlockerB::AddOnChanged([this](bool on) { heardB.push_back(on); });
    heardA.clear();
    heardB.clear();
  }
  template <class K>
  K& Place(const char* name, bool selfEnabled = true) {
    SceneObject& o = world.CreateObject(name);
    o.SetActive(false);
    K& k = o.AddComponent<K>();
    k.SetIsSelfEnabled(selfEnabled);
    o.SetActive(true);
    return k;
  }
};

TEST_F(TemporarySettingApplierTest, TheSwitchIsOnWhileAnyInstanceCountsAndKindsAreIndependent) {
  BlockerA& a1 = Place<BlockerA>("A1");
  BlockerA& a2 = Place<BlockerA>("A2");
  EXPECT_TRUE(BlockerA::IsEnabled());
  EXPECT_THAT(heardA, ElementsAre(true));

  a1.SetEnabled(false);
  EXPECT_THAT(heardA, ElementsAre(true));
  EXPECT_TRUE(BlockerA::IsEnabled());
  a2.sceneObject().SetActive(false);
  EXPECT_THAT(heardA, ElementsAre(true, false));
  EXPECT_FALSE(BlockerA::IsEnabled());
  EXPECT_FALSE(BlockerB::IsEnabled());
  EXPECT_THAT(heardB, IsEmpty());

  // The own switch of a disabled component is only stored: enabling it counts it later.
  a1.SetIsSelfEnabled(false);
  a1.SetIsSelfEnabled(true);
  a1.SetIsSelfEnabled(false);
  EXPECT_THAT(heardA, ElementsAre(true, false));
  a1.SetEnabled(true);
  EXPECT_FALSE(BlockerA::IsEnabled()) << "its own switch is off";
  a1.SetIsSelfEnabled(true);
  EXPECT_THAT(heardA, ElementsAre(true, false, true));

  // A listener added while on hears true at once; destroying the last instance turns it off.
  std::vector<bool> late;
  BlockerA::AddOnChanged([&](bool on) { late.push_back(on); });
  world.DestroyImmediate(a1.sceneObject());
  EXPECT_THAT(late, ElementsAre(true, false));
  EXPECT_THAT(heardA, ElementsAre(true, false, true, false));
}

TEST_F(TemporarySettingApplierTest, AnInstancePlacedOffCountsOnlyOnceItsOwnSwitchIsTurnedOn) {
  BlockerB& placedOff = Place<BlockerB>("B", false);
  EXPECT_FALSE(BlockerB::IsEnabled());
  placedOff.sceneObject().SetActive(false);
  placedOff.SetIsSelfEnabled(true);  // inactive: stored only
  EXPECT_THAT(heardB, IsEmpty());
  placedOff.sceneObject().SetActive(true);
  EXPECT_THAT(heardB, ElementsAre(true));
  placedOff.SetIsSelfEnabled(false);
  placedOff.SetIsSelfEnabled(false);
  EXPECT_THAT(heardB, ElementsAre(true, false));
  placedOff.sceneObject().SetActive(false);
  EXPECT_THAT(heardB, ElementsAre(true, false)) << "an instance that does not count leaves it";
}

}  // namespace
}  // namespace Util
