// The add-ons that scene objects put beside the engine's widgets: one-shot groups, scrolling,
// on-screen followers, the caret offset, the pointer tracker and the render-texture camera.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/asset_catalog.h"
#include "engine/input/input_components.h"
#include "engine/input/input_mapper.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/scene_object.h"
#include "engine/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/camera_target_texture_initializer.h"
#include "foundation/ui/caret_position_adjuster.h"
#include "foundation/ui/general_pointer_handler.h"
#include "foundation/ui/one_shot_button_group.h"
#include "foundation/ui/position_stalker.h"
#include "foundation/ui/scroll_addons.h"
#include "foundation/ui/ui_layer.h"
#include "foundation/ui/window_addons.h"

namespace Util {
namespace {

using namespace Zuq::Engine;

// A sixteenth of a second is a power of two, so frames add up without rounding: four make exactly
// 0.25 s, which the checks on both sides of a time limit need.
constexpr TimeSpan kSixteenth = TimeSpan::FromSeconds(0.0625);

// Declares the two parameters that the group tests read back, a bool and a trigger, with a single
// state so that nothing else happens in the animator.
std::shared_ptr<const AnimatorController> ButtonAnimations() {
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {{"IsTransitionEnabled", AnimatorParameterType::Bool},
                   {"Reset", AnimatorParameterType::Trigger}};
  c->layers = {{"Base Layer", {{"Normal", 1, true}}, 0}};
  return c;
}

// ---------------------------------------------------------------- one-shot groups

struct OneShotTest : ::testing::Test {
  World world;
  SceneObject& groupObject = world.CreateObject("Choices");
  OneShotButtonGroup* group = nullptr;
  std::vector<Button*> buttons;
  std::vector<Animator*> animators;
  std::vector<OneShotButtonSupporter*> supporters;
  int elapsed = 0;

  // The batch lasts until the end of Build, so the group wakes with its listener and its three
  // children already in place. Without it the group would look for a listener before one was added
  // and log its error in the first test too.
  void Build(bool withListener) {
    World::WakeBatch batch(world);
    group = &groupObject.AddComponent<OneShotButtonGroup>();
    group->remainingTimeInSeconds = 0.25f;
    if (withListener) group->onRemainingTimeElapsed.Add([this] { ++elapsed; });
    for (const char* name : {"Yes", "No", "Later"}) {
      SceneObject& o = world.CreateObject(name, &groupObject.transform());
      buttons.push_back(&o.AddComponent<Button>());
      animators.push_back(&o.AddComponent<Animator>());
      animators.back()->SetController(ButtonAnimations());
      supporters.push_back(&o.AddComponent<OneShotButtonSupporter>());
    }
  }
  // True only when both halves of the lock hold, so EXPECT_FALSE(Locked(i)) passes as soon as
  // either the button or the animator flag is free again.
  bool Locked(std::size_t i) const {
    return !buttons[i]->interactable && !animators[i]->GetBool("IsTransitionEnabled");
  }
};

TEST_F(OneShotTest, AClickLocksTheGroupAndTheEventFollowsOnceAfterTheRemainingTime) {
  Build(true);
  world.Step(kSixteenth);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(buttons[i]->interactable);
    EXPECT_TRUE(animators[i]->GetBool("IsTransitionEnabled"));
    // Cleared here so that the trigger found on the third animator at the end can only have been
    // set after this point.
    animators[i]->ResetTrigger("Reset");
  }

  buttons[1]->Press();
  // No step lies between the press and this check: the lock has to reach the whole group inside
  // the click itself, or a second button could still be pressed in the same frame.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Locked(i)) << i;
  buttons[0]->Press();              // locked: a second click does nothing
  world.StepFrames(4, kSixteenth);  // 0.25 s: not yet more than the remaining time
  EXPECT_EQ(elapsed, 0);
  world.Step(kSixteenth);  // 0.3125 s
  // Had the press on the first button started a routine of its own, it would have ended in this
  // same frame and the count would be 2.
  EXPECT_EQ(elapsed, 1);
  // Ten more frames are 0.625 s, more than two further periods of 0.25 s, so a repeating timer
  // would show up.
  world.StepFrames(10, kSixteenth);
  EXPECT_EQ(elapsed, 1);
  EXPECT_TRUE(Locked(0) && Locked(2));  // it stays used up

