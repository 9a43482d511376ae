/*
 * Checks the camera controllers, their cycle and the two camera helpers by stepping a CameraWorld
 * and comparing the camera's place, the enabled controllers and the avatar's visibility. Input
 * comes from scripted joystick axes, and focus targets are quads that a test adds itself. The
 * first controller is enabled on the first frame, so the tests step the world before they cycle.
 * The Cycle argument picks the controller list, and with it the number of SwitchCameraMode calls
 * that lead to a view: the default list has the first-person view after the orbit camera,
 * FocusViews goes straight on to the front view, and FocusViewsOnly has no orbit camera.
 */
#include "world/cameras/camera_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/input/scripted_input.h"
#include "world/cameras/camera_frame.h"
#include "world/cameras/testing.h"

namespace Scenes::Camera {
namespace {

using Testing::CameraWorld;
using Zuq::Engine::Quat;
using Zuq::Engine::Vec3;

constexpr int kViewVerticalAxis = 3;  // joystick axes of the built-in map
constexpr int kMoveVerticalAxis = 1;

// The trace adds the compared expression to a failure message, and the do-while block ends the
// trace's scope and lets the macro stand as one statement.
#define EXPECT_VEC_NEAR(actual, expected, tolerance) \
  do {                                               \
    SCOPED_TRACE(#actual);                           \
    ExpectNear(actual, expected, tolerance);         \
  } while (false)

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---------------------------------------------------------------- orbit camera

TEST(OrbitCamera, FirstFrameStandsPreferredDistanceBehindTheLookAt) {
  CameraWorld w;
  w.world.Step();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
  EXPECT_TRUE(w.orbit->Enabled());
  // The casts give the braced list a single element type, which the loop needs because the
  // controllers are of different classes.
  for (CameraManager::CameraController* other :
       {static_cast<CameraManager::CameraController*>(w.firstPerson),
        static_cast<CameraManager::CameraController*>(w.front),
        static_cast<CameraManager::CameraController*>(w.fixed),
        static_cast<CameraManager::CameraController*>(w.tour)}) {
    EXPECT_FALSE(other->Enabled());
  }
  // The look-at point faces +z here, so 3 units behind it is (0, 0, -3).
  ExpectNear(w.CameraPosition() - w.Eye(), {0, 0, -3}, 1e-5f);
  ExpectNear(w.camera.transform().Forward(), {0, 0, 1}, 1e-5f);
  EXPECT_TRUE(w.player.IsVisible());
}

TEST(OrbitCamera, StopsInFrontOfAWallAndHidesTheAvatarWhenClose) {
  struct Case {
    float wall;  // behind the look-at point
    float expected;
    bool shown;
  };
  // The avatar is shown at 0.98 and hidden at 0.49, so the distance at which it disappears lies
  // between the two. The wall at 2.995 leaves the camera at its full 3.
  for (Case c : {Case{1, 0.98f, true}, Case{2.995f, 3, true}, Case{0.5f, 0.49f, false}}) {
    SCOPED_TRACE(c.wall);
    CameraWorld w;
    // The box is 1 deep, so a centre 0.5 beyond c.wall puts its near face exactly c.wall behind
    // the origin.
    auto& wall = w.Box("Wall", {0, 1, -(c.wall + 0.5f)}, {10, 10, 1});
    w.world.StepFrames(2);
    ExpectNear(w.CameraPosition() - w.Eye(), {0, 0, -c.expected}, 1e-4f);
    EXPECT_EQ(w.player.IsVisible(), c.shown);

    // With the wall gone, a single step has to bring back both the full distance and the avatar.
    w.world.DestroyImmediate(wall.sceneObject());
    w.world.Step();
    ExpectNear(w.CameraPosition() - w.Eye(), {0, 0, -3}, 1e-4f);
    EXPECT_TRUE(w.player.IsVisible());
  }
}

TEST(OrbitCamera, TiltStopsShortOfStraightUpAndDown) {
  for (float input : {1.0f, -1.0f}) {
    SCOPED_TRACE(input);
    CameraWorld w;
    w.world.Step();
    w.input.JoystickAxis(0, kViewVerticalAxis, input);
    float angle = 0;
    // Three hundred frames are long enough to run into the limit. The assertions inside the loop
    // check each frame, so a tilt that overshoots and comes back fails too.
    for (int frame = 0; frame < 300; ++frame) {
      w.world.Step();
      angle = Vec3::Angle(w.CameraPosition() - w.Eye(), Vec3::Up());
      ASSERT_LT(angle, 178.0f);
      ASSERT_GT(angle, 2.0f);
    }
    EXPECT_NEAR(angle, input > 0 ? 177.5f : 2.5f, 0.05f);
  }
}

TEST(OrbitCamera, SidewaysStepTranslatesWhenFixedAndSwingsRoundWhenNot) {
  for (bool fixed : {true, false}) {
    SCOPED_TRACE(fixed);
    CameraWorld w;
    PlayerCameraController::SetIsCameraDirectionFixed(w.world, fixed);
    w.world.StepFrames(2);
    const Vec3 before = w.CameraPosition();
    const Quat rotation = w.camera.transform().Rotation();
    // Moving the look-at marker rather than the player shifts the eye by exactly 1 to the side
    // without turning it.
    w.lookAt.transform().localPosition.x += 1;
    w.world.Step();
    if (fixed) {
      ExpectNear(w.CameraPosition() - before, {1, 0, 0}, 1e-4f);
      EXPECT_LT(Quat::Angle(w.camera.transform().Rotation(), rotation), 1e-2f);
    } else {
      // Seen from the moved eye the old camera place is (-1, 0, -3), which is 3.162 long; scaled
      // back to 3 it becomes (-0.949, 0, -2.846). The camera thus keeps its direction from the eye
      // and not its offset.
      ExpectNear(w.CameraPosition(), w.Eye() + Vec3{-1, 0, -3}.Normalized() * 3, 1e-3f);
    }
  }
}

TEST(OrbitCamera, TransportPutsItBehindAtOnce) {
  CameraWorld w;
  w.world.StepFrames(2);
  w.player.transform().SetPosition({20, 0, 5});
  // After a quarter turn about the up axis the player faces +x, so behind the eye is -x.
  w.player.transform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));
  w.manager->OnTransport();
  // Compared before any step, this shows that OnTransport itself places the camera; the second
  // comparison shows that the next frame does not pull it away again.
  ExpectNear(w.CameraPosition(), w.Eye() + Vec3{-3, 0, 0}, 1e-4f);
  w.world.Step();
  ExpectNear(w.CameraPosition(), w.Eye() + Vec3{-3, 0, 0}, 1e-4f);
}

TEST(OrbitCamera, DirectionFixedIsAStoredPreference) {
  Zuq::Engine::World probe;  // the default without a stored value
  EXPECT_TRUE(PlayerCameraController::IsCameraDirectionFixed(probe));

  CameraWorld w;
  // The value has to be stored before the component is added, since it is read at wake.
  w.world.Prefs().SetInt(PlayerCameraController::kIsCameraDirectionFixedKey, 0);
  auto& o = w.world.CreateObject("Another camera");
  o.AddComponent<PlayerCameraController>();  // reads it at wake
  EXPECT_FALSE(PlayerCameraController::IsCameraDirectionFixed(w.world));

  // Comparing with the count from before shows that SaveSettings saves exactly once and that
  // setting the value does not save by itself.
  const int saves = w.world.Prefs().SaveCount();
  PlayerCameraController::SetIsCameraDirectionFixed(w.world, true);
  PlayerCameraController::SaveSettings(w.world);
  // The fallback of -1 tells a missing value from a stored 0.
  EXPECT_EQ(w.world.Prefs().GetInt("IsCameraDirectionFixed", -1), 1);
  EXPECT_EQ(w.world.Prefs().SaveCount(), saves + 1);
}

TEST(FirstPersonCamera, LooksFromTheEyeAndKeepsItsTiltInside) {
  struct Case {
    float input;
    float expected;  // degrees from straight down
  };
  // Downwards the view goes from 90 in steps of 50 / 60 degrees: 105 steps remove 87.5 and leave
  // 2.5, and one more would give 1.67, below the limit of 2.
  for (Case c : {Case{1, 164.17f}, Case{-1, 2.5f}}) {
    SCOPED_TRACE(c.input);
    CameraWorld w;
    w.world.Step();
    // One switch is enough, because the first-person view follows the orbit camera and is
    // available without a target.
    w.manager->SwitchCameraMode();
    ASSERT_EQ(w.manager->CurrentCameraController(), w.firstPerson);
    w.input.JoystickAxis(0, kViewVerticalAxis, c.input);
    float fromDown = 0;
    for (int frame = 0; frame < 300; ++frame) {
      w.world.Step();
      fromDown = Vec3::Angle(w.camera.transform().Forward(), Vec3::Down());
      ASSERT_LT(fromDown, 165.0f);
      ASSERT_GT(fromDown, 2.0f);
    }
    EXPECT_NEAR(fromDown, c.expected, 0.05f);
    EXPECT_VEC_NEAR(w.CameraPosition(), w.Eye(), 1e-4f);
  }
}

// ---------------------------------------------------------------- the cycle

TEST(CameraCycle, WithoutATargetAlternatesOrbitAndFirstPerson) {
  CameraWorld w;
  w.world.Step();
  w.manager->SwitchCameraMode();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.firstPerson);
  EXPECT_FALSE(w.orbit->Enabled());
  EXPECT_FALSE(w.player.IsVisible());
  w.world.Step();
  ExpectNear(w.CameraPosition(), w.Eye(), 1e-5f);

