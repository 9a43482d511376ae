// The text-input mode of a field (length limit, virtual single line, Return and Escape, the mode
// on the control stack) and the soft keyboard's height.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/testing/ui_driver.h"
#include "engine/ui/touch_screen_keyboard.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/input/text_input_mode_applier.h"
#include "foundation/input/touch_screen_keyboard_utility.h"

namespace Util {
namespace {

using Zuq::Engine::InputField;
using Zuq::Engine::InputSystem;
using Zuq::Engine::Key;
using Zuq::Engine::RectInt;
using Zuq::Engine::SceneObject;
using Zuq::Engine::ScriptedInputSource;
using Zuq::Engine::World;
using A = ControlInputProxy::Action;

// A single code point stored in four UTF-8 bytes, so limits counted in bytes, code points and
// UTF-16 units would each cut the typed text at a different place.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // two UTF-16 units

// Notes, in each late step, whether the base proxy answers Jump.
class BaseProbe : public Zuq::Engine::Component {
 public:
  // Holds one entry per late step since the probe was created, in frame order.
  std::vector<bool> answers;

 protected:
  void OnLateFrame() override {
    // Asks the base proxy, not the current one, so the answer shows whether the base itself falls
    // silent while another mode is on top.
    answers.push_back(ControlInputManager::Current()->BaseControlInputProxy()->IsActive(A::Jump));
  }
};

// Input with the built-in map, an event system and the manager, and a canvas holding the field
// "Canvas/Field" with its text-input mode (set up by `configure` before it wakes).
struct Fixture {
  // Before the world: a field still editing when the world goes ends its edit.
  std::vector<std::string> ends;
  int submits = 0;
  World world;
  // Initialised by Install(world), so it must stay declared after the world and before the
  // components below: member initialisers run in declaration order, and the input system is then
  // in place when those components are added.
  ScriptedInputSource& script;
  SceneObject& object = world.CreateObject("UI");
  Zuq::Engine::UiInputModule& module = object.AddComponent<Zuq::Engine::UiInputModule>();
  Zuq::Engine::EventSystem& events = object.AddComponent<Zuq::Engine::EventSystem>();
  ControlInputManager& manager = object.AddComponent<ControlInputManager>();
  SceneObject& canvas = world.CreateObject("Canvas");
  InputField* field = nullptr;
  TextInputModeApplier* mode = nullptr;
  Zuq::Engine::Testing::UiDriver ui{world};