  // Switching one supporter off and on frees that button alone and raises its Reset trigger; the
  // first button stays locked, so the group as a whole is still used up.
  supporters[2]->SetEnabled(false);
  supporters[2]->SetEnabled(true);
  EXPECT_FALSE(Locked(2));
  EXPECT_TRUE(animators[2]->GetTrigger("Reset"));
  EXPECT_TRUE(Locked(0));
  EXPECT_EQ(world.Log().Count(LogLevel::Error), 0u);
}

TEST_F(OneShotTest, AGroupWithoutAListenerSaysSoAndStillWorks) {
  // The missing listener is reported by the time Build returns, before any frame has run.
  Build(false);
  EXPECT_TRUE(world.Log().Contains(
      LogLevel::Error,
      "OneShotButtonGroup(Choices).onRemainingTimeElapsed にリスナーが設定されていません"));
  buttons[2]->sceneObject().SetActive(false);  // inactive supporters are part of the group too
  world.Step(kSixteenth);
  EXPECT_EQ(group->OneShotButtonSupporters().size(), 3u);
  buttons[0]->Press();
  EXPECT_TRUE(Locked(0) && Locked(1));
  // Only the button is checked on the inactive object; the state of its animator flag is left open
  // here.
  EXPECT_FALSE(buttons[2]->interactable);
  // Six frames are 0.375 s, past the 0.25 s limit, so the routine has reached the point where it
  // would call its listeners.
  world.StepFrames(6, kSixteenth);  // the routine ends without anyone to tell
  // Still the one error from waking: neither the click nor the end of the routine adds another.
  EXPECT_EQ(world.Log().Count(LogLevel::Error), 1u);
}

// ---------------------------------------------------------------- scrolling

// A 100 x 100 view at (0, 0) over a content 300 wide and 1,100 high, scrolled to its bottom.
struct ScrollTest : ::testing::Test {
  // The members below are initialized in this order and each uses earlier ones, so moving a line
  // up can bind a reference to something not yet built.
  World world;
  SceneObject& view = world.CreateObject("Scroll View");
  RectTransform& viewRect = view.AddComponent<RectTransform>();
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  SceneObject& contentObject = world.CreateObject("Content", &view.transform());
  RectTransform& content = contentObject.AddComponent<RectTransform>();

  ScrollTest() {
    viewRect.pivot = viewRect.anchorMin = viewRect.anchorMax = {0, 0};
    viewRect.sizeDelta = {100, 100};
    // With anchors and pivots in the lower left corner, positions count from the bottom left. The
    // hidden part is 300 - 100 = 200 wide and 1100 - 100 = 1000 high, and a normalized position is
    // a share of that: 100 units up are 0.1.
    content.anchorMin = content.anchorMax = content.pivot = {0, 0};
    content.sizeDelta = {300, 1100};
    scroll.content = &content;
  }
  // Makes a button with a scroll add-on and runs one frame. The default span of 0 scrolls inside
  // the click; a positive one spreads the move over the following frames.
  ScrollButtonAddon& ScrollButton(float value, float span = 0) {
    SceneObject& o = world.CreateObject("Down");
    o.AddComponent<Button>();
    auto& addon = o.AddComponent<ScrollButtonAddon>();
    addon.scrollRect = &scroll;
    addon.value = value;
    addon.spanInSeconds = span;
    world.Step(kSixteenth);  // the click listener comes before the first frame
    return addon;
  }
  // A 100 x 50 item whose bottom sits `bottom` units above the content's bottom.
  RectTransform& Item(float bottom) {
    SceneObject& o = world.CreateObject("Item", &contentObject.transform());
    auto& r = o.AddComponent<RectTransform>();
    // Anchored to the content's lower left corner, so anchoredPosition.y is directly the height of
    // the item's bottom edge above the content's bottom.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {0, bottom};
    r.sizeDelta = {100, 50};
    return r;
  }
};

TEST_F(ScrollTest, AScrollButtonMovesByItsValueInContentUnits) {
  auto& addon = ScrollButton(100);
  addon.GetComponent<Button>()->Press();
  // 100 of the 1000 hidden units are 0.1, reached without a step because the span is 0.
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.1f);
  addon.direction = ScrollButtonAddon::Direction::Horizontal;
  // A negative value scrolls back, so the position starts at the far end to leave room: 1 - 50 /
  // 200 = 0.75.
  addon.value = -50;
  scroll.SetHorizontalNormalizedPosition(1);
  addon.OnClick();
  EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0.75f);  // 50 of the 200 hidden
  // A value without an enumerator must throw instead of falling back to one of the two axes.
  addon.direction = ScrollButtonAddon::Direction{7};
  EXPECT_THROW(addon.OnClick(), std::out_of_range);
}