  // From the first-person view the lap passes the three focus views, which have no target, and
  // wraps round to the orbit camera.
  w.manager->SwitchCameraMode();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
  EXPECT_FALSE(w.firstPerson->Enabled());
  EXPECT_EQ(w.manager->FocusTarget(), nullptr);
}

TEST(CameraCycle, FocusViewsLookAtOneTarget) {
  CameraWorld w(CameraWorld::Cycle::FocusViews);
  // The quad stands straight ahead at eye height, well within the distance of 100 at which a
  // target is chosen.
  auto& quad = w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  w.world.StepFrames(2);
  ASSERT_TRUE(quad.IsVisible());

  for (CameraManager::CameraController* expected :
       {static_cast<CameraManager::CameraController*>(w.front),
        static_cast<CameraManager::CameraController*>(w.fixed),
        static_cast<CameraManager::CameraController*>(w.tour)}) {
    w.manager->SwitchCameraMode();
    EXPECT_EQ(w.manager->CurrentCameraController(), expected);
    // The address is compared at each view, so choosing a different target while cycling would
    // fail.
    EXPECT_EQ(w.manager->FocusTarget(), &quad);
    // Stepping lets each view run its late step, which must not end it while the target exists and
    // nobody moves.
    w.world.Step();
  }
  w.manager->SwitchCameraMode();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
  // The orbit camera needs no target, so the switch to it drops the quad; the next round chooses
  // afresh.
  EXPECT_EQ(w.manager->FocusTarget(), nullptr);
}

