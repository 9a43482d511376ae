// Position markers on their own: registered under their id, a renderer shown only when asked, and
// the local player placed on the marker.
#include "world/transport/position_marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/render/renderer.h"
#include "world/characters/testing.h"

namespace Scenes::Field {
namespace {

using Zuq::Engine::LogLevel;
using Zuq::Engine::Vec3;

class PositionMarkerTest : public ::testing::Test {
 protected:
  PositionMarker& Marker(std::string id, Vec3 at, float range, bool visible = false) {
    auto& o = w_.world.CreateObject("Marker");
    // The object stays inactive until id, range and visibility are set, so activation sees the
    // final values; tests then look the marker up without stepping the world.
    o.SetActive(false);
    o.transform().localPosition = at;
    o.AddComponent<Zuq::Engine::Renderer>();
    auto& marker = o.AddComponent<PositionMarker>();
    marker.id = std::move(id);
    marker.range = range;
    marker.isVisible = visible;
    o.SetActive(true);
    return marker;
  }

  // Built anew for each test, with no local player until the test calls LocalPlayer.
  Character::Testing::CharacterWorld w_;
};

TEST_F(PositionMarkerTest, ARendererShowsOnlyOnAVisibleMarker) {
  auto& hidden = Marker("hidden", {0, 0, 0}, 0);
  auto& shown = Marker("shown", {1, 0, 0}, 0, true);
  // Visibility is applied in OnFirstFrame, so the world has to step before the renderers are
  // checked.
  w_.world.Step();
  EXPECT_FALSE(hidden.sceneObject().GetComponent<Zuq::Engine::Renderer>()->Enabled());
  EXPECT_TRUE(shown.sceneObject().GetComponent<Zuq::Engine::Renderer>()->Enabled());
}

TEST_F(PositionMarkerTest, ANewIdReplacesTheOldOneInTheRegistry) {
  auto& marker = Marker("seat 1", {0, 0, 0}, 0);
  EXPECT_EQ(PositionMarker::GetValue("seat 1"), &marker);
  marker.SetId("seat 2");
  EXPECT_EQ(PositionMarker::GetValue("seat 1"), nullptr);
  EXPECT_EQ(PositionMarker::GetValue("seat 2"), &marker);
  EXPECT_FALSE(PositionMarker::TransportTo("seat 1"));  // no player needed to miss
}

TEST_F(PositionMarkerTest, ThePlayerLandsWithinTheRangeAndAtTheMarkersHeight) {
  auto& me = w_.LocalPlayer({0, 0, 0});
  // Range 0 scales every random spot to nothing, which is why the landing can be compared for
  // equality.
  Marker("exact", {3, 0, 4}, 0);
  Marker("wide", {-5, 0.5f, 2}, 2);
  ASSERT_TRUE(PositionMarker::TransportTo("exact"));
  EXPECT_EQ(me.transform().Position(), (Vec3{3, 0, 4}));
  float farthest = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(PositionMarker::TransportTo("wide"));
    const Vec3 at = me.transform().Position();
    // Adding 5 and subtracting 2 takes the marker's own x and z away, leaving the ground distance
    // from its centre: a landing at x -3.8, z 0.4 gives hypot(1.2, -1.6) = 2, the very edge.
    farthest = std::max(farthest, std::hypot(at.x + 5, at.z - 2));
    EXPECT_EQ(at.y, 0.5f);
  }
  EXPECT_LE(farthest, 2.0f);
  // With draws spread evenly over the disc, one stays within 1.5 with chance (1.5 / 2)² = 0.5625,
  // so 200 in a row doing so is practically impossible.
  EXPECT_GT(farthest, 1.5f);  // the whole disc, not a point
}

TEST_F(PositionMarkerTest, WithoutALocalPlayerNothingMovesAndItIsSaid) {
  Marker("alone", {0, 0, 0}, 1);
  // The result reports the lookup alone, so it is true here; the missing player shows in the log.
  EXPECT_TRUE(PositionMarker::TransportTo("alone"));
  EXPECT_TRUE(w_.world.Log().Contains(LogLevel::Warning, "ローカルプレイヤーがいません"));
}

}  // namespace
}  // namespace Scenes::Field