TEST_F(ScrollTest, ASmoothScrollStepsWithTheFrameTime) {
  auto& addon = ScrollButton(100, 0.5f);
  std::vector<float> moves;
  float last = scroll.VerticalNormalizedPosition();
  addon.OnClick();
  // A span of 0.5 s at 0.0625 s a frame is 8 moves of 100 / 8 = 12.5 units. The loop runs 12
  // frames to show that the scroll stops after them.
  for (int i = 0; i < 12; ++i) {
    world.Step(kSixteenth);
    float now = scroll.VerticalNormalizedPosition();
    // Frames without movement are left out, so the result doesn't depend on which frame the first
    // move falls in.
    if (now != last) moves.push_back((now - last) * 1000);  // in content units
    last = now;
  }
  ASSERT_EQ(moves.size(), 8u);
  // The moves are differences of float positions scaled up by 1000, so they are compared with a
  // tolerance.
  for (float m : moves) EXPECT_NEAR(m, 12.5f, 1e-3f);
  EXPECT_NEAR(last, 0.1f, 1e-5f);
}

TEST_F(ScrollTest, AContentThatFitsNeverScrolls) {
  // The content is 0.05 units larger than the view and still counts as fitting. Taken as a share
  // of so small a hidden part, a move of 100 would be a factor of 2000.
  content.sizeDelta = {100.05f, 100.05f};
  auto& down = ScrollButton(100);
  auto& smooth = ScrollButton(100, 0.25f);
  Vec2 before = content.anchoredPosition;
  down.OnClick();
  down.ScrollHorizontally(10);
  smooth.OnClick();
  // Six frames outlast the 0.25 s span of the smooth button, so a late move would be seen as well.
  world.StepFrames(6, kSixteenth);
  EXPECT_EQ(content.anchoredPosition, before);

  // Nor does selecting an item in cursor mode (below).
}

TEST_F(ScrollTest, ScrollRectAddonReportsWholeUnitsWhenTheyChange) {
  auto& addon = view.AddComponent<ScrollRectAddon>();
  std::vector<Vec2> reports;
  addon.onDirectValueChanged.Add([&](Vec2 v) { reports.push_back(v); });
  // Units are shares of the hidden size: 0.5 of 200 is 100 and 0.25 of 1000 is 250.
  scroll.SetNormalizedPosition({0.5f, 0.25f});
  scroll.SetNormalizedPosition({0.5005f, 0.2502f});  // 100.1 and 250.2: the same whole units
  // Setting the flag reports nothing by itself; the next change does, with the vertical part
  // counted from the other end: (1 - 0.25) * 1000 = 750.
  addon.invertVertical = true;
  scroll.SetNormalizedPosition({0.5f, 0.25f});
  // Both parts come out negative before the limit: -0.1 * 200 = -20, and 1.1 inverted is -0.1 *
  // 1000 = -100. Each is reported as 0.
  scroll.SetNormalizedPosition({-0.1f, 1.1f});  // pulled past both ends: never below 0
  EXPECT_EQ(reports, (std::vector<Vec2>{{100, 250}, {100, 750}, {0, 0}}));
}

// The world's input with the built-in map, the control input manager, an event system and a
// window's control mode, so that a UI key turns cursor mode on.
struct CursorInput {
  // Initialized in this order: the scripted source is installed before the object gets the
  // components that use input.
  World& world;
  ScriptedInputSource& script;
  SceneObject& object;
  ControlInputManager& manager;
  EventSystem& events;

  // The comma expression for the manager adds the UiInputModule first, on the same object, and
  // then yields the ControlInputManager that the reference binds to.
  explicit CursorInput(World& w)
      : world(w),
        script(Install(w)),
        object(w.CreateObject("Input")),
        manager((object.AddComponent<UiInputModule>(), object.AddComponent<ControlInputManager>())),
        events(object.AddComponent<EventSystem>()) {
    SceneObject& mode = w.CreateObject("Window Mode");
    // Inactive while the applier is added, so the mode takes effect at one known point, when the
    // object is switched on; the step then lets the manager take it up.
    mode.SetActive(false);
    mode.AddComponent<UiControlModeApplier>();
    mode.SetActive(true);
    w.Step();
  }
  // Static, so that a fixture can have scripted input without the manager and the event system.
  // The input system owns the source; the reference returned is valid as long as that system keeps
  // it.
  static ScriptedInputSource& Install(World& w) {
    auto& input = InputSystem::Install(w, std::make_unique<ScriptedInputSource>());
    input.Mapper().Configure(DefaultInputMap());
    return dynamic_cast<ScriptedInputSource&>(input.Source());
  }
  void EnterCursorMode() {
    script.Press(Key::UpArrow);
    world.Step();
    // A failed ASSERT leaves only this helper, not the calling test, which would go on in pointer
    // mode and fail at its later checks.
    ASSERT_TRUE(manager.IsUiCursorEnabled());
  }
};

