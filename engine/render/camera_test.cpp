/*
 * Checks camera projection, target and aspect selection, the choice of main camera, and the
 * mapping from screen points to rectangle coordinates. The tests share a fixture whose numbers are
 * easy to follow by hand: a 1000 x 500 screen and a 90 degree field of view, so at depth 10 the
 * view reaches 20 to each side and 10 up and down. Later steps in a test build on the state left
 * by earlier ones, so their order matters.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene_object.h"
#include "engine/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

// The tolerance absorbs float rounding from the rotation and the tangent, which exact comparison
// would trip over.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// The declaration order is needed: members are initialised top to bottom, the object is created in
// the world, and the camera is added to that object.
struct CameraTest : ::testing::Test {
  World world;
  SceneObject& object = world.CreateObject("Camera");
  Camera& camera = object.AddComponent<Camera>();

  CameraTest() {
    Screen::Of(world).SetResolution(1000, 500, FullScreenMode::Windowed);
    camera.fieldOfView = 90;  // tan(45°) = 1: one unit up at depth 1 is the top edge
  }
};

TEST_F(CameraTest, ProjectsIntoThePixelsOfItsTarget) {
  EXPECT_FLOAT_EQ(camera.Aspect(), 2.0f);
  struct Case {
    Vec3 world;
    Vec3 screen;
  };
  const Case cases[] = {
      {{0, 0, 10}, {500, 250, 10}},   // straight ahead: the centre
      {{10, 5, 10}, {750, 375, 10}},  // half way to the right and top edges
      {{-20, -10, 10}, {0, 0, 10}},   // the bottom-left corner
      {{0, 0, -5}, {500, 250, -5}},   // behind: negative depth
  };
  // For the second case x is 10 of 20 and y is 5 of 10, both 0.5, giving 0.75 of each pixel size:
  // (750, 375).
  for (const auto& c : cases) ExpectNear(camera.WorldToScreenPoint(c.world), c.screen);

  // Turned to look along +x from (0, 0, 5).
  object.transform().SetPosition({0, 0, 5});
  // After the quarter turn the forward axis is +x, so (10, 0, 5) lies 10 straight ahead of (0, 0,
  // 5) and lands in the centre.
  object.transform().SetEulerAngles({0, 90, 0});
  ExpectNear(camera.WorldToScreenPoint({10, 0, 5}), {500, 250, 10});

  auto texture = std::make_shared<RenderTexture>(200, 50);
  camera.SetTargetTexture(texture);
  EXPECT_EQ(camera.PixelSize(), (Vec2{200, 50}));
  // No aspect has been set, so it follows the new target: 200 / 50 = 4.
  EXPECT_FLOAT_EQ(camera.Aspect(), 4.0f);
  ExpectNear(camera.WorldToScreenPoint({10, 0, 5}), {100, 25, 10});
  camera.SetAspect(1);
  EXPECT_FLOAT_EQ(camera.Aspect(), 1.0f);
  camera.ResetAspect();
  EXPECT_FLOAT_EQ(camera.Aspect(), 4.0f);
}

TEST_F(CameraTest, APointInItsOwnPlaneStaysFinite) {
  // Depth 0 is divided as 1e-6, so x comes to about 2.5e8 pixels: huge, but finite.
  Vec3 p = camera.WorldToScreenPoint({1, 1, 0});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_EQ(p.z, 0);
}

TEST_F(CameraTest, BadValuesAreRefused) {
  EXPECT_THROW(camera.SetAspect(0), std::invalid_argument);
  EXPECT_THROW(camera.SetAspect(NAN), std::invalid_argument);
  // One zero dimension is enough for refusal, even with the other valid.
  EXPECT_THROW(RenderTexture(0, 10), std::invalid_argument);
}

TEST_F(CameraTest, WithoutATextureItRendersToTheScreen) {
  camera.SetTargetTexture(std::make_shared<RenderTexture>(64, 64));
  EXPECT_EQ(camera.PixelSize(), (Vec2{64, 64}));
  camera.SetTargetTexture(nullptr);
  EXPECT_EQ(camera.PixelSize(), (Vec2{1000, 500}));
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledOneTaggedSo) {
  EXPECT_EQ(Camera::Main(world), nullptr);  // untagged
  SceneObject& other = world.CreateObject("Other");
  Camera& tagged = other.AddComponent<Camera>();
  // The second camera is tagged first, so the expectation below shows that the order of tagging
  // does not matter.
  other.SetTag(Camera::kMainCameraTag);
  object.SetTag(Camera::kMainCameraTag);
  EXPECT_EQ(Camera::Main(world), &camera);
  camera.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), &tagged);
  // The component stays enabled here; its inactive object alone rules it out.
  other.SetActive(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(CameraTest, ScreenPointsBecomeRectangleLocalPoints) {
  SceneObject& canvasObject = world.CreateObject("Canvas");
  auto& canvasRect = canvasObject.AddComponent<RectTransform>();
  canvasRect.pivot = {0, 0};
  canvasRect.sizeDelta = {1000, 500};
  auto& canvas = canvasObject.AddComponent<Canvas>();
  SceneObject& item = world.CreateObject("Item", &canvasObject.transform());
  auto& rect = item.AddComponent<RectTransform>();
  // Both anchors on the canvas's bottom-left corner make the anchored position count from there,
  // and a zero canvas pivot puts that corner at the origin.
  rect.anchorMin = rect.anchorMax = {0, 0};
  rect.anchoredPosition = {100, 100};  // its pivot (the centre) at (100, 100)
  rect.sizeDelta = {40, 40};

  Vec2 local;
  // With no camera the point is taken as canvas coordinates: (130, 90) - (100, 100) = (30, -10).
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, {130, 90}, nullptr, local));
  EXPECT_EQ(local, (Vec2{30, -10}));

  // Drawn by a camera rendering into a texture half the canvas's size: pixels count double.
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = &camera;
  EXPECT_EQ(canvas.RenderCamera(), &camera);
  auto texture = std::make_shared<RenderTexture>(500, 250);
  camera.SetTargetTexture(texture);
  // The canvas spans 1000 x 500 against 500 x 250 pixels, so (65, 45) becomes (130, 90) and the
  // result matches the one above.
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, {65, 45}, &camera, local));
  EXPECT_EQ(local, (Vec2{30, -10}));

  canvasRect.sizeDelta = {0, 500};  // a canvas of no width maps nothing
  // A recognisable value, to show that a refused mapping leaves the output alone.
  local = {7, 7};
  EXPECT_FALSE(ScreenPointToLocalPointInRectangle(rect, {65, 45}, &camera, local));
  EXPECT_EQ(local, (Vec2{7, 7}));

  // The world camera is still assigned, so the null result comes from the mode alone.
  canvas.renderMode = RenderMode::ScreenSpaceOverlay;
  EXPECT_EQ(canvas.RenderCamera(), nullptr);
}

}  // namespace
}  // namespace Zuq::Engine
