/*
 * Drives the input manager, its control modes and a few small input components through whole
 * simulated frames with scripted keys, mouse and joystick. A fixture builds a world, installs the
 * scripted source, configures the input map and then adds the manager, which reads the stored
 * preferences and enables its key maps as it wakes. Tests push modes by activating components,
 * step the world and then compare what the base proxy, the mode's own proxy and the raw input
 * player answer. Key maps and the master switch change as soon as a mode is enabled, while the
 * current proxy changes at the end of the frame, so the number of steps before an expectation
 * matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/world.h"
#include "foundation/core/local_player_marker.h"
#include "foundation/input/action_control_blocker.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/input/input_action_handler_base.h"

namespace Util {
namespace {

using Zuq::Engine::ControllerType;
using Zuq::Engine::InputButton;
using Zuq::Engine::InputSystem;
using Zuq::Engine::Key;
using Zuq::Engine::ScriptedInputSource;
using Zuq::Engine::World;
using A = ControlInputProxy::Action;
using KeyMapType = ControlInputManager::KeyMapType;

// Takes the place of the UI layers. The manager looks for the interface among the loaded objects,
// so adding this component to an object is all the wiring it needs.
class NavigationHook : public Zuq::Engine::Component, public ICursorNavigationHook {
 public:
  int calls = 0;
  void UpdateCursorNavigation() override { ++calls; }
};

Zuq::Engine::WorldOptions WithPrefs(std::string document) {
  Zuq::Engine::WorldOptions options;
  // An empty document leaves the option unset and the world uses its own default, so only tests
  // that pass a document depend on the memory store.
  if (!document.empty()) {
    options.preferences = std::make_unique<Zuq::Engine::MemoryPreferenceStore>(document);
  }
  return options;
}

// A world with the built-in input map, scripted input and the manager on its own object.
struct Fixture {
  // The order of these members matters: the references are initialised in declaration order. The
  // world must exist first, the map must be configured before the player can be looked up, and the
  // manager comes last because it resolves the player and the action ids as it wakes. The world is
  // also destroyed last.
  World world;
  ScriptedInputSource& script;
  Zuq::Engine::InputPlayer& player;
  Zuq::Engine::UiInputModule& module;
  ControlInputManager& manager;

  explicit Fixture(std::string prefs = {}, std::string_view map = DefaultInputMap())
      : world(WithPrefs(std::move(prefs))),
        script(Install(world, map)),
        player(*InputSystem::Find(world)->Mapper().Player("Player")),
        module(world.CreateObject("Input").AddComponent<Zuq::Engine::UiInputModule>()),
        manager(module.sceneObject().AddComponent<ControlInputManager>()) {}

  // Static because it runs in the constructor's initialiser list, before the remaining members are
  // bound. The cast back to the scripted type is on a reference, so a different source would throw
  // instead of giving null.
  static ScriptedInputSource& Install(World& world, std::string_view map) {
    auto& input = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
    input.Mapper().Configure(map);
    return dynamic_cast<ScriptedInputSource&>(input.Source());
  }

  ControlInputProxy& Base() { return *manager.BaseControlInputProxy(); }
  template <class Mode>
  Mode& AddMode(std::vector<A> passing = {}) {
    auto& object = world.CreateObject("Mode");
    // The object is inactive while the mode is set up, so the component is not enabled, and
    // therefore not pushed, before its passing-through list is filled.
    object.SetActive(false);
    auto& mode = object.AddComponent<Mode>();
    // Holds for window and dialog modes, since dialogs derive from the window mode. A mode without
    // control has no such list, and the argument is dropped.
    if constexpr (std::is_base_of_v<ControlInputManager::UiControlModeApplier, Mode>) {
      mode.passingThroughActions = std::move(passing);
    }
    // Pushes the mode inside this call: its key maps are on when AddMode returns, but its proxy
    // becomes current only at the end of a frame.
    object.SetActive(true);
    return mode;
  }
  Zuq::Engine::ControllerMap& Map(ControllerType type, std::string_view category,
                                  std::string_view layout) {
    // Looks only at controller 0 of the type and dereferences the result, so the map must exist in
    // the configured input map.
    return *player.GetMap(type, 0, category, layout);
  }
};

// Collects in enum order, so expected lists must be written in that order too.
std::vector<A> ActiveActions(const ControlInputProxy& proxy) {
  std::vector<A> out;
  for (int a = 0; a < ControlInputProxy::kActionCount; ++a) {
    if (proxy.IsActive(A{a})) out.push_back(A{a});
  }
  return out;
}

TEST(ControlInput, DefaultModeBaseProxyAnswersEveryAction) {
  Fixture f;
  EXPECT_EQ(ActiveActions(f.Base()).size(), 22u);
  EXPECT_FALSE(f.Base().IsActive(A::Count));
  // The enum has a fixed underlying type, so -1 is a legal value that names no action. The query
  // must answer false for it and not use it as an index.
  EXPECT_FALSE(f.Base().IsButtonHeld(A{-1}));
  EXPECT_EQ(f.manager.StackDepth(), 1u);
  EXPECT_EQ(f.manager.CurrentControlInputProxy(), &f.Base());
  // Each action name missing from the input map logs a warning at wake, so a count of zero shows
  // that the built-in map knows all 22.
  EXPECT_EQ(f.world.Log().Count(Zuq::Engine::LogLevel::Warning), 0u);

  // The "Default" bindings reach the base proxy, read through each kind of query.
  struct Row {
    // Space stands in two rows because Jump and LevitateUp share it within one category. Sharing
    // inside "Default" is no conflict; only a mode's maps take keys away from other maps.
    InputButton button;
    A action;
  } rows[] = {{Key::D, A::MoveHorizontal},
              {Key::W, A::MoveVertical},
              {Key::RightArrow, A::ViewHorizontal},
              {Key::UpArrow, A::ViewVertical},
              {Key::C, A::Camera},
              {Key::X, A::Emote},
              {Key::Z, A::Stamp},
              {InputButton::Mouse(0), A::ViewEnable},
              {InputButton::Mouse(1), A::ViewDisable},
              {Key::Space, A::Jump},
              {Key::Space, A::LevitateUp},
              {Key::LeftShift, A::LevitateDown},
              {Key::M, A::Map},
              {Key::Tab, A::Menu},
              {Key::Return, A::Chat},
              {Key::Escape, A::Quit}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(ControlInputProxy::ActionName(r.action)));
    f.script.Hold(r.button);
    // Down and up are true for a single frame, so each change of the button gets its own step.
    // After the release, IsButtonPrev still answers true because the button was held in the frame
    // before.
    f.world.Step();
    EXPECT_TRUE(f.Base().IsButtonDown(r.action));
    EXPECT_TRUE(f.Base().IsButtonHeld(r.action));
    EXPECT_FLOAT_EQ(f.Base().GetAxis(r.action), 1.0f);
    f.script.Release(r.button);
    f.world.Step();
    EXPECT_TRUE(f.Base().IsButtonUp(r.action));
    EXPECT_TRUE(f.Base().IsButtonPrev(r.action));
  }
  // The opposite key of the same axis: D gave 1, A gives -1 and is seen by the negative query.
  f.script.Hold(Key::A);
  f.world.Step();
  EXPECT_TRUE(f.Base().IsNegativeButtonDown(A::MoveHorizontal));
  EXPECT_FLOAT_EQ(f.Base().GetAxis(A::MoveHorizontal), -1.0f);
}

// Runs hooks in its frame steps, to look at the input from inside a frame.
class Watcher : public Zuq::Engine::Component {
 public:
  // The proxy switches at the end of a frame, which a test that only calls Step cannot observe
  // from outside. The late hook runs after the frame hook of the same step and before that switch.
  // Empty hooks are skipped.
  std::function<void()> onFrame, onLateFrame;

 protected:
  void OnFrame() override {
    if (onFrame) onFrame();
  }
  void OnLateFrame() override {
    if (onLateFrame) onLateFrame();
  }
};

TEST(ControlInput, UiModeTakesOverAtTheEndOfThePushFrame) {
  Fixture f;
  f.world.Step();
  auto& watcher = f.world.CreateObject("Watcher").AddComponent<Watcher>();
  ControlInputManager::UiControlModeApplier* ui = nullptr;
  // Both start at the opposite of the expected value, so the test also fails if the late hook did
  // not run.
  bool jumpInPushFrame = false, ownJumpInPushFrame = true;
  watcher.onFrame = [&] {
    ui = &f.AddMode<UiControlModeApplier>({A::MoveHorizontal, A::MoveVertical});
    watcher.onFrame = nullptr;
  };
  watcher.onLateFrame = [&] {
    // The mode is on the stack by now, but the base proxy is still the current one and so answers
    // everything. The mode's own proxy answers nothing until it is current.
    jumpInPushFrame = f.Base().IsActive(A::Jump);
    ownJumpInPushFrame = ui->ControlInputProxy()->IsActive(A::Jump);
    watcher.onLateFrame = nullptr;
  };
  f.script.Hold(Key::D);
  f.world.Step();  // the frame of the push
  EXPECT_TRUE(jumpInPushFrame);
  EXPECT_FALSE(ownJumpInPushFrame);
  EXPECT_FALSE(f.manager.IsMouseCameraControlEnabled());
  ControlInputProxy& own = *ui->ControlInputProxy();

  f.world.Step();
  // The mode's first frame has cleared the two listed flags. The base proxy answers exactly what
  // the current proxy leaves, so the two sets complement each other: 2 here and 20 in the mode's
  // own proxy make 22.
  EXPECT_EQ(ActiveActions(f.Base()), (std::vector<A>{A::MoveHorizontal, A::MoveVertical}));
  EXPECT_FLOAT_EQ(f.Base().GetAxis(A::MoveHorizontal), 1.0f);
  EXPECT_TRUE(own.IsActive(A::Jump));
  EXPECT_FALSE(own.IsActive(A::MoveHorizontal));
  // D is still held, yet the mode's proxy reads 0, because a query on an action the proxy does not
  // answer gives the neutral value whatever the device says.
  EXPECT_FLOAT_EQ(own.GetAxis(A::MoveHorizontal), 0.0f);
  EXPECT_EQ(ActiveActions(own).size(), 20u);

  // A dialog given the same list takes everything.
  auto& dialog = f.AddMode<DialogControlModeApplier>({A::MoveHorizontal, A::MoveVertical});
  // Two frames: the proxy switches at the end of the first, and the second would show a list
  // applied late.
  f.world.StepFrames(2);
  EXPECT_TRUE(ActiveActions(f.Base()).empty());
  EXPECT_FALSE(own.IsActive(A::Jump));
  EXPECT_EQ(ActiveActions(*dialog.ControlInputProxy()).size(), 22u);

  // A mode with no control at all: nobody answers.
  auto& none = f.AddMode<NoControlModeApplier>();
  f.world.StepFrames(2);
  // The mode without control leaves all its flags set, so nothing passes through to the base
  // proxy. The dialog's proxy is silent because it is no longer current.
  EXPECT_TRUE(ActiveActions(f.Base()).empty());
  EXPECT_TRUE(ActiveActions(*dialog.ControlInputProxy()).empty());
  EXPECT_EQ(f.manager.CurrentControlInputProxy(), none.ControlInputProxy());

  f.world.Destroy(none.sceneObject());
  f.world.Destroy(dialog.sceneObject());
  f.world.Destroy(ui->sceneObject());
  // Destroy takes effect during stepping, so frames must pass before the modes are off the stack
  // and the base proxy is current again.
  f.world.StepFrames(2);
  EXPECT_EQ(ActiveActions(f.Base()).size(), 22u);
  EXPECT_TRUE(f.manager.IsMouseCameraControlEnabled());
}

TEST(ControlInput, SharedKeysBelongToTheTopModeOnly) {
  Fixture f;
  // These ask the input player directly, past the proxies, so they show which key map owns Space
  // and not which proxy answers.
  auto jump = [&] { return f.player.GetButton("Jump"); };
  auto submit = [&] { return f.player.GetButton("UISubmit"); };
  f.script.Hold(Key::Space);
  f.world.Step();
  EXPECT_TRUE(jump());
  EXPECT_FALSE(submit());

  auto& first = f.AddMode<UiControlModeApplier>();
  f.world.Step();
  // Space is bound in both categories. Pushing the mode switched off the "Default" elements that
  // share a key with "UI", even though the key was already held.
  EXPECT_FALSE(jump());
  EXPECT_TRUE(submit());
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "UI", "Default").enabled);

  // A second mode covers the first; removing the covered one changes neither maps nor proxy.
  auto& second = f.AddMode<UiControlModeApplier>();
  f.world.Step();
  first.SetEnabled(false);
  f.world.StepFrames(2);
  EXPECT_FALSE(jump());
  EXPECT_TRUE(submit());
  EXPECT_EQ(f.manager.CurrentControlInputProxy(), second.ControlInputProxy());
  EXPECT_TRUE(second.IsKeyMapsEnabled());
  EXPECT_FALSE(first.IsKeyMapsEnabled());
  // The default mode and the second one. Had removing the covered mode touched the maps, Space
  // would have gone back to Jump here.
  EXPECT_EQ(f.manager.StackDepth(), 2u);

  second.SetEnabled(false);
  f.world.Step();
  EXPECT_TRUE(jump());
  EXPECT_FALSE(submit());
  EXPECT_FALSE(f.Map(ControllerType::Keyboard, "UI", "Default").enabled);
  // The mode remembers the elements it switched off and turns them on again when its maps go. One
  // left off would be a key that stays dead after a window closes.
  for (const auto& e : f.Map(ControllerType::Keyboard, "Default", "Default").elements) {
    EXPECT_TRUE(e.enabled);
  }
}

TEST(ControlInput, DestroyedTopModeStopsAnsweringAtOnce) {
  Fixture f;
  auto& ui = f.AddMode<UiControlModeApplier>();
  f.world.StepFrames(2);
  ASSERT_EQ(f.manager.CurrentControlInputProxy(), ui.ControlInputProxy());
  f.world.DestroyImmediate(ui.sceneObject());
  // Checked before any step, so the usual switch at the end of a frame cannot be what put the base
  // proxy back.
  EXPECT_EQ(f.manager.CurrentControlInputProxy(), &f.Base());
  f.world.Step();  // the mode's memory is freed here; nothing may point at it
  EXPECT_EQ(ActiveActions(f.Base()).size(), 22u);
}

TEST(ControlInput, MasterSwitchHeldByDialogsInAnyOrder) {
  Fixture f;
  f.manager.SetIsMasterEnabled(false);
  EXPECT_FALSE(f.player.Keyboard().enabled);
  EXPECT_FALSE(f.player.Joysticks()[0].enabled);

  // First holder: it remembers "off" and turns the switch on at once, without a step. Destroying
  // it below lets go of the hold and puts "off" back.
  auto& only = f.AddMode<DialogControlModeApplier>();
  EXPECT_TRUE(f.manager.IsMasterEnabled());
  EXPECT_TRUE(f.player.Keyboard().enabled);
  f.world.Destroy(only.sceneObject());
  f.world.Step();
  EXPECT_FALSE(f.manager.IsMasterEnabled());

  auto& a = f.AddMode<DialogControlModeApplier>();
  auto& b = f.AddMode<DialogControlModeApplier>();
  // The dialog opened first closes first. The holds go from 2 to 1, so the switch stays on; when
  // the other lets go they reach 0 and the value remembered by the first holder, off, returns.
  a.SetEnabled(false);
  EXPECT_TRUE(f.manager.IsMasterEnabled());
  b.SetEnabled(false);
  EXPECT_FALSE(f.manager.IsMasterEnabled());
  EXPECT_EQ(f.manager.MasterHolds(), 0);
  f.manager.ReleaseMasterEnabled();  // no hold: nothing
  EXPECT_FALSE(f.manager.IsMasterEnabled());

  // Switched off while held: the holder keeps it on and puts back the value set meanwhile.
  auto& held = f.AddMode<DialogControlModeApplier>();
  // The switch is already on because it is held, so this changes only the remembered value, from
  // off to on. Letting go therefore leaves it on.
  f.manager.SetIsMasterEnabled(true);
  EXPECT_TRUE(f.manager.IsMasterEnabled());
  held.SetEnabled(false);
  EXPECT_TRUE(f.manager.IsMasterEnabled());
  held.SetEnabled(true);
  f.manager.SetIsMasterEnabled(false);
  EXPECT_TRUE(f.manager.IsMasterEnabled()) << "a held switch stays on";
  held.SetEnabled(false);
  EXPECT_FALSE(f.manager.IsMasterEnabled());

  // Strictly nested with the switch on: stays on throughout and after.
  f.manager.SetIsMasterEnabled(true);
  a.SetEnabled(true);
  b.SetEnabled(true);
  b.SetEnabled(false);
  a.SetEnabled(false);
  EXPECT_TRUE(f.manager.IsMasterEnabled());
}

TEST(ControlInput, DeviceSwitchesCombineWithTheMaster) {
  Fixture f;
  f.manager.SetIsKeyboardEnabled(false);
  f.manager.SetIsJoypadEnabled(false);
  EXPECT_FALSE(f.player.Keyboard().enabled);
  EXPECT_FALSE(f.player.Joysticks()[0].enabled);
  // A device is on only when both the master and its own switch are on. Cycling the master must
  // not turn the keyboard back on, while the mouse, whose own switch is on, returns.
  f.manager.SetIsMasterEnabled(false);
  f.manager.SetIsMasterEnabled(true);
  EXPECT_FALSE(f.player.Keyboard().enabled);  // its own switch is still off
  EXPECT_TRUE(f.player.Mouse().enabled);
  f.manager.SetIsMasterEnabled(false);
  f.manager.SetIsKeyboardEnabled(true);
  EXPECT_FALSE(f.player.Keyboard().enabled);  // the master is off
  // This switch reaches beyond the controllers: the UI input module's mouse and touch flags follow
  // it.
  f.manager.SetIsMouseAndTouchEnabled(false);
  EXPECT_FALSE(f.module.allowMouseInput);
  EXPECT_FALSE(f.module.allowTouchInput);
  f.manager.SetIsMasterEnabled(true);
  EXPECT_TRUE(f.player.Keyboard().enabled);
  EXPECT_FALSE(f.player.Mouse().enabled);
}

TEST(ControlInput, CursorModeFollowsUiKeysAndTheMouse) {
  Fixture f;
  auto& hook = f.world.CreateObject("UiLayers").AddComponent<NavigationHook>();
  // Without a mode on top the "UI" maps are off, and the arrow keys would not reach the UI actions
  // that start cursor mode.
  f.AddMode<UiControlModeApplier>();
  f.script.Move({100, 100});
  // Lets the manager take in the new pointer position, so that the pointer counts as still when
  // the key is pressed.
  f.world.StepFrames(2);
  ASSERT_FALSE(f.manager.IsUiCursorEnabled());

  f.script.Press(Key::UpArrow);
  f.world.Step();
  EXPECT_TRUE(f.manager.IsUiCursorEnabled());
  EXPECT_FALSE(f.manager.IsMouseAndTouchEnabled());
  EXPECT_FALSE(f.module.allowMouseInput);
  EXPECT_FALSE(f.module.allowTouchInput);
  EXPECT_FALSE(f.script.PointerVisible());
  // The hook is told of changes of mode only: one call on entering, none for further UI keys, a
  // second on leaving.
  EXPECT_EQ(hook.calls, 1);

  f.world.StepFrames(3);  // still, and more UI keys, change nothing
  f.script.Press(Key::DownArrow);
  f.world.Step();
  EXPECT_EQ(hook.calls, 1);

  // One unit of movement is enough to leave cursor mode and bring the pointer back.
  f.script.Move({101, 100});
  f.world.Step();
  EXPECT_FALSE(f.manager.IsUiCursorEnabled());
  EXPECT_TRUE(f.module.allowMouseInput);
  EXPECT_TRUE(f.script.PointerVisible());
  EXPECT_EQ(hook.calls, 2);

  // The negative direction and the submit and cancel actions enter it too.
  for (InputButton b :
       {InputButton(Key::LeftArrow), InputButton(Key::Return), InputButton(Key::Backspace)}) {
    f.script.Press(b);
    f.world.Step();
    EXPECT_TRUE(f.manager.IsUiCursorEnabled());
    // The frame count grows with every step, so each pass moves the pointer to a place it has not
    // just been. A repeated position would count as still and leave cursor mode on.
    f.script.Move({f.world.Time().frameCount * 1.0f, 0});
    f.world.Step();
    EXPECT_FALSE(f.manager.IsUiCursorEnabled());
  }
}

TEST(ControlInput, CameraInputAndItsSettings) {
  Fixture f;
  f.manager.SetIsHorizontalCameraControlReversed(true);
  f.manager.SetCameraSpeedBias(2.0f);
  f.script.JoystickAxis(0, 2, 0.5f).JoystickAxis(0, 3, 0.25f).Move({10, 20});
  f.world.Step();
  // Axis 0.5 times bias 2, reversed, gives -1; vertically 0.25 times 2 gives 0.5. The bias was set
  // after the reversal, so setting it must keep the sign.
  EXPECT_FLOAT_EQ(f.manager.CameraControlInput().x, -1.0f);
  EXPECT_FLOAT_EQ(f.manager.CameraControlInput().y, 0.5f);
  EXPECT_FLOAT_EQ(f.manager.CameraControlInputNoReverse().x, 1.0f);
  f.manager.SetIsVerticalCameraControlReversed(true);
  // No step in between: setting a reversal recomputes the multipliers at once.
  EXPECT_FLOAT_EQ(f.manager.CameraControlInput().y, -0.5f);

  // With the button required, only while ViewDisable is held; without, except then.
  EXPECT_FALSE(f.manager.IsCameraBeingControlled());
  EXPECT_FALSE(f.manager.CameraControlPosition());
  f.script.Hold(InputButton::Mouse(1));
  f.world.Step();
  EXPECT_TRUE(f.manager.IsCameraBeingControlled());
  ASSERT_TRUE(f.manager.CameraControlPosition());
  // The mouse stands at (10, 20) and the bias is 2. The reversed axes do not matter here, since
  // the position uses the unsigned bias.
  EXPECT_EQ(*f.manager.CameraControlPosition(), (Zuq::Engine::Vec3{20, 40, 0}));
  // The button is still held, so dropping the requirement turns the answer round: now holding it
  // stops the control and releasing it starts it.
  f.manager.SetIsButtonDownRequiredToControlCamera(false);
  EXPECT_FALSE(f.manager.IsCameraBeingControlled());
  f.script.Release(InputButton::Mouse(1));
  f.world.Step();
  EXPECT_TRUE(f.manager.IsCameraBeingControlled());
  f.manager.SetIsMouseCameraControlEnabled(false);
  EXPECT_FALSE(f.manager.IsCameraBeingControlled());
  f.manager.SetIsMouseCameraControlEnabled(true);
  f.manager.SetIsMouseAndTouchEnabled(false);
  EXPECT_FALSE(f.manager.IsCameraBeingControlled());
}

TEST(ControlInput, StoredKeyMapReachesDefaultAtWakeAndUiOnPush) {
  Fixture f(R"({"KeyMap": "EmotionLeftStampRight"})");
  EXPECT_EQ(f.manager.KeyMap(), KeyMapType::EmotionLeftStampRight);
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "Default", "Alternate2").enabled);
  EXPECT_FALSE(f.Map(ControllerType::Keyboard, "Default", "Alternate1").enabled);
  EXPECT_TRUE(f.Map(ControllerType::Joystick, "Default", "Alternate2").enabled);
  // The common and platform layouts stay on beside the alternate one; a key map only chooses
  // between the two alternates.
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "Default", "Android").enabled);
  // The same key means Stamp under the default key map, so this shows the stored choice reaching
  // the bindings and not just the setting.
  f.script.Hold(Key::Z);
  f.world.Step();
  EXPECT_TRUE(f.Base().IsButtonHeld(A::Emote));
  EXPECT_FALSE(f.Base().IsButtonHeld(A::Stamp));

  f.AddMode<UiControlModeApplier>();
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "UI", "Alternate2").enabled);
  EXPECT_FALSE(f.Map(ControllerType::Keyboard, "UI", "Alternate1").enabled);

  // Texts that name no key map give the default.
  for (const char* stored : {R"({"KeyMap": "emotionLeftStampRight"})", R"({"KeyMap": 1})"}) {
    Fixture g(stored);
    EXPECT_EQ(g.manager.KeyMap(), KeyMapType::StampLeftEmotionRight);
    EXPECT_TRUE(g.Map(ControllerType::Keyboard, "Default", "Alternate1").enabled);
  }
}

TEST(ControlInput, SettingsRoundTripAndAChangedKeyMapAppliesAtOnce) {
  Fixture f;
  EXPECT_TRUE(f.manager.IsButtonDownRequiredToControlCamera());
  EXPECT_FLOAT_EQ(f.manager.CameraSpeedBias(), 1.0f);
  auto& ui = f.AddMode<UiControlModeApplier>();
  f.manager.SetKeyMap(KeyMapType::EmotionLeftStampRight);
  f.manager.SetIsButtonDownRequiredToControlCamera(false);
  f.manager.SetIsHorizontalCameraControlReversed(true);
  f.manager.SetIsVerticalCameraControlReversed(true);
  f.manager.SetCameraSpeedBias(1.5f);
  // Setting the key map only stores it; the maps change when the settings are saved.
  EXPECT_FALSE(f.Map(ControllerType::Keyboard, "Default", "Alternate2").enabled);
  f.manager.SaveSettings();
  EXPECT_EQ(f.world.Prefs().SaveCount(), 1);
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "Default", "Alternate2").enabled);
  EXPECT_FALSE(f.Map(ControllerType::Keyboard, "Default", "Alternate1").enabled);
  // The mode on top got its maps back, with the new key map.
  EXPECT_TRUE(ui.IsKeyMapsEnabled());
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "UI", "Alternate2").enabled);
  EXPECT_FALSE(f.Map(ControllerType::Keyboard, "UI", "Alternate1").enabled);
  f.script.Hold(Key::Space);
  f.world.Step();
  // The "Default" maps were enabled anew by the save. They must go on before the mode's maps do,
  // or Space would fire Jump underneath an open window.
  EXPECT_FALSE(f.player.GetButton("Jump"));  // still the UI mode's key

  // A value outside the enum has no name or layout, so saving throws. It must do so before
  // anything is written or switched: the save count, the stored text and the enabled maps all stay
  // as they were.
  f.manager.SetKeyMap(static_cast<KeyMapType>(7));
  EXPECT_THROW(f.manager.SaveSettings(), std::out_of_range);
  EXPECT_EQ(f.world.Prefs().SaveCount(), 1);
  EXPECT_TRUE(f.Map(ControllerType::Keyboard, "Default", "Alternate2").enabled);
  EXPECT_EQ(f.world.Prefs().GetString("KeyMap"), "EmotionLeftStampRight");
  auto* mem = dynamic_cast<Zuq::Engine::MemoryPreferenceStore*>(&f.world.Prefs().Store());
  ASSERT_TRUE(mem && mem->Document());
  // A second world built from the stored text shows that the values survive a restart and not just
  // the life of one manager.
  Fixture g(*mem->Document());
  EXPECT_EQ(g.manager.KeyMap(), KeyMapType::EmotionLeftStampRight);
  EXPECT_FALSE(g.manager.IsButtonDownRequiredToControlCamera());
  EXPECT_TRUE(g.manager.IsHorizontalCameraControlReversed());
  EXPECT_TRUE(g.manager.IsVerticalCameraControlReversed());
  EXPECT_FLOAT_EQ(g.manager.CameraSpeedBias(), 1.5f);
  // Switches are stored as integers. The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(g.world.Prefs().GetInt("IsButtonDownRequiredToControlCamera", -1), 0);
}

class Launcher : public InputActionHandlerBase {
 public:
  int shortClicks = 0, longPresses = 0;

 protected:
  void OnShortClick() override { ++shortClicks; }
  void OnLongPress() override { ++longPresses; }
};

TEST(ControlInput, HandlerTellsShortClicksFromLongPresses) {
  struct Case {
    double holdSeconds;
    int shortClicks, longPresses;
  } cases[] = {{0.5, 0, 1}, {0.2, 1, 0}, {1.5, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holdSeconds);
    Fixture f;
    auto& launcher = f.world.CreateObject("RingPad").AddComponent<Launcher>();
    launcher.action = A::Stamp;
    f.script.AtSeconds(0.1).HoldFor(Key::Z, c.holdSeconds);
    // Covers the longest case, which starts at 0.1 and lets go at 1.6 seconds, so a late click
    // after the release would be counted too.
    f.world.StepSeconds(3);
    EXPECT_EQ(launcher.shortClicks, c.shortClicks);
    EXPECT_EQ(launcher.longPresses, c.longPresses);
  }
}

TEST(ControlInput, DoublePressThroughTheBaseProxy) {
  struct Case {
    double apart;
    bool doublePress;
  } cases[] = {{0.25, true}, {0.35, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apart);
    Fixture f;
    f.script.AtSeconds(0.1).Press(Key::Space);
    f.script.AtSeconds(0.1 + c.apart).Press(Key::Space);
    int downs = 0;
    bool seen = false;
    while (f.world.Time().Seconds() < 1) {
      f.world.Step();
      downs += f.Base().IsButtonDown(A::LevitateUp);
      if (f.Base().IsButtonDoublePressDown(A::LevitateUp)) {
        // The double press is reported in the very frame in which the second press goes down, not
        // after a delay.
        EXPECT_EQ(downs, 2);
        EXPECT_TRUE(f.Base().IsButtonDown(A::LevitateUp));
        seen = true;
      }
    }
    EXPECT_EQ(seen, c.doublePress);
  }
}

TEST(ControlInput, MissingActionsAnswerNothingAndWarnOncePerName) {
  Fixture f(
      {},
      R"({"actions": ["Jump"], "players": [{"name": "Player", "maps": [{"controller": "keyboard",
          "category": "Default", "layout": "Default", "elements": [{"action": "Jump",
          "element": "Space"}]}]}]})");
  // One of the 22 names is in this map, so 21 warn at wake. Queries use the ids resolved then and
  // do not look names up again, which is why the count is unchanged after them.
  EXPECT_EQ(f.world.Log().Count(Zuq::Engine::LogLevel::Warning), 21u);
  EXPECT_TRUE(f.world.Log().Contains(Zuq::Engine::LogLevel::Warning, "no action \"Stamp\""));
  f.script.Hold(Key::Space);
  f.world.Step();
  EXPECT_TRUE(f.Base().IsButtonHeld(A::Jump));
  EXPECT_FALSE(f.Base().IsButtonHeld(A::Stamp));
  EXPECT_FLOAT_EQ(f.Base().GetAxis(A::MoveHorizontal), 0.0f);
  EXPECT_EQ(f.world.Log().Count(Zuq::Engine::LogLevel::Warning), 21u);
}

TEST(ControlInput, WithoutInputEverythingAnswersFalse) {
  World world;
  auto& manager = world.CreateObject("Input").AddComponent<ControlInputManager>();
  EXPECT_TRUE(world.Log().Contains(Zuq::Engine::LogLevel::Warning, "入力プレイヤー"));
  world.Step();
  EXPECT_FALSE(manager.BaseControlInputProxy()->IsButtonHeld(A::Jump));
  EXPECT_FALSE(manager.IsCameraBeingControlled());
  // The switch and a dialog's hold on it must work with no input player behind them, and the
  // dialog must still leave the stack cleanly, down to the default mode.
  manager.SetIsMasterEnabled(false);
  auto& object = world.CreateObject("Dialog");
  object.AddComponent<DialogControlModeApplier>();
  world.StepFrames(2);
  world.Destroy(object);
  world.Step();
  EXPECT_EQ(manager.StackDepth(), 1u);
}

class LocalPlayer : public Zuq::Engine::Component, public ILocalPlayerMarker {};

TEST(ActionControlBlocker, CountsOnlyUnderTheLocalPlayer) {
  World world;
  auto& player = world.CreateObject("MyPlayer");
  player.AddComponent<LocalPlayer>();
  auto& elsewhere = world.CreateObject("Sign").AddComponent<ActionControlBlocker>();
  EXPECT_FALSE(ActionControlBlocker::IsEnabled());

  // The blocker sits on a child of the player's object, so it is found to belong to the local
  // player through its parent.
  auto& hand = world.CreateObject("Hand", &player.transform());
  auto& under = hand.AddComponent<ActionControlBlocker>();
  EXPECT_TRUE(ActionControlBlocker::IsEnabled());
  auto& onPlayer = player.AddComponent<ActionControlBlocker>();
  // Two blockers counted, so one going leaves the answer true; it turns false only when the second
  // is disabled as well.
  under.SetEnabled(false);
  EXPECT_TRUE(ActionControlBlocker::IsEnabled());
  onPlayer.SetEnabled(false);
  EXPECT_FALSE(ActionControlBlocker::IsEnabled());

  // One that did not count takes nothing away when it is disabled.
  under.SetEnabled(true);
  elsewhere.SetEnabled(false);
  EXPECT_TRUE(ActionControlBlocker::IsEnabled());
  // Destroying the object must give back its count just as disabling does, or actions would stay
  // blocked after the hand is gone.
  world.Destroy(hand);
  world.Step();
  EXPECT_FALSE(ActionControlBlocker::IsEnabled());
}

TEST(AdditionalInputInitializer, RemovesTheInitializerOrTheObject) {
  for (bool destroyObject : {false, true}) {
    World world;
    auto& object = world.CreateObject("InputManager");
    object.AddComponent<Zuq::Engine::InputInitializer>(std::string(DefaultInputMap()));
    auto& extra = object.AddComponent<AdditionalInputInitializer>();
    extra.destroyObject = destroyObject;
    // The handle reads none once its object is destroyed, so it can be tested after the step, when
    // a plain reference could dangle.
    Zuq::Engine::Ref<Zuq::Engine::SceneObject> ref(object);
    world.Step();
    if (destroyObject) {
      EXPECT_FALSE(ref);
    } else {
      ASSERT_TRUE(ref);
      EXPECT_EQ(object.GetComponent<Zuq::Engine::InputInitializer>(), nullptr);
      EXPECT_EQ(object.GetComponent<AdditionalInputInitializer>(), nullptr);
    }
    // The input system belongs to the world and not to the object that set it up, so it and its
    // configured player remain in both cases.
    ASSERT_NE(InputSystem::Find(world), nullptr);
    EXPECT_NE(InputSystem::Find(world)->Mapper().Player("Player"), nullptr);
  }
}

}  // namespace
}  // namespace Util