TEST_F(ScrollTest, ASelectedItemIsScrolledIntoViewInCursorModeOnly) {
  CursorInput input(world);
  RectTransform& high = Item(500);  // 500 to 550
  RectTransform& low = Item(200);
  auto& adjuster = high.sceneObject().AddComponent<ScrollAdjuster>();
  auto& lowAdjuster = low.sceneObject().AddComponent<ScrollAdjuster>();

  input.events.SetSelected(&high.sceneObject());
  world.Step();
  EXPECT_EQ(scroll.VerticalNormalizedPosition(), 0);  // pointer mode: untouched

  input.EnterCursorMode();
  // The item is still selected from the pointer-mode part. Clearing the selection for a frame
  // makes the next SetSelected a real change.
  input.events.SetSelected(nullptr);
  world.Step();
  input.events.SetSelected(&high.sceneObject());  // seen in the late step
  world.Step();
  // The item spans 500 to 550 and lies above the view, so the view moves up just far enough: its
  // bottom goes to 550 - 100 = 450, and 450 / 1000 = 0.45.
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.45f);  // its top at the view's top
  lowAdjuster.OnSelect();
  // The view now spans 450 to 550 and the low item lies beneath it, so its bottom edge decides:
  // 200 / 1000 = 0.2. Calling OnSelect directly needs no step.
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.2f);  // its bottom at the view's bottom
  // This item spans 230 to 280, inside the view's 200 to 300, so nothing has to move.
  RectTransform& shown = Item(230);
  shown.sceneObject().AddComponent<ScrollAdjuster>().OnSelect();
  EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.2f);  // already in view

  // Only 0.05 units are hidden now, so the content counts as fitting and a selection must leave it
  // where it is, even in cursor mode.
  content.sizeDelta = {300, 100.05f};
  scroll.SetVerticalNormalizedPosition(0);
  Vec2 before = content.anchoredPosition;
  adjuster.OnSelect();
  EXPECT_EQ(content.anchoredPosition, before);
}

// ---------------------------------------------------------------- tracking a 3D object

