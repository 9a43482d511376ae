/*
 * Checks how posted and scripted input turns into per-frame state. The input tests install a
 * system in a new world, feed its source, step the world and read the outcome through RawInput or
 * the UI module; what is fed shows after a later Step. Edges such as GetKeyDown last one frame, so
 * the checks depend on exactly how many steps came before. The remaining tests cover key names and
 * the component that installs and configures the system.
 */
#include "engine/input/raw_input.h"

#include <gtest/gtest.h>

#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/input/scripted_input.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

TEST(KeyNames, RoundTripAndUnknown) {
  // Keys run from 0 to kKeyCount - 1, and each needs a name of its own: two keys with one name
  // would fail here, since the name leads back to only one of them.
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    auto key = static_cast<Key>(i);
    ASSERT_EQ(KeyFromName(KeyName(key)), key);
  }
  EXPECT_EQ(KeyFromName("Return"), Key::Return);
  EXPECT_FALSE(KeyFromName("return"));
  EXPECT_FALSE(KeyFromName(""));
}

// The program's source posts events between frames; each frame applies those posted before it.
TEST(ProgramInputSource, TapBetweenTwoFramesIsHeldForOneFrame) {
  World world;
  auto& input = InputSystem::Install(world);
  // Install without a source is expected to supply a ProgramInputSource; the cast to a reference
  // throws std::bad_cast if it supplies another kind.
  auto& source = dynamic_cast<ProgramInputSource&>(input.Source());
  RawInput& raw = input.Raw();

  // Both key events precede the first Step. Applied together they would cancel out and the tap
  // would never show, so the down is expected in frame 1 and the up in frame 2.
  source.KeyDown(Key::Space);
  source.KeyUp(Key::Space);
  source.MouseButtonDown(0);
  world.Step();
  EXPECT_TRUE(raw.GetKeyDown(Key::Space));
  EXPECT_TRUE(raw.GetMouseButtonDown(0));
  world.Step();
  EXPECT_FALSE(raw.GetKey(Key::Space));
  EXPECT_TRUE(raw.GetKeyUp(Key::Space));
  EXPECT_TRUE(raw.GetMouseButton(0));
  EXPECT_FALSE(raw.GetMouseButtonDown(0));
  world.Step();
  EXPECT_FALSE(raw.GetKeyUp(Key::Space));

  // A press that was already held before the batch is released in it.
  source.KeyDown(Key::A);
  world.Step();
  source.KeyUp(Key::A);
  world.Step();
  EXPECT_TRUE(raw.GetKeyUp(Key::A));
}

