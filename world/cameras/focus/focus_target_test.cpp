#include "world/cameras/focus/focus_target.h"

#include <gtest/gtest.h>

#include "world/cameras/testing.h"

namespace Scenes::Camera::Focus {
namespace {

using Testing::CameraWorld;
using Zuq::Engine::Vec3;

TEST(FocusTargetQuad, WatchingCameraPositionFitsTheWiderExtent) {
  CameraWorld w;
  auto& screen = w.Quad({0, 0, 0}, {16, 9});
  auto& wide = w.Quad({0, 0, 0}, {32, 9});
  EXPECT_NEAR(screen.WatchingCameraPosition(w.camera, 1).z, -7.794f, 1e-3);
  EXPECT_NEAR(wide.WatchingCameraPosition(w.camera, 1).z, -15.588f, 1e-3);
}

}  // namespace
}  // namespace Scenes::Camera::Focus