// A 1,000 x 500 screen, the main camera at the origin looking along +z with a 90° field of
// view, and a screen-sized overlay canvas.
struct StalkerTest : ::testing::Test {
  World world;
  SceneObject& cameraObject = world.CreateObject("Main Camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  SceneObject& canvasObject = world.CreateObject("Canvas");
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
  SceneObject& target = world.CreateObject("Zone");

  StalkerTest() {
    Screen::Of(world).SetResolution(1000, 500, FullScreenMode::Windowed);
    cameraObject.SetTag(Camera::kMainCameraTag);
    camera.fieldOfView = 90;
    auto& r = canvasObject.AddComponent<RectTransform>();
    // With the pivot in the lower left corner, canvas positions relative to the pivot are the same
    // numbers as screen positions.
    r.pivot = {0, 0};
    r.sizeDelta = {1000, 500};
    // At depth 10 a 90° view is 10 units high to each side of the centre, and 20 wide on this 2:1
    // screen. So x is 500 + 10 / 20 * 500 = 750 and y is 250 + 5 / 10 * 250 = 375.
    target.transform().SetPosition({10, 5, 10});  // at (750, 375) on screen
  }
  // A stalker template in the catalogue: a 20 x 20 element with a "Label" child.
  template <class S>
  S& Template() {
    // Registers the template, loads it and returns the component on it. The load is asynchronous,
    // so a step runs before its result is read.
    auto& catalog = AssetCatalog::Of(world);
    catalog.AddPrefab("Stalker", [](SceneObject& root) {
      root.AddComponent<RectTransform>().sizeDelta = {20, 20};
      SceneObject& label = root.world().CreateObject("Label", &root.transform());
      // The label is what gets shown and hidden. The root carries the stalker and stays active, so
      // it can go on watching the target while the label is hidden.
      root.AddComponent<S>().uiObject = &label;
    });
    PrefabLoad load = catalog.LoadPrefabAsync("Stalker");
    world.Step();
    return *load.Result()->GetComponent<S>();
  }
  // Gives the centre of the element's world rectangle, which is also the pivot's place only while
  // the pivot is in the middle.
  static Vec2 Pivot(const PositionStalker& s) {
    return s.GetComponent<RectTransform>()->WorldRect().Center();
  }
};

TEST_F(StalkerTest, TheOverlayFormShowsItsObjectAtTheTargetWhileTheTargetIsInFront) {
  auto& stalker = PositionStalker::Instantiate(Template<PositionStalkerScreenSpaceOverlay>(),
                                               canvas, &target.transform());
  EXPECT_EQ(stalker.transform().Parent(), &canvasObject.transform());
  EXPECT_TRUE(stalker.Enabled());
  world.Step();
  ASSERT_TRUE(stalker.UiObject()->ActiveSelf());
  EXPECT_EQ(Pivot(stalker), (Vec2{750, 375}));
  EXPECT_EQ(stalker.transform().Position(), (Vec3{750, 375, 0}));

  // Behind the camera a point can still project to a place on the screen, so the stalker has to go
  // by the depth and not by the screen position alone.
  target.transform().SetPosition({0, 0, -10});  // behind the camera
  world.Step();
  // Only the label is switched off. The stalker keeps running, which is why it can show the label
  // again once the target is back in front.
  EXPECT_FALSE(stalker.UiObject()->ActiveSelf());
  target.transform().SetPosition({0, 0, 10});
  world.Step();
  EXPECT_TRUE(stalker.UiObject()->ActiveSelf());
  EXPECT_EQ(Pivot(stalker), (Vec2{500, 250}));

  stalker.SetTargetTransform(nullptr);  // no target: the stalker rests
  EXPECT_FALSE(stalker.Enabled());
}

TEST_F(StalkerTest, TheCameraFormPlacesThroughItsOwnCanvasCamera) {
  // The canvas is drawn by a UI camera into a texture half its size: its pixels count double.
  SceneObject& uiCameraObject = world.CreateObject("UI Camera");
  Camera& uiCamera = uiCameraObject.AddComponent<Camera>();
  // The target is measured on the 1000 x 500 screen, but this camera has only 500 x 250 pixels for
  // the same canvas. One pixel is therefore two canvas units, and (500, 250) becomes (1000, 500).
  uiCamera.SetTargetTexture(std::make_shared<RenderTexture>(500, 250));
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = &uiCamera;
  target.transform().SetPosition({0, 0, 10});  // the screen's centre: (500, 250)

  auto& stalker = PositionStalker::Instantiate(Template<PositionStalkerScreenSpaceCamera>(), canvas,
                                               &target.transform());
  world.Step();
  EXPECT_TRUE(stalker.UiObject()->ActiveSelf());
  EXPECT_EQ(Pivot(stalker), (Vec2{1000, 500}));
  // World and local position agree because the canvas has its pivot in the lower left corner and
  // sits at the origin.
  EXPECT_EQ(stalker.transform().localPosition, (Vec3{1000, 500, 0}));  // from the canvas pivot
  target.transform().SetPosition({0, 0, -1});
  world.Step();
  EXPECT_FALSE(stalker.UiObject()->ActiveSelf());
}

TEST_F(StalkerTest, AStalkerWithoutATargetRestsAndTheDynamicCanvasIsTheNewest) {
  EXPECT_EQ(DynamicCanvas::CurrentCanvas(), nullptr);
  canvasObject.AddComponent<DynamicCanvas>();
  EXPECT_EQ(DynamicCanvas::CurrentCanvas(), &canvas);
  SceneObject& other = world.CreateObject("Other Canvas");
  auto& otherCanvas = other.AddComponent<Canvas>();
  auto& dynamic = other.AddComponent<DynamicCanvas>();
  // The canvas added last becomes the current one, though the first is still there.
  EXPECT_EQ(DynamicCanvas::CurrentCanvas(), &otherCanvas);
  // Losing the current canvas leaves none: the pointer doesn't go back to the older one, so
  // callers have to expect null even while another dynamic canvas lives.
  world.DestroyImmediate(dynamic);
  EXPECT_EQ(DynamicCanvas::CurrentCanvas(), nullptr);

  SceneObject& o = world.CreateObject("Idle", &canvasObject.transform());
  auto& stalker = o.AddComponent<PositionStalkerScreenSpaceOverlay>();
  EXPECT_FALSE(stalker.Enabled());
  EXPECT_EQ(stalker.TargetTransform(), nullptr);
  stalker.SetTargetTransform(&target.transform());
  // The fixture's `target` reference dangles after this line and must not be used again in this
  // test.
  world.DestroyImmediate(target);  // a target that goes: nothing to follow, nothing placed
  EXPECT_EQ(stalker.TargetTransform(), nullptr);
  // Nothing is asserted after this step; the test is that a frame with a destroyed target runs
  // through.
  world.Step();
}

TEST(PositionSliderTest, MovesByTheChangeOfTheReportedOffset) {
  World world;
  SceneObject& o = world.CreateObject("Panel");
  auto& rect = o.AddComponent<RectTransform>();
  auto& slider = o.AddComponent<PositionSlider>();
  slider.OffsetYChangeHandler(300);
  // The handler takes an absolute offset and moves by its change: 300 first, then 120 - 300 =
  // -180, which ends at 120. Adding the raw values would give 420.
  slider.OffsetYChangeHandler(120);
  EXPECT_EQ(o.transform().Position().y, 120);
  EXPECT_EQ(rect.anchoredPosition.y, 120);
  // Reporting 0 takes back everything moved so far, so the panel is at its starting place again.
  slider.OffsetYChangeHandler(0);
  EXPECT_EQ(rect.anchoredPosition.y, 0);
}

// ---------------------------------------------------------------- caret, pointers, textures

TEST(CaretPositionAdjusterTest, PlacesTheCaretOnceTheFieldHasMadeIt) {
  World world;
  SceneObject& o = world.CreateObject("Name Field");
  auto& field = o.AddComponent<InputField>();
  auto& adjuster = o.AddComponent<CaretPositionAdjuster>();
  adjuster.anchoredPosition = {4, -2};
  EXPECT_EQ(adjuster.ExecutionOrder(), 100);
  // The adjuster must bear frames in which the caret child doesn't exist, since the field makes it
  // only on activation.
  world.StepFrames(2);  // no caret yet: nothing to do
  field.Activate();
  // The caret is found by name, which starts with the name of the field's own object; renaming the
  // object here means changing this string as well.
  Transform* caret = o.transform().Find("Name Field Input Caret");
  ASSERT_NE(caret, nullptr);
  auto* caretRect = caret->sceneObject().GetComponent<RectTransform>();
  // Activation alone leaves the caret at its own place; the offset comes with the next frame.
  EXPECT_EQ(caretRect->anchoredPosition, (Vec2{0, 0}));
  world.Step();
  EXPECT_EQ(caretRect->anchoredPosition, (Vec2{4, -2}));
  caretRect->anchoredPosition = {0, 0};  // the field moving it back is undone each late frame
  world.Step();
  EXPECT_EQ(caretRect->anchoredPosition, (Vec2{4, -2}));
}

struct PointerTest : ::testing::Test {
  World world;
  // Installed before the handler is added, so that the handler finds scripted input from its first
  // frame.
  ScriptedInputSource& script = CursorInput::Install(world);
  SceneObject& object = world.CreateObject("Pointers");
  GeneralPointerHandler& handler = object.AddComponent<GeneralPointerHandler>();
  std::vector<std::string> events;