TEST(ProgramInputSource, PointerTouchesAndDevices) {
  World world;
  auto& input = InputSystem::Install(world);
  auto& source = dynamic_cast<ProgramInputSource&>(input.Source());
  RawInput& raw = input.Raw();

  source.MouseMove({10, 20});
  source.TouchDown(3, {1, 1});
  source.JoystickAxis(0, 1, 2.5f);  // clamped
  world.Step();
  source.MouseMove({13, 16});
  source.TouchDown(3, {2, 1});
  source.TouchDown(4, {9, 9});
  world.Step();
  // The delta is this frame's position less the last one's: 13 - 10 = 3 and 16 - 20 = -4.
  EXPECT_EQ(raw.MouseDelta(), (Vec2{3, -4}));
  ASSERT_EQ(raw.Touches().size(), 2u);
  EXPECT_EQ(raw.Touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(raw.Touches()[1].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(raw.Joystick(0)->Axis(1), 1.0f);
  // An axis that was never set reads 0, but a joystick that sent nothing has no state at all and
  // gives null.
  EXPECT_FLOAT_EQ(raw.Joystick(0)->Axis(7), 0.0f);
  EXPECT_EQ(raw.Joystick(5), nullptr);
  source.TouchUp(4);
  world.Step();
  ASSERT_EQ(raw.Touches().size(), 1u);
  EXPECT_EQ(raw.Touches()[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(raw.MouseDelta(), (Vec2{0, 0}));

  raw.SetPointerVisible(false);
  EXPECT_FALSE(source.PointerVisible());
}

TEST(ScriptedInputSource, PressHoldAndScheduledSteps) {
  World world;
  auto& input = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
  auto& script = dynamic_cast<ScriptedInputSource&>(input.Source());
  RawInput& raw = input.Raw();

  script.Press(Key::Return);
  script.AtFrame(3).Hold(InputButton::Mouse(1)).Move({5, 5});
  script.AtSeconds(0.1).HoldFor(Key::W, 0.2);
  world.Step();  // frame 1
  EXPECT_TRUE(raw.GetKeyDown(Key::Return));
  world.Step();  // frame 2
  EXPECT_TRUE(raw.GetKeyUp(Key::Return));
  EXPECT_FALSE(raw.GetMouseButton(1));
  world.Step();  // frame 3
  EXPECT_TRUE(raw.GetMouseButtonDown(1));
  EXPECT_EQ(raw.MousePosition(), (Vec3{5, 5, 0}));

  // W goes down in the first frame at or after 0.1 s, is held through the first one 0.2 s after
  // that and is up in the next.
  std::int64_t downFrame = 0, upFrame = 0;
  TimeSpan downAt{}, upAt{};
  // The limit of 40 frames, about 0.67 s at 60 per second, leaves room for the hold to end and
  // stops the loop if W never comes up.
  for (int i = 0; i < 40 && !upFrame; ++i) {
    world.Step();
    if (raw.GetKeyDown(Key::W)) downFrame = world.Time().frameCount, downAt = world.Time().time;
    if (raw.GetKeyUp(Key::W)) upFrame = world.Time().frameCount, upAt = world.Time().time;
  }
  EXPECT_EQ(downFrame, 6);  // frame n runs at n / 60 s of game time
  // The release falls due at the first frame 0.2 s or more after the down and acts one frame
  // later, so the span is at least 0.2 s plus one frame and less than 0.2 s plus two.
  EXPECT_GE(upAt - downAt, TimeSpan::FromSeconds(0.2) + kDefaultFrame);
  EXPECT_LT(upAt - downAt, TimeSpan::FromSeconds(0.2) + kDefaultFrame + kDefaultFrame);
  // The up steps that Press and HoldFor queue count as pending too, so zero shows that they have
  // run as well.
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(raw.GetMouseButton(1));

  script.Touch(1, {3, 3}).JoystickAxis(2, 0, -0.5f);
  world.Step();
  EXPECT_EQ(raw.Touches().size(), 1u);
  EXPECT_FLOAT_EQ(raw.Joystick(2)->Axis(0), -0.5f);
  script.Lift(1).Release(InputButton::Mouse(1));
  world.Step();
  EXPECT_TRUE(raw.Touches().empty());
  EXPECT_TRUE(raw.GetMouseButtonUp(1));
}

TEST(UiInputModule, PointerKindsFollowTheirFlags) {
  World world;
  auto& input = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
  auto& script = dynamic_cast<ScriptedInputSource&>(input.Source());
  auto& module = world.CreateObject("EventSystem").AddComponent<UiInputModule>();

  script.Hold(InputButton::Mouse(0)).Move({4, 8});
  world.Step();
  EXPECT_TRUE(module.PrimaryPointerDown());
  EXPECT_EQ(module.PointerPosition(), (Vec2{4, 8}));
  module.allowMouseInput = false;
  // The flag takes effect at the next query, without a Step in between.
  EXPECT_FALSE(module.PrimaryPointerDown());
  EXPECT_FALSE(module.PrimaryPointerHeld());
  script.Touch(0, {1, 2});
  world.Step();
  EXPECT_TRUE(module.PrimaryPointerDown());
  // Mouse button 0 is still held at {4, 8}, so getting the finger's position shows that the barred
  // mouse is left out.
  EXPECT_EQ(module.PointerPosition(), (Vec2{1, 2}));
  module.allowTouchInput = false;
  EXPECT_FALSE(module.PrimaryPointerHeld());
}

TEST(InputInitializer, InstallsAndConfiguresOnce) {
  World world;
  world.CreateObject("Input").AddComponent<InputInitializer>(
      R"({"actions": ["Jump"], "players": [{"name": "Player"}]})");
  // No Step has run yet: adding the component is enough to install the system and load its map.
  InputSystem* input = InputSystem::Find(world);
  ASSERT_NE(input, nullptr);
  EXPECT_NE(input->Mapper().Player("Player"), nullptr);
  world.CreateObject("Input2").AddComponent<InputInitializer>(
      R"({"actions": ["Other"], "players": [{"name": "Second"}]})");
  EXPECT_EQ(input->Mapper().Player("Second"), nullptr);

  world.CreateObject("Bad").AddComponent<InputInitializer>("{");
  EXPECT_EQ(world.Log().Count(LogLevel::Error), 0u);  // configured already: not read
  // This world has no configured input system yet, so the same broken text is read here and logged
  // as an error.
  World other;
  other.CreateObject("Bad").AddComponent<InputInitializer>("{");
  EXPECT_TRUE(other.Log().Contains(LogLevel::Error, "input map: document: not valid JSON"));
}

}  // namespace
}  // namespace Zuq::Engine