TEST(CameraCycle, SkipsTargetsTurnedRoundOrOutOfReach) {
  struct Case {
    const char* name;
    Vec3 at;
    Vec3 forward;
  };
  // From the camera; the quad's top edge is 4.5 above its centre.
  for (Case c : {Case{"turned round", {0, 0, 10}, Vec3::Back()},
                 Case{"exactly 100 away", {0, -4.5f, 100}, Vec3::Forward()}}) {
    SCOPED_TRACE(c.name);
    CameraWorld w(CameraWorld::Cycle::FocusViews);
    w.world.Step();
    const Vec3 eye = w.CameraPosition();
    auto& quad = w.Quad(eye + c.at, {16, 9}, c.forward);
    w.world.Step();
    ASSERT_TRUE(quad.IsVisible());
    // The comparison is exact on purpose: had the camera moved after the quad was placed, the
    // distance of 100 set up for the second case would be off.
    ASSERT_EQ(w.CameraPosition(), eye);
    w.manager->SwitchCameraMode();
    // The lap passes the three focus views and comes back to the orbit camera, which is found
    // again and stays enabled.
    EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
    EXPECT_TRUE(w.orbit->Enabled());
    EXPECT_EQ(w.manager->FocusTarget(), nullptr);
    if (c.forward == Vec3::Forward()) {
      // The centre lies 4.5 below the eye, so the top edge is level with it and is the nearest
      // point, 100 away. That distance is refused, while 99.99 after the small move is accepted.
      ASSERT_EQ(quad.DistanceFrom(eye), 100.0f);
      quad.transform().localPosition.z -= 0.01f;
      w.manager->SwitchCameraMode();
      EXPECT_EQ(w.manager->CurrentCameraController(), w.front);
    }
  }
}