  explicit Fixture(const std::function<void(TextInputModeApplier&)>& configure = {})
      : script(Install(world)) {
    canvas.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {1000, 1000};
    canvas.AddComponent<Zuq::Engine::Canvas>();
    SceneObject& o = world.CreateObject("Field", &canvas.transform());
    // Kept inactive while the components are added, so the field and its mode wake together once
    // `configure` has set the options.
    o.SetActive(false);
    o.AddComponent<Zuq::Engine::RectTransform>().sizeDelta = {200, 40};
    o.AddComponent<Zuq::Engine::Image>();
    field = &o.AddComponent<InputField>();
    mode = &o.AddComponent<TextInputModeApplier>();
    if (configure) configure(*mode);
    o.SetActive(true);
    // The handlers capture this fixture, so a field that ends its edit during the world's
    // destruction still writes to `ends`. That list outlives the world because members are
    // destroyed in reverse order.
    field->onEndEdit.Add([this](const std::string& t) { ends.push_back(t); });
    mode->onSubmit.Add([this](InputField& f) {
      EXPECT_EQ(&f, field);
      ++submits;
    });
    world.Step();  // the mode's first frame
  }
  // Static because it runs while the fixture's members are still being initialised. The system
  // owns the source; the cast to a reference throws std::bad_cast if the source has another type.
  static ScriptedInputSource& Install(World& world) {
    auto& system = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
    system.Mapper().Configure(DefaultInputMap());
    return dynamic_cast<ScriptedInputSource&>(system.Source());
  }
  // The text is entered first and one frame then runs, so what the mode does to the text is
  // finished when this returns.
  void Type(std::string_view text) {
    ui.Type(canvas, "Field", text);
    world.Step();
  }
  void Press(Key key) {
    script.Press(key);
    world.Step();
  }
};

// With a limit of 5, "abcd" plus the emoji makes 6 units; cutting at 5 would keep half the pair,
// so the whole emoji goes and 4 units remain. In "ab", emoji, "cd" the cut falls between c and d,
// and the emoji stays whole.
TEST(TextInputMode, MaxLengthCutsInUtf16UnitsAndNeverSplitsAPair) {
  struct Row {
    std::string typed, kept;
  } rows[] = {{"abcdefg", "abcde"},
              {"abcd" + kEmoji, "abcd"},
              {"ab" + kEmoji + "cd", "ab" + kEmoji + "c"},
              {"abc", "abc"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kept);
    // A new fixture for each row, since typing adds to the text already in the field.
    Fixture f([](TextInputModeApplier& m) { m.maxLength = 5; });
    f.Type(row.typed);
    EXPECT_EQ(f.field->Text(), row.kept);
  }
  // Without a configured limit the seven characters stay.
  Fixture unlimited;
  unlimited.Type("abcdefg");
  EXPECT_EQ(unlimited.field->Text(), "abcdefg");
}

// The field is really a multi-line one, so breaks do reach its text and the mode has to take them
// out again.
TEST(TextInputMode, AVirtualSingleLineDropsPastedBreaksAndTurnsReturnIntoASubmit) {
  Fixture f([](TextInputModeApplier& m) { m.isVirtualSingleLine = true; });
  EXPECT_EQ(f.field->lineType, InputField::LineType::MultiLineNewline);
  f.Type("ab\ncd");
  EXPECT_EQ(f.field->Text(), "abcd");
  // Both characters of a Windows line break are dropped, and pasting one does not end the edit.
  f.Type("\r\ne");
  EXPECT_EQ(f.field->Text(), "abcde");
  EXPECT_TRUE(f.field->IsFocused());

  f.Press(Key::Return);
  EXPECT_EQ(f.field->Text(), "abcde") << "the line break Return typed is taken back";
  EXPECT_FALSE(f.field->IsFocused());
  EXPECT_EQ(f.submits, 1);
  EXPECT_EQ(f.ends, (std::vector<std::string>{"abcde"}));
  // Further frames must not repeat the submit for the same Return press.
  f.world.StepFrames(2);
  EXPECT_EQ(f.submits, 1);
}

TEST(TextInputMode, ReturnInASingleLineFieldSubmitsAndOtherEndsDoNot) {
  Fixture f;
  f.Type("hi");
  f.Press(Key::Return);
  EXPECT_FALSE(f.field->IsFocused());
  EXPECT_EQ(f.submits, 1);
  f.Type("!");
  // This ends the edit as well, so `ends` gains "hi!" while the submit count stays at 1.
  f.ui.Submit(f.canvas, "Field");  // ended without the Return key
  f.world.Step();
  EXPECT_EQ(f.submits, 1);
  EXPECT_EQ(f.ends, (std::vector<std::string>{"hi", "hi!"}));
}

TEST(TextInputMode, EscapeKeepsTheTypedTextOnlyWhenRetained) {
  for (bool retained : {false, true}) {
    SCOPED_TRACE(retained);
    Fixture f([retained](TextInputModeApplier& m) { m.isTextRetained = retained; });
    // Set before the edit starts, so "x" is the text Escape goes back to; typing appends to it and
    // gives "xyz".
    f.field->SetTextWithoutNotify("x");
    f.Type("yz");
    f.Press(Key::Escape);
    EXPECT_FALSE(f.field->IsFocused());
    EXPECT_EQ(f.field->Text(), retained ? "xyz" : "x");
    EXPECT_EQ(f.submits, 0);
    // The outcome must also hold in later frames, after the edit has ended.
    f.world.StepFrames(2);
    EXPECT_EQ(f.field->Text(), retained ? "xyz" : "x");
  }
}

// The probe runs in five steps. It hears true before the edit and true in the step that pushes the
// mode, then false in the next. After the edit ends it hears false once more, then true: both
// changes reach the base proxy one frame late.
TEST(TextInputMode, EditingPushesTheModeAndTheBaseProxyLosesItsActionsAFrameLater) {
  Fixture f;
  auto& probe = f.world.CreateObject("Probe").AddComponent<BaseProbe>();
  // Taken before the edit, so the checks compare against the starting depth and not a fixed
  // number.
  const std::size_t depth = f.manager.StackDepth();
  f.world.Step();
  f.Type("a");  // activates the field; the mode goes on in this frame's step
  EXPECT_TRUE(f.mode->IsTextInputModeEnabled());
  EXPECT_EQ(f.manager.StackDepth(), depth + 1);
  f.world.Step();
  EXPECT_EQ(f.manager.CurrentControlInputProxy(), f.mode->ControlInputProxy());

  f.ui.Submit(f.canvas, "Field");
  f.world.StepFrames(2);
  EXPECT_FALSE(f.mode->IsTextInputModeEnabled());
  EXPECT_EQ(f.manager.StackDepth(), depth);
  EXPECT_EQ(probe.answers, (std::vector<bool>{true, true, false, false, true}));
}

TEST(TextInputMode, ADestroyedModeLeavesTheStackAndTheCurrentProxy) {
  Fixture f;
  f.Type("a");
  f.world.Step();
  // The field is destroyed in the middle of its edit, with the mode still on the stack, so leaving
  // the stack depends on the teardown and not on a normal end of editing.
  f.world.Destroy(f.field->sceneObject());
  f.world.Step();
  // The one remaining entry goes with the base proxy, which is current again.
  EXPECT_EQ(f.manager.StackDepth(), 1u);
  EXPECT_EQ(f.manager.CurrentControlInputProxy(), f.manager.BaseControlInputProxy());
}

// A platform bridge that reports a frame chosen by the test, or throws in place of an answer when
// `fails` is set.
class Bridge : public Zuq::Engine::IPlatformBridge {
 public:
  RectInt frame;
  bool fails = false;
  RectInt VisibleDisplayFrame() override {
    if (fails) throw std::runtime_error("no activity");
    return frame;
  }
};

// The screen is 1000 high and the visible frame 600, which leaves 400 covered. The frame's y of
// 400 plays no part in the result.
TEST(TextInputMode, TheKeyboardHeightIsTheScreenLessTheVisibleFrame) {
  Fixture f;
  std::vector<float> heights;
  f.mode->onKeyboardHeightChanged.Add([&](float h) { heights.push_back(h); });
  EXPECT_TRUE(Zuq::Engine::TouchScreenKeyboard::Of(f.world).hideInput);
  Zuq::Engine::Screen::Of(f.world).SetResolution(600, 1000,
                                                 Zuq::Engine::FullScreenMode::FullScreenWindow);
  auto& keyboard = Zuq::Engine::TouchScreenKeyboard::Of(f.world);
  keyboard.visible = true;
  EXPECT_EQ(TouchScreenKeyboardUtility::Height(f.world), 0.0f) << "no bridge headless";

  // The world owns the bridge from here on; the returned reference is kept to change its answers
  // later.
  auto& bridge = f.world.SetService<Zuq::Engine::IPlatformBridge>(std::make_unique<Bridge>());
  static_cast<Bridge&>(bridge).frame = {0, 400, 600, 600};
  // Three frames at the same height give one notification, since it is raised on a change and not
  // per frame.
  f.world.StepFrames(3);
  EXPECT_EQ(TouchScreenKeyboardUtility::Height(f.world), 400.0f);
  EXPECT_EQ(heights, (std::vector<float>{400}));

  // No frame runs while the bridge fails, so this zero is read directly and adds nothing to
  // `heights`.
  static_cast<Bridge&>(bridge).fails = true;
  EXPECT_EQ(TouchScreenKeyboardUtility::Height(f.world), 0.0f);
  static_cast<Bridge&>(bridge).fails = false;
  keyboard.visible = false;
  f.world.Step();
  EXPECT_EQ(heights, (std::vector<float>{400, 0}));
}

}  // namespace
}  // namespace Util
