/*
 * Steps a world and checks the visibility flag that the engine works out for renderers with a
 * mesh. The fixture's camera looks along +z from the origin, and quads are placed just inside or
 * outside its frustum. Flags change during Step, so each change to the scene is followed by a step
 * before it is checked.
 */
#include "engine/render/mesh_filter.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

struct Visibility : ::testing::Test {
  World world;
  Camera& camera = world.CreateObject("Camera").AddComponent<Camera>();

  // A fixed aspect keeps the frustum's width independent of the screen's size.
  Visibility() { camera.SetAspect(16.0f / 9.0f); }

  // A 2 x 2 quad centred at `at`, facing the camera at the origin.
  Renderer& Quad(Vec3 at) {
    auto& o = world.CreateObject("Quad");
    o.transform().localPosition = at;
    // The mesh spans -0.5 to 0.5, so this scale puts the edges 1 away from the centre.
    o.transform().localScale = {2, 2, 1};
    o.AddComponent<MeshFilter>().mesh = Mesh::Quad();
    return o.AddComponent<Renderer>();
  }
};

TEST_F(Visibility, ARendererWithAMeshIsSeenWhenInsideSomeCamerasFrustum) {
  struct Case {
    const char* name;
    Vec3 at;
    bool visible;
  };
  // fov 60 at aspect 16/9: at depth 10 the view reaches 5.77 up and 10.26 to the side.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true},
      {"behind", {0, 0, -10}, false},
      {"nearer than the near plane", {0, 0, 0.2f}, false},
      {"beyond the far plane", {0, 0, 1001.5f}, false},
      {"an edge just inside on the right", {11.2f, 0, 10}, true},
      {"wholly off to the right", {11.3f, 0, 10}, false},
      {"wholly above", {0, 6.8f, 10}, false},
      {"an edge just inside at the bottom", {0, -6.7f, 10}, true},
  };
  std::vector<Renderer*> renderers;
  // The quad's nearest edge decides: centred at x = 11.2 it starts at 10.2, inside 10.26, while
  // 11.3 starts at 10.3, outside. Vertically, -6.7 reaches up to -5.7, inside 5.77, and 6.8 only
  // down to 5.8.
  for (const Case& c : cases) renderers.push_back(&Quad(c.at));
  EXPECT_FALSE(renderers[0]->IsVisible());  // worked out before the late step of a frame
  world.Step();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(renderers[i]->IsVisible(), cases[i].visible) << cases[i].name;
  }
}

TEST_F(Visibility, FollowsTheCamerasTheRendererAndItsObject) {
  Renderer& quad = Quad({0, 0, 10});
  world.Step();
  ASSERT_TRUE(quad.IsVisible());

  camera.SetEnabled(false);
  world.Step();
  EXPECT_FALSE(quad.IsVisible());

  // Another camera turned towards it.
  auto& second = world.CreateObject("Second").AddComponent<Camera>();
  // From z = 20 looking back at the origin, the quad at z = 10 is 10 ahead. The first camera stays
  // disabled, so this one alone makes it visible.
  second.transform().localPosition = {0, 0, 20};
  second.transform().LookAt(Vec3{0, 0, 0});
  world.Step();
  EXPECT_TRUE(quad.IsVisible());

  quad.SetEnabled(false);
  world.Step();
  EXPECT_FALSE(quad.IsVisible());
  quad.SetEnabled(true);
  world.Step();
  EXPECT_TRUE(quad.IsVisible());

  // The filter remains but has nothing to test, which counts as not visible rather than as keeping
  // the last flag.
  quad.GetComponent<MeshFilter>()->mesh = nullptr;
  world.Step();
  EXPECT_FALSE(quad.IsVisible());
}

TEST_F(Visibility, ARendererWithoutAMeshKeepsTheFlagItWasGiven) {
  auto& o = world.CreateObject("Skin");
  auto& renderer = o.AddComponent<Renderer>();
  // Set to true because false is the default and would not show that the step left it alone.
  renderer.SetVisible(true);
  world.Step();
  EXPECT_TRUE(renderer.IsVisible());
}

}  // namespace
}  // namespace Zuq::Engine