TEST(CameraCycle, OneLapWithNothingAvailableKeepsTheCurrent) {
  // Without an orbit camera in the list there is no controller that could start before a quad
  // exists.
  CameraWorld w(CameraWorld::Cycle::FocusViewsOnly);
  w.world.Step();
  EXPECT_EQ(w.manager->CurrentCameraController(), nullptr);
  w.manager->SwitchCameraMode();  // returns: one lap
  EXPECT_EQ(w.manager->CurrentCameraController(), nullptr);

  w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  w.world.Step();
  w.manager->SwitchCameraMode();
  // The failed laps put the index back to -1, so the first switch that can succeed begins with the
  // front view.
  EXPECT_EQ(w.manager->CurrentCameraController(), w.front);
}

TEST(CameraCycle, MovingDuringTheTourBringsBackTheOrbitCameraInThatFrame) {
  CameraWorld w;
  w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  w.world.StepFrames(2);
  while (w.manager->CurrentCameraController() != w.tour) w.manager->SwitchCameraMode();
  // Ten frames without input show that the tour does not end by itself.
  w.world.StepFrames(10);
  ASSERT_TRUE(w.tour->Enabled());
  EXPECT_TRUE(w.player.IsVisible());

  // Half deflection is far above the movement threshold of 0.001.
  w.input.JoystickAxis(0, kMoveVerticalAxis, 0.5f);
  // In this one step the tour sees the movement, disables itself, and the manager enables the
  // orbit camera from the resulting report.
  w.world.Step();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
  EXPECT_TRUE(w.orbit->Enabled());
  EXPECT_FALSE(w.tour->Enabled());
  EXPECT_EQ(w.manager->FocusTarget(), nullptr);
}

TEST(CameraCycle, TransportEndsAFocusView) {
  CameraWorld w;
  w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  w.world.StepFrames(2);
  while (w.manager->CurrentCameraController() != w.front) w.manager->SwitchCameraMode();
  // There is no step between this call and the checks: the front view disables itself in
  // OnTransport, and the manager switches before the call returns.
  w.manager->OnTransport();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
  EXPECT_FALSE(w.front->Enabled());
}

TEST(CameraCycle, AFocusViewEndsWhenItsTargetIsGone) {
  CameraWorld w;
  auto& quad = w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  w.world.StepFrames(2);
  while (w.manager->CurrentCameraController() != w.fixed) w.manager->SwitchCameraMode();
  // Two frames are allowed for the object to go away and for the view to notice that its target no
  // longer resolves.
  w.world.Destroy(quad.sceneObject());
  w.world.StepFrames(2);
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);
  EXPECT_TRUE(w.orbit->Enabled());
}

TEST(CameraCycle, EnablingAnUnavailableViewIsRefused) {
  CameraWorld w;
  w.world.Step();
  try {
    // No quad was added, so there is no target and the front view is not available.
    w.front->Enable();
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    // The message starts with the name of the concrete class, although the error is thrown in the
    // shared base.
    EXPECT_STREQ(e.what(), "FrontCameraController は有効化できません");
  }
  // Enable throws before it changes anything, so the view must still be off.
  EXPECT_FALSE(w.front->Enabled());
}

// ---------------------------------------------------------------- focus views