  PointerTest() {
    handler.OnPointerDown.Add([this](GeneralPointerHandler::Pointer& p) {
      events.push_back("down " + Id(p));
      // This listener sits on the single pointer, while the one on the handler hears of every
      // pointer. Logging both under different words shows which is called first.
      p.OnPointerUp.Add(
          [this](GeneralPointerHandler::Pointer& q) { events.push_back("own up " + Id(q)); });
    });
    handler.OnPointerUp.Add(
        [this](GeneralPointerHandler::Pointer& p) { events.push_back("up " + Id(p)); });
  }
  // The id is on the derived PointerUpdateable, not on the Pointer that the events pass. The cast
  // is to a reference, so a pointer of another type throws instead of giving a wrong id.
  static std::string Id(const GeneralPointerHandler::Pointer& p) {
    return std::to_string(
        dynamic_cast<const GeneralPointerHandler::PointerUpdateable&>(p).PointerId);
  }
};

TEST_F(PointerTest, AHeldMouseIsOnePointerFromDownToUp) {
  EXPECT_EQ(GeneralPointerHandler::Instance(), &handler);
  // The whole script is laid down before the first step; frame 1 is the first one stepped below.
  script.AtFrame(1).Move({10, 10}).Hold(InputButton::Mouse(0));
  script.AtFrame(2).Move({20, 15});
  script.AtFrame(3).Move({30, 20});
  script.AtFrame(4).Release(InputButton::Mouse(0));
  std::vector<Vec2> positions;
  std::shared_ptr<GeneralPointerHandler::PointerUpdateable> mouse;
  for (int frame = 1; frame <= 3; ++frame) {
    world.Step();
    ASSERT_EQ(handler.Pointers().size(), 1u);
    // The shared pointer keeps the object alive after the handler has dropped it, so that IsActive
    // can still be read once the button is up.
    mouse = handler.Pointers()[0];
    positions.push_back(mouse->LastPosition);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"down -1"}));
  EXPECT_EQ(positions, (std::vector<Vec2>{{10, 10}, {20, 15}, {30, 20}}));
  world.Step();
  // On release the pointer's own listeners run before the handler's.
  EXPECT_EQ(events, (std::vector<std::string>{"down -1", "own up -1", "up -1"}));
  EXPECT_FALSE(mouse->IsActive);
  EXPECT_TRUE(handler.Pointers().empty());
}

