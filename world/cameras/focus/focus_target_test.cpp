/*
 * Checks the quad's geometry against distances worked out by hand, then the registry's filters,
 * tie order and membership. Each test builds its own CameraWorld and passes that world to the
 * static calls, so targets from one test do not reach another. Visibility is set through the
 * renderer, and registration is driven by enabling, disabling and destroying objects.
 */
#include "world/cameras/focus/focus_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "world/cameras/testing.h"

namespace Scenes::Camera::Focus {
namespace {

using Testing::CameraWorld;
using Testing::Supports;
using Zuq::Engine::Vec3;

// Compared with the whole log text, so it must match the warning built in OnEnabled character for
// character, including the object and type names.
constexpr const char* kNoSupport =
    "Screen に付与された FocusTargetQuad はフォーカスモードを一つもサポートしていません。";

TEST(FocusTargetQuad, WatchingCameraPositionFitsTheDecidingExtent) {
  CameraWorld w;  // fov 60, aspect 16/9
  struct Case {
    Zuq::Engine::Vec2 size;
    float magnification;
    float distance;
  };
  // With a 60 degree view the distance is 0.866 times the deciding height: 9 gives 7.794. The 32
  // wide quad counts as 18 high and gives 15.588, the 8 wide one is still decided by its height,
  // and magnification 0.5 doubles the first distance.
  for (Case c : {Case{{16, 9}, 1, 7.794f}, Case{{32, 9}, 1, 15.588f}, Case{{8, 9}, 1, 7.794f},
                 Case{{16, 9}, 0.5f, 15.588f}}) {
    SCOPED_TRACE(std::to_string(c.size.x) + " x " + std::to_string(c.magnification));
    auto& quad = w.Quad({1, 2, 3}, c.size);
    Vec3 at = quad.WatchingCameraPosition(w.camera, c.magnification);
    EXPECT_NEAR(at.x, 1, 1e-4);
    EXPECT_NEAR(at.y, 2, 1e-4);
    EXPECT_NEAR(at.z, 3 - c.distance, 1e-3);
  }
  // Turned round, it is watched from its own front (-z) side.
  auto& turned = w.Quad({0, 0, 0}, {16, 9}, Vec3::Back());
  EXPECT_NEAR(turned.WatchingCameraPosition(w.camera, 1).z, 7.794f, 1e-3);
}

TEST(FocusTargetQuad, NoWatchingPositionKeepsTheCamera) {
  CameraWorld w;
  w.camera.transform().localPosition = {4, 5, 6};
  auto& quad = w.Quad({0, 0, 10}, {16, 9});
  // A height of 0 would be a divisor in the width to height ratio, so this quad fails even at
  // magnification 1.
  auto& flat = w.Quad({0, 0, 10}, {16, 0});
  struct Case {
    FocusTargetQuad* quad;
    float magnification;
  };
  for (Case c : {Case{&quad, 0}, Case{&quad, -1}, Case{&quad, std::nanf("")}, Case{&flat, 1}}) {
    SCOPED_TRACE(c.magnification);
    // Counted anew for each case, so every refusal has to add exactly one log entry.
    const std::size_t before = w.world.Log().Entries().size();
    EXPECT_EQ(c.quad->WatchingCameraPosition(w.camera, c.magnification), (Vec3{4, 5, 6}));
    EXPECT_EQ(w.world.Log().Entries().size(), before + 1);
  }
}

TEST(FocusTargetQuad, DistanceIsToItsTopEdge) {
  CameraWorld w;
  auto& quad = w.Quad({0, 0, 0}, {16, 9});  // top edge from (-8, 4.5, 0) to (8, 4.5, 0)
  EXPECT_NEAR(quad.DistanceFrom({0, 4.5f, -3}), 3, 1e-5);
  // The closest edge point is (2, 4.5, 0), which is 4 away in y and 3 in z, hence 5.
  EXPECT_NEAR(quad.DistanceFrom({2, 0.5f, 3}), 5, 1e-5);
  // The closest point is the corner (8, 4.5, 0), 3 away in x and 4 in y.
  EXPECT_NEAR(quad.DistanceFrom({11, 8.5f, 0}), 5, 1e-5);  // past the end: to the corner
}

TEST(FocusTarget, GetNearestAmongTheRegistered) {
  CameraWorld w;
  // Lowering each quad by half its height puts its top edge at y = 0, so its distance from the
  // origin is simply the size of its z.
  auto& far = w.Quad({0, -4.5f, 20}, {16, 9});
  auto& near = w.Quad({0, -4.5f, 10}, {16, 9});
  auto& turned = w.Quad({0, -4.5f, 5}, {16, 9}, Vec3::Back());
  auto& tie = w.Quad({0, -4.5f, -10}, {16, 9});
  far.GetComponent<Zuq::Engine::Renderer>()->SetVisible(true);
  near.GetComponent<Zuq::Engine::Renderer>()->SetVisible(true);
  turned.GetComponent<Zuq::Engine::Renderer>()->SetVisible(true);
  const Vec3 origin{};
  const Vec3 ahead = Vec3::Forward();

  // Without a direction the turned quad at 5 wins. Looking ahead rules it out, as its forward
  // points the other way, and leaves `near` at 10.
  EXPECT_EQ(FocusTarget::GetNearest(w.world, origin, 100, false), &turned);
  EXPECT_EQ(FocusTarget::GetNearest(w.world, origin, 100, false, ahead), &near);
  EXPECT_EQ(FocusTarget::GetNearest(w.world, origin, 10, false, ahead), nullptr);  // strictly
  EXPECT_EQ(FocusTarget::GetNearest(w.world, origin, 10.001f, false, ahead), &near);
  // The tie at 10 behind: the first registered wins; then the invisible one is skipped.
  near.sceneObject().SetActive(false);
  near.sceneObject().SetActive(true);  // registered again, now after `tie`
  // The order is now far, turned, tie, near, so `tie` is met first of the two at distance 10.
  EXPECT_EQ(FocusTarget::GetNearest(w.world, origin, 100, false, ahead), &tie);
  EXPECT_EQ(FocusTarget::GetNearest(w.world, origin, 100, true, ahead), &near);

  far.SetEnabled(false);
  // Disabling `far` leaves turned, tie and near; destroying the turned one then leaves two.
  EXPECT_EQ(FocusTarget::FocusTargets(w.world).size(), 3u);
  w.world.DestroyImmediate(turned.sceneObject());
  EXPECT_EQ(FocusTarget::FocusTargets(w.world).size(), 2u);
}

TEST(FocusTarget, WithoutSupportsItWarnsOnEveryEnableAndStaysOut) {
  CameraWorld w;
  auto& bare = w.Quad({0, 0, 10}, {16, 9}, Vec3::Forward(), Supports{false, false, false});
  // The first pass checks the warning from creation, the second the one from switching the
  // component off and on. The count runs over the whole log, so it grows by one per enable.
  for (int enable = 1; enable <= 2; ++enable) {
    int warnings = 0;
    for (const auto& entry : w.world.Log().Entries()) warnings += entry.text == kNoSupport;
    EXPECT_EQ(warnings, enable);
    EXPECT_TRUE(FocusTarget::FocusTargets(w.world).empty());
    bare.SetEnabled(false);
    bare.SetEnabled(true);
  }

  // One support is enough.
  auto& front = w.Quad({0, 0, 10}, {16, 9}, Vec3::Forward(), Supports{true, false, false});
  // `bare` is enabled again by now, yet only the quad with a support is listed.
  EXPECT_EQ(FocusTarget::FocusTargets(w.world), std::vector<FocusTarget*>{&front});
  EXPECT_NE(front.FrontViewSupport(), nullptr);
  EXPECT_EQ(front.BirdsEyeSupport(), nullptr);
  EXPECT_EQ(front.FixedBirdsEyeSupport(), nullptr);
}

}  // namespace
}  // namespace Scenes::Camera::Focus