TEST(FocusViews, FrontViewWalksUpToTheTargetAndTurnsThePlayer) {
  CameraWorld w;
  // The quad lies on the diagonal from the origin and its forward points along the same diagonal,
  // so the player who turns to it ends up with the forward (1, 0, 1), normalized.
  auto& quad = w.Quad({10, CameraWorld::kEyeHeight, 10}, {16, 9}, Vec3{1, 0, 1}.Normalized());
  w.world.StepFrames(2);
  w.manager->SwitchCameraMode();  // first person
  w.manager->SwitchCameraMode();
  ASSERT_EQ(w.manager->CurrentCameraController(), w.front);
  ExpectNear(w.player.transform().Forward(), Vec3{1, 0, 1}.Normalized(), 1e-4f);

  // The support's and the controller's magnifications are both 1 here, so the goal can be worked
  // out with 1.
  const Vec3 goal = quad.WatchingCameraPosition(w.camera, 1);
  const Vec3 start = w.CameraPosition();
  w.world.Step();
  // At 50 units a second one frame covers 50 / 60 = 0.833 units, so the camera walks to the goal
  // rather than jumping.
  EXPECT_NEAR(Vec3::Distance(w.CameraPosition(), start), 50.0f / 60, 1e-3);
  // Sixty more frames allow 50 units, more than the way to the goal, so this also shows that the
  // camera stops there and does not overshoot.
  w.world.StepFrames(60);
  ExpectNear(w.CameraPosition(), goal, 1e-4f);
  ExpectNear(w.camera.transform().Forward(), (quad.transform().Position() - goal).Normalized(),
             1e-4f);
}

TEST(FocusViews, FixedBirdsEyeStandsAtTheSupportsAngle) {
  CameraWorld w(CameraWorld::Cycle::FocusViews);
  auto& quad = w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  auto* support = quad.FixedBirdsEyeSupport();
  // The angle is set before cycling because the view reads it once, on enabling.
  support->angle = {90, 0};
  w.world.StepFrames(2);
  w.manager->SwitchCameraMode();
  w.manager->SwitchCameraMode();
  ASSERT_EQ(w.manager->CurrentCameraController(), w.fixed);
  SCOPED_TRACE("enabled");
  // Magnification 1 (unset) x 0.6, then a quarter turn about the target's up axis.
  const float distance = 7.794f / 0.6f;
  // For a view of 60 degrees, 7.794 is half the quad's height over the tangent of 30 degrees, 4.5
  // / 0.577. Divided by 0.6 it is 12.99, and the yaw of 90 takes the camera from (0, 0, -12.99) to
  // (-12.99, 0, 0).
  ExpectNear(w.CameraPosition() - quad.transform().Position(), {-distance, 0, 0}, 2e-3f);
  // The same place half a second later shows that the late step does not move the camera.
  w.world.StepFrames(30);
  SCOPED_TRACE("30 frames later");
  EXPECT_EQ(w.manager->CurrentCameraController(), w.fixed);
  EXPECT_TRUE(w.fixed->Enabled());
  ExpectNear(w.CameraPosition() - quad.transform().Position(), {-distance, 0, 0}, 2e-3f);
}

TEST(FocusViews, TourIndexesByMode) {
  using Mode = BirdsEyeCameraController::ModeEnum;
  // A fixed seed makes the thousand draws the same on each run.
  Zuq::Engine::Random random(42);
  int previous = -1;
  for (int i = 0; i < 1000; ++i) {
    int next = BirdsEyeCameraController::NextIndex(Mode::Random, 5, previous, random);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, 5);
    // This holds trivially in the first round, where previous is -1; after that it checks that no
    // index follows itself.
    ASSERT_NE(next, previous);
    previous = next;
  }
  // With one entry the rule against repeating gives way, and 0 follows 0.
  EXPECT_EQ(BirdsEyeCameraController::NextIndex(Mode::Random, 1, 0, random), 0);

  previous = -1;
  std::string ordered;
  for (int i = 0; i < 6; ++i) {
    previous = BirdsEyeCameraController::NextIndex(Mode::Ordered, 5, previous, random);
    ordered += std::to_string(previous);
  }
  // The sixth index shows the wrap from 4 to 0, and the first shows that -1 leads to 0.
  EXPECT_EQ(ordered, "012340");

  // The list is not empty here, so the error can come from the mode alone.
  EXPECT_THROW(BirdsEyeCameraController::NextIndex(static_cast<Mode>(7), 5, 0, random),
               std::out_of_range);
  EXPECT_THROW(BirdsEyeCameraController::NextIndex(Mode::Ordered, 0, -1, random),
               std::invalid_argument);
}

