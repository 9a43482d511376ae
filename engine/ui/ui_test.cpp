/*
 * Checks layout, raycasts, navigation, clicks, text editing and the test driver against a headless
 * World. The fixture supplies a canvas, an input module and an event system, with a scripted
 * source in place of real devices. Scripted input takes effect when frames are stepped, so a test
 * steps before it checks, while the driver's clicks, holds and typing act within the call.
 * Handlers record what the widgets raise, so that both missing and extra events show.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/input/scripted_input.h"
#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/testing/ui_driver.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

// Both directions of an axis share one action: D drives UIHorizontal one way and A, marked
// negative, the other, and likewise W and S for UIVertical.
constexpr const char* kMap = R"({
  "actions": ["UIHorizontal", "UIVertical", "UISubmit"],
  "players": [{
    "name": "Player",
    "maps": [
      {"controller": "keyboard", "category": "Default", "layout": "Default", "enabled": true,
       "elements": [{"action": "UIHorizontal", "element": "D"},
                    {"action": "UIHorizontal", "element": "A", "negative": true},
                    {"action": "UIVertical", "element": "W"},
                    {"action": "UIVertical", "element": "S", "negative": true},
                    {"action": "UISubmit", "element": "Return"}]}
    ]}]
})";

// A screen-sized overlay canvas and an event system reading scripted input.
struct UiFixture : ::testing::Test {
  // Members are built in this order and later ones use earlier ones: the world must exist before
  // the input system is installed in it, and that before the script is taken from its source.
  World world;
  InputSystem& input = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
  ScriptedInputSource& script = dynamic_cast<ScriptedInputSource&>(input.Source());
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  SceneObject& systemObject = world.CreateObject("EventSystem");
  UiInputModule& module = systemObject.AddComponent<UiInputModule>();
  EventSystem& events = systemObject.AddComponent<EventSystem>();

  UiFixture() { input.Mapper().Configure(std::string_view(kMap)); }

  // No RectTransform lies above a canvas, so its parent rectangle is empty; with the pivot at 0
  // the canvas spans (0, 0) to (1000, 1000), and test points equal canvas pixels.
  SceneObject& MakeCanvas(std::string name, int sortingOrder) {
    SceneObject& o = world.CreateObject(std::move(name));
    auto& rect = o.AddComponent<RectTransform>();
    rect.pivot = {0, 0};
    rect.sizeDelta = {1000, 1000};
    o.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
  }
  // A widget whose bottom-left corner is at `at`, 100 by 50, under `parent`.
  template <class W = Button>
  W& Widget(SceneObject& parent, std::string name, Vec2 at) {
    SceneObject& o = world.CreateObject(std::move(name), &parent.transform());
    auto& rect = o.AddComponent<RectTransform>();
    // With equal anchors the size is sizeDelta itself, and a pivot of 0 makes the position the
    // lower corner: `at` {100, 100} covers x 100 to 200 and y 100 to 150, so a click at {150, 120}
    // lands inside.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = at;
    rect.sizeDelta = {100, 50};
    o.AddComponent<Image>();
    return o.AddComponent<W>();
  }
  // A click takes a down and an up, seen in separate frames, hence two steps for one scripted
  // press.
  void ClickAt(Vec2 p) {
    script.Move(p).Press(InputButton::Mouse(0));
    world.StepFrames(2);
  }
};

// The child is worked out from the band, so an error there would shift both. Its anchor is the
// band's corner (980, 980), the offset moves its pivot to (970, 975), and as the pivot is its own
// top-right corner, 30 by 20 pixels reach back to (940, 955).
TEST_F(UiFixture, RectanglesFollowAnchorsPivotAndParents) {
  SceneObject& panel = world.CreateObject("Panel", &canvas.transform());
  auto& panelRect = panel.AddComponent<RectTransform>();
  panelRect.anchorMin = {0.5f, 0};  // a band: half the canvas wide, full height, 20 px inset
  panelRect.anchorMax = {1, 1};
  panelRect.sizeDelta = {-40, -40};
  SceneObject& child = world.CreateObject("Child", &panel.transform());
  auto& rect = child.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = {1, 1};  // top-right of the panel
  rect.pivot = {1, 1};
  rect.anchoredPosition = {-10, -5};
  rect.sizeDelta = {30, 20};

  Rect band = panelRect.WorldRect();
  EXPECT_EQ(band.min, (Vec2{520, 20}));
  EXPECT_EQ(band.max, (Vec2{980, 980}));
  auto c = rect.WorldCorners();
  EXPECT_EQ(c[0], (Vec2{940, 955}));  // bottom-left
  EXPECT_EQ(c[1], (Vec2{940, 975}));  // top-left
  EXPECT_EQ(c[2], (Vec2{970, 975}));  // top-right
  EXPECT_EQ(c[3], (Vec2{970, 955}));  // bottom-right
}

// The point (30, 30) lies inside every widget here but Elsewhere, so the order must come from the
// sorting order (5 before 0) and then from creation order on one canvas. NotTarget and Hidden
// cover the point too and must be left out.
TEST_F(UiFixture, RaycastPutsHigherCanvasesThenLaterObjectsFirst) {
  SceneObject& top = MakeCanvas("Top", 5);
  auto& low = Widget(canvas, "Low", {0, 0});
  auto& first = Widget(top, "First", {10, 10});
  auto& second = Widget(top, "Second", {20, 20});
  auto& notTarget = Widget(top, "NotTarget", {0, 0});
  notTarget.GetComponent<Image>()->raycastTarget = false;
  auto& hidden = Widget(top, "Hidden", {0, 0});
  hidden.sceneObject().SetActive(false);
  auto& elsewhere = Widget(top, "Elsewhere", {500, 500});

  std::vector<std::string> names;
  for (const RaycastResult& hit : events.RaycastAll({30, 30})) {
    names.push_back(hit.graphic->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Second", "First", "Low"}));
  EXPECT_EQ(events.SelectableAt({30, 30}), &second);
  EXPECT_EQ(events.SelectableAt({5, 5}), &low);
  EXPECT_EQ(events.SelectableAt({900, 100}), nullptr);
  (void)first;
  (void)elsewhere;
}

// A candidate scores dot / squared distance. To the right of Centre, NearRight gets 200 / 42500,
// about 0.0047, and FarRight 300 / 90000, about 0.0033. Locked would get 110 / 12100, about
// 0.0091, and win if its flag were ignored.
TEST_F(UiFixture, NavigationPicksTheNearestAlongTheDirection) {
  auto& centre = Widget(canvas, "Centre", {400, 400});
  auto& nearRight = Widget(canvas, "NearRight", {600, 450});  // offset (200, 50)
  auto& farRight = Widget(canvas, "FarRight", {700, 400});    // offset (300, 0): lower score
  auto& locked = Widget(canvas, "Locked", {510, 400});        // closer, not interactable
  locked.interactable = false;
  auto& below = Widget(canvas, "Below", {400, 100});
  // The widget on this canvas is offset by (0, 200) and would score 0.005 for up, more than
  // NearRight's 50 / 42500, about 0.0012, so the check for up fails if other canvases are
  // searched.
  SceneObject& other = MakeCanvas("Other", 0);
  Widget(other, "OtherCanvas", {400, 600});  // above, but on another canvas

  EXPECT_EQ(centre.FindSelectableOnRight(), &nearRight);
  EXPECT_EQ(centre.FindSelectableOnDown(), &below);
  // No cone: anything with a positive component counts, weighed by the distance.
  EXPECT_EQ(centre.FindSelectableOnUp(), &nearRight);
  EXPECT_EQ(below.FindSelectableOnDown(), nullptr);
  EXPECT_EQ(farRight.FindSelectableOnRight(), nullptr);  // no wrap
  EXPECT_EQ(farRight.FindSelectableOnLeft(), &nearRight);

  // The mode limits the widget the search starts from: Horizontal shuts out up and down, None
  // shuts out every direction.
  centre.navigation.mode = NavigationMode::Horizontal;
  EXPECT_EQ(centre.FindSelectableOnDown(), nullptr);
  EXPECT_EQ(centre.FindSelectableOnRight(), &nearRight);
  centre.navigation.mode = NavigationMode::None;
  EXPECT_EQ(centre.FindSelectableOnRight(), nullptr);
}

TEST_F(UiFixture, PointerDownAndUpOnOneWidgetUsesIt) {
  auto& button = Widget(canvas, "Ok", {100, 100});
  auto& toggle = Widget<Toggle>(canvas, "Sound", {300, 100});
  int clicks = 0;
  std::vector<bool> values;
  button.onClick.Add([&] { ++clicks; });
  toggle.onValueChanged.Add([&](bool on) { values.push_back(on); });

  ClickAt({150, 120});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events.Selected(), &button.sceneObject());
  ClickAt({350, 120});
  ClickAt({350, 120});
  EXPECT_EQ(values, (std::vector<bool>{true, false}));

  // Down on one button, up on another: held from the down to the up, and no click.
  script.Move({150, 120}).Hold(InputButton::Mouse(0));
  // Steps a single frame at a time, because IsPressed has to be checked while the mouse button is
  // still down.
  world.Step();
  EXPECT_TRUE(button.IsPressed());
  script.Move({350, 120});
  world.Step();
  EXPECT_TRUE(button.IsPressed());
  EXPECT_FALSE(toggle.IsPressed());
  script.Release(InputButton::Mouse(0));
  world.StepFrames(2);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(values.size(), 2u);

  // Forbidden mouse, or a button not interactable: nothing.
  module.allowMouseInput = false;
  ClickAt({150, 120});
  // Mouse input is allowed again before the next click, so that `interactable` alone is what stops
  // it.
  module.allowMouseInput = true;
  button.interactable = false;
  ClickAt({150, 120});
  EXPECT_EQ(clicks, 1);
}

// The driver's hold does not come from the scripted mouse, so stepping must not end it: three
// frames with the mouse up leave the button pressed and unclicked.
TEST_F(UiFixture, DriverPressHoldsAWidgetAndReleaseClicksIt) {
  auto& button = Widget(canvas, "Ok", {100, 100});
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });
  Testing::UiDriver driver(world);
  EXPECT_THROW(driver.Release(canvas, "Ok"), Testing::UiRefused) << "not held";
  driver.Press(canvas, "Ok");
  world.StepFrames(3);
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(clicks, 0);
  driver.Release(canvas, "Ok");
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clicks, 1);
  button.interactable = false;
  EXPECT_THROW(driver.Press(canvas, "Ok"), Testing::UiRefused);
}

TEST_F(UiFixture, APressedTransitionFromCodeSetsTheAnimatorsTrigger) {
  auto& button = Widget(canvas, "Next", {100, 100});
  auto& animator = button.sceneObject().AddComponent<Animator>();
  auto controller = std::make_shared<AnimatorController>();
  controller->parameters.push_back({"Pressed", AnimatorParameterType::Trigger});
  controller->layers.push_back({"Base", {{"Normal", 1.0f, true}}, 0});
  animator.SetController(controller);
  EXPECT_FALSE(animator.GetTrigger("Pressed"));
  // No frame is stepped between this call and the check, so nothing has had the chance to consume
  // the trigger.
  button.PlayPressedTransition();
  EXPECT_TRUE(animator.GetTrigger("Pressed"));
  // Without an animator nothing happens.
  Widget(canvas, "Plain", {300, 100}).PlayPressedTransition();
}

TEST_F(UiFixture, ActionsMoveTheSelectionAndSubmit) {
  auto& left = Widget(canvas, "Left", {100, 100});
  auto& right = Widget(canvas, "Right", {300, 100});
  int leftClicks = 0, rightClicks = 0;
  left.onClick.Add([&] { ++leftClicks; });
  right.onClick.Add([&] { ++rightClicks; });

  script.Press(Key::Return);
  world.StepFrames(2);
  EXPECT_EQ(leftClicks + rightClicks, 0);  // nothing selected

  // Navigation and submit start from the selection, so the test sets one; D then moves it to
  // Right, whose centre lies 200 pixels along.
  events.SetSelected(&left.sceneObject());
  script.Press(Key::D);
  world.StepFrames(2);
  EXPECT_EQ(events.Selected(), &right.sceneObject());
  script.Press(Key::D);  // no wrap
  world.StepFrames(2);
  EXPECT_EQ(events.Selected(), &right.sceneObject());
  script.Press(Key::Return);
  world.StepFrames(2);
  EXPECT_EQ(rightClicks, 1);
  script.Press(Key::A);
  world.StepFrames(2);
  EXPECT_EQ(events.Selected(), &left.sceneObject());
  EXPECT_EQ(leftClicks, 0);
}

// The causes of refusal are tried in turn: a group that blocks interaction, a group faded to 0, an
// inactive object, a missing path. Each group setting is undone before the next cause, so a throw
// there has one reason.
TEST_F(UiFixture, DriverRefusesWhatAUserCouldNotUse) {
  SceneObject& dialog = world.CreateObject("Dialog", &canvas.transform());
  auto& dialogRect = dialog.AddComponent<RectTransform>();
  dialogRect.anchorMin = {0, 0};
  dialogRect.anchorMax = {1, 1};
  auto& group = dialog.AddComponent<CanvasGroup>();
  auto& ok = Widget(dialog, "Ok", {100, 100});
  SceneObject& label = world.CreateObject("Label", &ok.transform());
  label.AddComponent<Text>().SetText("OK");
  int clicks = 0;
  ok.onClick.Add([&] { ++clicks; });
  Testing::UiDriver ui(world);

  EXPECT_EQ(ui.Text(canvas, "Dialog/Ok"), "OK");
  EXPECT_TRUE(ui.IsInteractable(canvas, "Dialog/Ok"));
  ui.Click(canvas, "Dialog/Ok");
  ui.Tap({150, 120});
  EXPECT_EQ(clicks, 2);

  group.interactable = false;
  EXPECT_TRUE(ui.IsShown(canvas, "Dialog/Ok"));
  EXPECT_FALSE(ui.IsInteractable(canvas, "Dialog/Ok"));
  EXPECT_THROW(ui.Click(canvas, "Dialog/Ok"), Testing::UiRefused);
  EXPECT_THROW(ui.Tap({150, 120}), Testing::UiRefused);
  group.interactable = true;
  group.alpha = 0;
  EXPECT_FALSE(ui.IsShown(canvas, "Dialog/Ok"));
  EXPECT_THROW(ui.Click(canvas, "Dialog/Ok"), Testing::UiRefused);
  group.alpha = 1;
  dialog.SetActive(false);
  EXPECT_THROW(ui.Click(canvas, "Dialog/Ok"), Testing::UiRefused);
  EXPECT_THROW(ui.Click(canvas, "Dialog/Missing"), Testing::UiRefused);
  EXPECT_EQ(clicks, 2);
}

// Typing reaches a field only during an edit, which a click or the driver starts and a change of
// selection or a submit ends. Each edit here raises onEndEdit once, whatever ended it.
TEST_F(UiFixture, InputFieldEditsWhileActive) {
  auto& field = Widget<InputField>(canvas, "Name", {100, 100});
  auto& other = Widget(canvas, "Other", {300, 100});
  std::vector<std::string> changes, ends;
  field.onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
  field.onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });

  field.SetTextWithoutNotify("x");
  events.TypeText("ignored");  // not editing
  ClickAt({150, 120});
  ASSERT_TRUE(field.IsFocused());
  ASSERT_NE(field.transform().Find("Name Input Caret"), nullptr);
  events.TypeText("a\nb");  // a single line drops the break
  EXPECT_EQ(field.Text(), "xab");
  ClickAt({350, 120});  // another selection ends the edit
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"xab"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"xab"}));

  field.lineType = InputField::LineType::MultiLineNewline;
  Testing::UiDriver ui(world);
  // The field lost its focus above, so Type has to activate it again; this line type keeps the
  // break that the single line dropped.
  ui.Type(canvas, "Name", "\nc");
  EXPECT_EQ(field.Text(), "xab\nc");
  EXPECT_EQ(field.transform().ChildCount(), 1u);  // one caret, however often activated
  ui.Submit(canvas, "Name");
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_THROW(ui.Submit(canvas, "Other"), Testing::UiRefused);
  (void)other;
}

// Next lies to the right of the field, so D would select it if the edit did not hold the
// navigation keys back.
TEST_F(UiFixture, TheEditingFieldTakesReturnAndEscapeAndTheNavigationKeys) {
  auto& field = Widget<InputField>(canvas, "Name", {100, 100});
  Widget(canvas, "Next", {300, 100});
  std::vector<std::string> ends;
  field.onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });
  Testing::UiDriver ui(world);
  field.SetTextWithoutNotify("old");

  ui.Type(canvas, "Name", "new");
  script.Press(Key::D);  // no navigation away while editing
  world.StepFrames(2);
  EXPECT_EQ(events.Selected(), &field.sceneObject());
  script.Press(Key::Escape);  // back to the text from before the edit
  world.StepFrames(2);
  EXPECT_EQ(field.Text(), "old");
  EXPECT_FALSE(field.IsFocused());
  // A cancelled edit still ends with one onEndEdit, and it carries the restored text.
  EXPECT_EQ(ends, (std::vector<std::string>{"old"}));

  field.lineType = InputField::LineType::MultiLineNewline;
  ui.Type(canvas, "Name", "a");
  script.Press(Key::Return);
  world.StepFrames(2);
  EXPECT_EQ(field.Text(), "olda\n");
  EXPECT_TRUE(field.IsFocused());
  // The line type changes in the middle of the edit, so the next Return ends it instead of adding
  // a break; the break typed before stays in the text.
  field.lineType = InputField::LineType::SingleLine;
  script.Press(Key::Return);
  world.StepFrames(2);
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"old", "olda\n"}));
}

TEST_F(UiFixture, DriverTapReportsAPointerPressInTheNextFrame) {
  SceneObject& panel = world.CreateObject("Panel", &canvas.transform());
  auto& rect = panel.AddComponent<RectTransform>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  panel.AddComponent<Image>();  // a plain graphic: pressed, nothing to click
  std::vector<bool> downs;
  std::vector<Vec2> positions;
  // Sampling inside the frame shows each frame's own state; a check after StepFrames would see
  // only the last one.
  world.FrameHook(FramePhase::BeforeLateFrame).Add([&] {
    downs.push_back(events.PrimaryPointerDown());
    positions.push_back(events.PointerPosition());
  });
  Testing::UiDriver ui(world);

  ui.Tap({40, 60});
  world.StepFrames(2);
  EXPECT_EQ(downs, (std::vector<bool>{true, false}));
  EXPECT_EQ(positions.front(), (Vec2{40, 60}));
  EXPECT_THROW(ui.Tap({2000, 2000}), Testing::UiRefused);  // nothing there
  module.allowMouseInput = module.allowTouchInput = false;
  EXPECT_THROW(ui.Tap({40, 60}), Testing::UiRefused);
}

// The current system is the one enabled last among those still active. Enabling `events` again
// puts it ahead of `second`, deactivating its object hands the place back, and with the other
// destroyed the result is null.
TEST_F(UiFixture, TheLatestEnabledEventSystemIsCurrent) {
  EXPECT_EQ(EventSystem::Current(world), &events);
  SceneObject& other = world.CreateObject("OtherEvents");
  auto& second = other.AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(world), &second);
  events.SetEnabled(false);
  events.SetEnabled(true);
  EXPECT_EQ(EventSystem::Current(world), &events);
  systemObject.SetActive(false);
  EXPECT_EQ(EventSystem::Current(world), &second);
  world.DestroyImmediate(other);
  EXPECT_EQ(EventSystem::Current(world), nullptr);
}

// At size 20 a narrow character is 10 wide and a wide one 20: six kana give 120, and A with one
// kana 10 + 20 = 30. With a line break the widest line counts, here four characters for 40, and
// two lines are 40 high.
TEST(UiTextTest, PreferredSizeFollowsTheFixedPitchModelOfTheFont) {
  World world;
  auto& text = world.CreateObject("Text").AddComponent<Text>();
  struct Case {
    std::string text;
    float width, height;
  };
  const Case cases[] = {
      {"", 0, 0},           {"hello", 50, 20}, {"メンテナンス", 120, 20},
      {"ab\nabcd", 40, 40}, {"Aお", 30, 20},
  };
  for (const Case& c : cases) {
    text.SetText(c.text);
    EXPECT_FLOAT_EQ(text.PreferredWidth(), c.width) << c.text;
    EXPECT_FLOAT_EQ(text.PreferredHeight(), c.height) << c.text;
  }
  text.fontSize = 30;
  text.SetText("hello");
  EXPECT_FLOAT_EQ(text.PreferredWidth(), 75);
}

// Band has no parent, so its anchors span nothing and the width is the whole sizeDelta. Bare has
// no RectTransform, and its clip rectangle must come back empty instead of failing.
TEST(UiTextTest, AMaskClipsToTheRectangleOfItsObject) {
  World world;
  auto& band = world.CreateObject("Band");
  auto& rect = band.AddComponent<RectTransform>();
  rect.sizeDelta = {600, 40};
  auto& mask = band.AddComponent<RectMask2D>();
  EXPECT_FLOAT_EQ(mask.ClipRect().Size().x, 600);
  EXPECT_FLOAT_EQ(world.CreateObject("Bare").AddComponent<RectMask2D>().ClipRect().Size().x, 0);
}

}  // namespace
}  // namespace Zuq::Engine