TEST_F(PointerTest, TouchesAreTrackedByFingerId) {
  script.AtFrame(1).Touch(3, {100, 100}).Touch(7, {200, 200});
  // One finger moves in the frame in which the other lifts, so the remaining pointer must be
  // matched by its finger id and not by its place in the list.
  script.AtFrame(2).Touch(7, {210, 190}).Lift(3);
  script.AtFrame(3).Lift(7);
  world.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"down 3", "down 7"}));
  // Both fingers are down in this frame, while 5 was never used: an unknown id gives an empty
  // optional.
  ASSERT_TRUE(GeneralPointerHandler::GetTouchByFingerId(7).has_value());
  EXPECT_FALSE(GeneralPointerHandler::GetTouchByFingerId(5).has_value());
  world.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"down 3", "down 7", "own up 3", "up 3"}));
  ASSERT_EQ(handler.Pointers().size(), 1u);
  EXPECT_EQ(handler.Pointers()[0]->LastPosition, (Vec2{210, 190}));
  world.Step();
  EXPECT_EQ(events.back(), "up 7");
}

TEST_F(PointerTest, OneHandlerForTheWholeRun) {
  // Held as a Ref, which tests false once the object is destroyed; a plain reference couldn't be
  // asked.
  Ref<SceneObject> second = &world.CreateObject("More Pointers");
  second->AddComponent<GeneralPointerHandler>();
  world.Step();
  // The second handler takes its whole object with it, not just its own component, so a handler
  // shouldn't share an object with anything that has to stay.
  EXPECT_FALSE(second);
  EXPECT_EQ(GeneralPointerHandler::Instance(), &handler);
  // The first handler's object is in the world's kept scene.
  EXPECT_EQ(&object.scene(), &world.Scenes().KeptScene());
}

TEST(CameraTargetTextureInitializerTest, TheCameraRendersIntoTheTextureWhileItLives) {
  World world;
  SceneObject& cameraObject = world.CreateObject("Preview Camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  // Switched off first, so that finding the camera enabled later shows that the initializer did
  // it.
  camera.SetEnabled(false);
  auto texture = std::make_shared<RenderTexture>(256, 256);
  SceneObject& o = world.CreateObject("Preview");
  // Kept inactive until the camera and the texture are set, because the initializer uses both when
  // it wakes.
  o.SetActive(false);
  auto& initializer = o.AddComponent<CameraTargetTextureInitializer>();
  initializer.camera = &camera;
  initializer.renderTexture = texture;
  o.SetActive(true);
  EXPECT_EQ(camera.TargetTexture(), texture);
  EXPECT_TRUE(camera.Enabled());
  world.DestroyImmediate(o);
  // Destroying the initializer takes the texture off the camera again.
  EXPECT_EQ(camera.TargetTexture(), nullptr);
}

// ---------------------------------------------------------------- windows

// A window whose own Submit and Cancel only note the call (it stays open).
class NotingWindow : public UiLayer {
 public:
  explicit NotingWindow(std::vector<std::string>& log) : calls(log) {}
  std::vector<std::string>& calls;
  void Submit() override { calls.push_back("submit"); }
  void Cancel() override { calls.push_back("cancel"); }
};

struct WindowTest : ::testing::Test {
  World world;
  CursorInput input{world};
  SceneObject& root = world.CreateObject("Dialog");
  NotingWindow* window = nullptr;
  std::vector<std::string> calls;

  // A window over the screen with its control mode; `content` adds its widgets before it wakes.
  template <class F>
  void Open(F content) {
    // The add-ons look for their window and read their settings when they wake. Keeping the root
    // inactive until `content` has run lets a test set fields such as enablesUiCancelButton first.
    root.SetActive(false);
    auto& rect = root.AddComponent<RectTransform>();
    rect.pivot = {0, 0};
    rect.sizeDelta = {1000, 1000};
    root.AddComponent<Canvas>();
    root.AddComponent<UiControlModeApplier>();
    window = &root.AddComponent<NotingWindow>(calls);
    content();
    root.SetActive(true);
    world.StepFrames(2);  // focused, and its mode's proxy current
  }
  template <class W>
  W& Widget(const char* name) {
    // Made as a child of the window's object, which is how the add-ons find the window among their
    // parents.
    SceneObject& o = world.CreateObject(name, &root.transform());
    return o.AddComponent<W>();
  }
};

TEST_F(WindowTest, SubmitAndCancelButtonsCallTheWindow) {
  Button* ok = nullptr;
  Button* back = nullptr;
  Open([&] {
    ok = &Widget<Button>("OK");
    ok->sceneObject().AddComponent<SubmitButtonAddon>();
    back = &Widget<Button>("Back");
    back->sceneObject().AddComponent<CancelButtonAddon>().enablesUiCancelButton = false;
  });
  EXPECT_TRUE(window->IsUiSubmitButtonEnabled());
  EXPECT_FALSE(window->IsUiCancelButtonEnabled());

  input.script.Press(Key::Escape);  // UICancel: the cancel action stays off
  world.StepFrames(2);
  EXPECT_TRUE(calls.empty());
  input.script.Press(Key::Return);  // UISubmit: on
  world.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"submit"}));
  back->Press();  // the click is wired, though the cancel action is off
  ok->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"submit", "cancel", "submit"}));
}