TEST(FocusViews, TourSwitchesEverySpanAndSkipsAnEmptySupport) {
  CameraWorld w(CameraWorld::Cycle::FocusViews);
  auto& quad = w.Quad({0, CameraWorld::kEyeHeight, 7}, {16, 9});
  // Ordered mode makes the indices predictable; a random tour could start at any entry.
  quad.BirdsEyeSupport()->mode = BirdsEyeCameraController::ModeEnum::Ordered;
  w.world.StepFrames(2);
  for (int i = 0; i < 3; ++i) w.manager->SwitchCameraMode();
  ASSERT_EQ(w.manager->CurrentCameraController(), w.tour);
  EXPECT_EQ(w.tour->HorizontalAngleIndex(), 0);
  EXPECT_EQ(w.tour->MovementIndex(), 0);
  // This is long enough for one switch and too short for two, so the indices move from 0 to
  // exactly 1.
  w.world.StepSeconds(3.1);
  EXPECT_EQ(w.tour->HorizontalAngleIndex(), 1);
  EXPECT_EQ(w.tour->VerticalAngleIndex(), 1);
  EXPECT_EQ(w.tour->MovementIndex(), 1);

  w.manager->SwitchCameraMode();  // back to the orbit camera
  // Emptying one of the four lists is enough to make the support unusable, although the quad can
  // still be chosen as a target for the other views.
  quad.BirdsEyeSupport()->magnifications.clear();
  for (int i = 0; i < 3; ++i) w.manager->SwitchCameraMode();
  EXPECT_EQ(w.manager->CurrentCameraController(), w.orbit);  // front, fixed, then round
}

// ---------------------------------------------------------------- frame and UI camera

TEST(CameraFrame, FillsTheViewVertically) {
  CameraWorld w;
  auto& holder = w.world.CreateObject("Frame holder", &w.camera.transform());
  // The holder stays inactive while it is put together, so the component wakes with its frame
  // already set.
  holder.SetActive(false);
  auto& frame = w.world.CreateObject("Frame", &holder.transform());
  auto& cameraFrame = holder.AddComponent<CameraFrame>();
  cameraFrame.frame = &frame;
  holder.SetActive(true);
  w.world.Step();
  // With the default height of 1 and a view of 60 degrees the distance is 0.5 / 0.577 = 0.866.
  EXPECT_NEAR(frame.transform().localPosition.z, 0.866f, 1e-3);
  EXPECT_TRUE(cameraFrame.IsVisible());
  cameraFrame.SetIsVisible(false);
  // Hiding acts on the frame object and not on the holder that carries the component.
  EXPECT_FALSE(frame.ActiveSelf());
}

TEST(GuiCamera, CurrentCameraIsTheLatestOne) {
  CameraWorld w;
  // The world already has its main camera, which does not count without a GuiCamera beside it.
  EXPECT_EQ(GuiCamera::CurrentCamera(), nullptr);
  auto& o = w.world.CreateObject("UI camera");
  auto& ui = o.AddComponent<Zuq::Engine::Camera>();
  // The camera is added first because GuiCamera looks for it on its own object when it wakes. No
  // step is needed before the check.
  o.AddComponent<GuiCamera>();
  EXPECT_EQ(GuiCamera::CurrentCamera(), &ui);
  w.world.DestroyImmediate(o);
  // Once the object is destroyed the answer is none again, not a pointer to the camera that is
  // gone.
  EXPECT_EQ(GuiCamera::CurrentCamera(), nullptr);
}

}  // namespace
}  // namespace Scenes::Camera