// With no UiLayer above it, an add-on gives up before it adds its click listener, hence the count
// of 0, and it logs nothing at any level.
TEST(WindowButtonAddonTest, WithoutAWindowNothingHappens) {
  World world;
  SceneObject& o = world.CreateObject("Lonely");
  auto& button = o.AddComponent<Button>();
  o.AddComponent<SubmitButtonAddon>();
  o.AddComponent<CancelButtonAddon>();
  button.Press();
  world.Step();
  EXPECT_EQ(button.onClick.ListenerCount(), 0u);
  EXPECT_EQ(world.Log().Entries().size(), 0u);
}

TEST_F(WindowTest, TabsMoveWithNextAndPreviousAndUpdateNavigationOncePerFrame) {
  std::vector<Toggle*> tabs;
  TabSwitcher* switcher = nullptr;
  Open([&] {
    auto& group = root.AddComponent<ToggleGroup>();
    for (const char* name : {"Profile", "Badges", "Favourites"}) {
      Toggle& t = Widget<Toggle>(name);
      t.SetGroup(&group);
      t.sceneObject().SetTag("CursorTarget");
      tabs.push_back(&t);
    }
    // Starts on the last tab, without an event, so that the first NextTab has to wrap.
    tabs[2]->SetIsOnWithoutNotify(true);
    switcher = &root.AddComponent<TabSwitcher>();
    // The list must be complete before the first frame, when the switcher subscribes to each
    // toggle once; one added later would work as a tab but reserve no update.
    for (Toggle* t : tabs) switcher->toggles.emplace_back(t);
  });
  auto on = [&] {
    std::vector<bool> out;
    for (Toggle* t : tabs) out.push_back(t->IsOn());
    return out;
  };

  input.script.Press(Key::E);  // NextTab from the last: the first
  world.Step();
  EXPECT_EQ(on(), (std::vector<bool>{true, false, false}));
  input.script.Press(Key::Q);  // PreviousTab from the first: the last
  world.Step();
  EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));

  // Two toggles change (one on, one off): one update is reserved, run at the end of the frame.
  std::size_t routines = world.Routines().Count();
  switcher->ToPrevious();
  EXPECT_EQ(on(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(world.Routines().Count(), routines + 1);
  // Set to another mode by hand, so that None after the step can only come from the update.
  tabs[0]->navigation.mode = NavigationMode::Automatic;  // the update takes it out of navigation
  world.Step();
  EXPECT_EQ(tabs[0]->navigation.mode, NavigationMode::None);
  EXPECT_EQ(world.Routines().Count(), routines);
  switcher->ToNext();  // a later frame reserves again
  EXPECT_EQ(world.Routines().Count(), routines + 1);

  // Switched off without events, so these changes reserve nothing; with no tab on there is no
  // place to count from, and the switcher leaves all as they are.
  for (Toggle* t : tabs) t->SetIsOnWithoutNotify(false);
  switcher->ToNext();  // none on: nothing
  EXPECT_EQ(on(), (std::vector<bool>{false, false, false}));
}

}  // namespace
}  // namespace Util
