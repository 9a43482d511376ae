// Windows opened from catalogue templates: groups, focus, the opening lock, foreground windows
// and cursor navigation, driven through scripted input and the event system.

#include "foundation/ui/ui_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/testing/ui_driver.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/ui/navigation_value_holder.h"

namespace Util {
namespace {

using Zuq::Engine::AssetCatalog;
using Zuq::Engine::Button;
using Zuq::Engine::Canvas;
using Zuq::Engine::EventSystem;
using Zuq::Engine::InputSystem;
using Zuq::Engine::Key;
using Zuq::Engine::NavigationMode;
using Zuq::Engine::PrefabProfile;
using Zuq::Engine::Ref;
using Zuq::Engine::SceneObject;
using Zuq::Engine::ScriptedInputSource;
using Zuq::Engine::Vec2;
using Zuq::Engine::World;

// A window that notes its submits and cancels and the argument it saw while waking.
class TestWindow : public UiLayer {
 public:
  explicit TestWindow(std::vector<std::string>& log) : log_(log) {}
  std::string seenArgument;

  // Does not call the base Submit, which would close the window. A submitted window therefore
  // stays open and can log again, while Cancel logs and then closes through the base.
  void Submit() override { log_.push_back(sceneObject().Name() + " submit"); }
  void Cancel() override {
    log_.push_back(sceneObject().Name() + " cancel");
    UiLayer::Cancel();
  }

 protected:
  // The base wake runs first, as UiLayer asks of windows with their own wake step. Only a
  // std::string argument is copied: with an empty or differently typed std::any the cast gives
  // null and seenArgument stays empty.
  void OnWake() override {
    UiLayer::OnWake();
    if (const auto* text = ArgumentAs<std::string>()) seenArgument = *text;
  }

 private:
  std::vector<std::string>& log_;
};

// Position and size are measured from the screen's bottom-left corner, since AddWindow sets
// anchors and pivot to zero. An empty groupName makes the window fall back to its template's
// object name as group.
struct WindowLayout {
  std::string groupName{};
  bool foreground = false;
  bool dialog = false;  // a dialog mode on the root, added before the window
  Vec2 at{0, 0};
  Vec2 size{1000, 1000};
  // A larger value keeps an opening in progress over several frames, which the tests that stop an
  // opening rely on.
  int loadFrames = 1;
  std::function<void(SceneObject&)> content{};
};

// The world's input with the built-in map, an event system, the window manager and the control
// input manager on one kept object (the window manager first, so it sees a pointer press before
// a UI key of the same frame puts the control input in cursor mode).
struct Fixture {
  std::vector<std::string> log;  // outlives the windows
  World world;
  // Bound in the constructor's initialiser list, but in declaration order: after the world exists
  // and before the components below are added. The input system is thus installed by the time
  // those components are created. Moving this member down would change that.
  ScriptedInputSource& script;
  SceneObject& object = world.CreateObject("UI");
  Zuq::Engine::UiInputModule& module = object.AddComponent<Zuq::Engine::UiInputModule>();
  EventSystem& events = object.AddComponent<EventSystem>();
  UiLayerManager& layers = object.AddComponent<UiLayerManager>();
  ControlInputManager& input = object.AddComponent<ControlInputManager>();
  AssetCatalog& catalog = AssetCatalog::Of(world);
  Zuq::Engine::Testing::UiDriver ui{world};

  Fixture() : script(Install(world)) {}
  static ScriptedInputSource& Install(World& world) {
    auto& system = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
    system.Mapper().Configure(DefaultInputMap());
    // A cast to a reference, so a source of another type throws std::bad_cast here and does not
    // give null.
    return dynamic_cast<ScriptedInputSource&>(system.Source());
  }

  // Registers a template builder under the key that UiLayer::KeyOf forms. The layout is captured
  // by value because the builder can run after the caller's temporary is gone; `this` is captured
  // for the log.
  void AddWindow(const std::string& name, WindowLayout layout) {
    catalog.AddPrefab(
        "Window/" + name,
        [this, layout](SceneObject& root) {
          auto& rect = root.AddComponent<Zuq::Engine::RectTransform>();
          rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
          rect.anchoredPosition = layout.at;
          rect.sizeDelta = layout.size;
          root.AddComponent<Canvas>();
          root.AddComponent<Zuq::Engine::Image>();
          // The root gets one control mode, a dialog mode or a UI mode. The window reads its
          // submit and cancel actions through the nearest mode at or above it, so without one it
          // would have no proxy.
          if (layout.dialog) {
            root.AddComponent<DialogControlModeApplier>();
          } else {
            root.AddComponent<UiControlModeApplier>();
          }
          auto& window = root.AddComponent<TestWindow>(log);
          window.groupName = layout.groupName;
          window.isForeground = layout.foreground;
          window.isUiSubmitButtonEnabled = true;
          window.isUiCancelButtonEnabled = true;
          if (layout.content) layout.content(root);
        },
        PrefabProfile{layout.loadFrames, {}});
  }

  // Passes an empty group name, so the template's GroupName() decides which group the window
  // joins. The result is the template component or none, not the opened window.
  Future<Ref<TestWindow>> Open(const std::string& name, bool lock = true, std::any arg = {}) {
    return layers.OpenAsFuture<TestWindow>(Constants::UiLayerCategory::Menus, name, std::move(arg),
                                           {}, lock);
  }
  // Opens and waits; the opened window (the focused one).
  TestWindow& Opened(const std::string& name) {
    auto future = Open(name);
    EXPECT_TRUE(world.StepUntil([&] { return future.IsComplete(); }, 10));
    EXPECT_TRUE(future.Result()) << name;
    // The future yields the template, so the opened copy is read from the focus instead. The name
    // check catches the case where an earlier window still has the focus.
    auto* focused = dynamic_cast<TestWindow*>(layers.UiLayerFocused());
    EXPECT_TRUE(focused && focused->sceneObject().Name() == name) << name;
    return *focused;
  }
  std::size_t Count(const std::string& name) {
    std::size_t n = 0;
    // The comparison adds 0 or 1 per window found. Tests compare the total with the number of
    // opened copies; the loaded template is not expected in it.
    for (auto* w : world.FindObjectsOfType<TestWindow>(true)) n += w->sceneObject().Name() == name;
    return n;
  }
  UiLayerCategory& Menus() { return layers.Category(Constants::UiLayerCategory::Menus); }
};

TEST(UiLayers, ASecondLockedOpenInTheSameFrameIsRefusedAtOnce) {
  Fixture f;
  f.AddWindow("Menus", {});
  // The argument is wrapped as std::string on purpose: a bare literal would be stored as const
  // char*, and ArgumentAs<std::string> would not find it.
  auto first = f.Open("Menus", true, std::string("from the menu key"));
  auto second = f.Open("Menus");
  // No frame has passed yet. The refused routine never runs, and the result scope held in its
  // frame completes the future with none.
  ASSERT_TRUE(second.IsComplete());
  EXPECT_FALSE(second.Result());
  EXPECT_FALSE(first.IsComplete());

  ASSERT_TRUE(f.world.StepUntil([&] { return first.IsComplete(); }, 5));
  ASSERT_TRUE(first.Result());
  EXPECT_TRUE(first.Result()->sceneObject().IsTemplate()) << "the result is the template";
  // Extra frames give a wrongly queued second opening time to show up before the windows are
  // counted.
  f.world.StepFrames(3);
  EXPECT_EQ(f.Count("Menus"), 1u);
  auto* window = dynamic_cast<TestWindow*>(f.layers.UiLayerFocused());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->seenArgument, "from the menu key");
  EXPECT_EQ(window->GroupName(), "Menus");

  // The lock is free again once the opening ended; an open without the lock is never refused.
  auto third = f.Open("Menus");
  // This open bypasses the lock that the third one holds. Both windows join the current group,
  // which is already named "Menus", so with the first window there are three.
  auto unlocked = f.Open("Menus", false);
  f.world.StepFrames(3);
  EXPECT_TRUE(third.Result());
  EXPECT_TRUE(unlocked.Result());
  EXPECT_EQ(f.Count("Menus"), 3u);
}

TEST(UiLayers, AMissingTemplateOpensNothingAndFreesTheLock) {
  Fixture f;
  f.AddWindow("Menus", {});
  auto missing = f.Open("Nowhere");
  ASSERT_TRUE(f.world.StepUntil([&] { return missing.IsComplete(); }, 5));
  EXPECT_FALSE(missing.Result());
  // The routine completes with none before it asks for a group, so no empty group is left on the
  // stack.
  EXPECT_EQ(f.Menus().GroupCount(), 0u);
  f.Opened("Menus");
}

TEST(UiLayers, GroupsHideTheGroupBelowAndShowItAgain) {
  Fixture f;
  f.AddWindow("MainMenu", {});
  f.AddWindow("ScreenSettings", {.groupName = "Settings"});
  f.AddWindow("OptionA", {.groupName = "Options"});
  f.AddWindow("OptionB", {.groupName = "Options"});
  TestWindow& menu = f.Opened("MainMenu");
  // Held by Ref because this window is destroyed below, after which the Ref tests false. The menu
  // stays alive until the final CloseAll, so a plain reference will do.
  Ref<TestWindow> settings(&f.Opened("ScreenSettings"));
  EXPECT_FALSE(menu.sceneObject().ActiveSelf());
  EXPECT_EQ(f.Menus().GroupCount(), 2u);

  settings->Close();
  // Close takes effect at the end of the frame. The window then leaves its group, the empty group
  // is popped, and the group below is shown again.
  f.world.Step();
  EXPECT_FALSE(settings);
  EXPECT_TRUE(menu.sceneObject().ActiveSelf());
  EXPECT_EQ(f.layers.UiLayerFocused(), &menu);

  // Two windows of one group are shown together; closing one focuses the other, closing both
  // shows the group below.
  Ref<TestWindow> a(&f.Opened("OptionA"));
  Ref<TestWindow> b(&f.Opened("OptionB"));
  EXPECT_TRUE(a->sceneObject().ActiveSelf());
  EXPECT_FALSE(menu.sceneObject().ActiveSelf());
  // OptionB found the current group already named "Options" and joined it, so the stack is still
  // MainMenu and Options.
  EXPECT_EQ(f.Menus().GroupCount(), 2u);
  b->Close();
  f.world.Step();
  EXPECT_EQ(f.layers.UiLayerFocused(), a.Get());
  EXPECT_FALSE(menu.sceneObject().ActiveSelf());
  a->CloseGroup();
  f.world.Step();
  EXPECT_TRUE(menu.sceneObject().ActiveSelf());
  EXPECT_EQ(f.layers.UiLayerFocused(), &menu);
  EXPECT_EQ(f.Menus().GroupCount(), 1u);

  f.layers.CloseAll();
  f.world.Step();
  EXPECT_EQ(f.Menus().GroupCount(), 0u);
  // Each opened copy gives its catalogue reference back when destroyed, so the count returns to
  // zero once the last copy is gone.
  EXPECT_EQ(f.catalog.RefCount("Window/MainMenu"), 0);
}

TEST(UiLayers, APressOnABackgroundWindowFocusesItAndItsSubmitWaitsAFrame) {
  Fixture f;
  // The two windows lie side by side: Left covers x from 0 to 500 and Right from 500 to 1000, so
  // taps at x 250 and x 750 each hit just one of them.
  f.AddWindow("Left", {.groupName = "Pair", .size = {500, 500}});
  f.AddWindow("Right", {.groupName = "Pair", .at = {500, 0}, .size = {500, 500}});
  TestWindow& left = f.Opened("Left");
  TestWindow& right = f.Opened("Right");
  f.world.StepFrames(2);  // the right window's mode is on top from the end of its first frame

  f.ui.Tap({250, 250});
  EXPECT_EQ(f.layers.UiLayerFocused(), &right) << "the press is the next frame's";
  f.world.Step();
  EXPECT_EQ(f.layers.UiLayerFocused(), &left);
  // Uses up the update that a newly focused window skips. Without this step the empty log below
  // could be due to the skip and would not prove that the covered mode blocks the submit.
  f.world.Step();
  f.script.Press(Key::Return);
  f.world.Step();
  EXPECT_TRUE(f.log.empty()) << "the left window's mode is covered by the right one's";

  // The Return press was a UI key and put the input in cursor mode, so the driver refuses a tap
  // until the mouse moves.
  EXPECT_THROW(f.ui.Tap({750, 250}), Zuq::Engine::Testing::UiRefused) << "pointer input is off";
  f.script.Move({750, 250});  // the mouse moved: back to pointer mode
  f.world.Step();
  f.ui.Tap({750, 250});
  // The tap and the key fall in the same frame: the focus moves to Right, and the skipped update
  // keeps that same key press from submitting it.
  f.script.Press(Key::Return);
  f.world.Step();
  EXPECT_EQ(f.layers.UiLayerFocused(), &right);
  EXPECT_TRUE(f.log.empty()) << "no submit in the frame of the focus";
  f.world.Step();
  f.script.Press(Key::Return);
  f.world.Step();
  // Exactly one entry shows that the later press was delivered and that the skipped one was
  // dropped, not postponed.
  EXPECT_EQ(f.log, (std::vector<std::string>{"Right submit"}));
}

TEST(UiLayers, PoppingAGroupOrClosingAnEmptyCategoryStopsALockedOpen) {
  Fixture f;
  f.AddWindow("MainMenu", {});
  f.AddWindow("ScreenSettings", {.groupName = "Settings"});
  f.AddWindow("Slow", {.groupName = "Slow", .loadFrames = 5});
  TestWindow& menu = f.Opened("MainMenu");
  TestWindow& settings = f.Opened("ScreenSettings");

  // Takes the category's lock and needs five frames to load, so it is still in progress when the
  // settings group is popped two steps later.
  auto slow = f.Open("Slow");
  f.world.Step();
  settings.Close();  // its group empties at the end of this frame and is popped
  f.world.Step();
  ASSERT_TRUE(slow.IsComplete());
  EXPECT_FALSE(slow.Result());
  // Eight frames are more than the five of the load, so an opening that had survived would have
  // produced its window by now.
  f.world.StepFrames(8);
  EXPECT_EQ(f.Count("Slow"), 0u);
  EXPECT_EQ(f.catalog.RefCount("Window/Slow"), 0);
  EXPECT_EQ(f.layers.UiLayerFocused(), &menu);

  menu.CloseCategory();
  f.world.Step();
  auto again = f.Open("Slow");
  f.world.Step();
  // The category has no group left, so CloseAll stops the locked open instead. That happens at
  // once, which is why the future is complete without another step.
  f.layers.CloseAll();
  EXPECT_TRUE(again.IsComplete());
  EXPECT_FALSE(again.Result());
  f.world.StepFrames(8);
  EXPECT_EQ(f.Count("Slow"), 0u);
  EXPECT_EQ(f.catalog.RefCount("Window/Slow"), 0);
}

TEST(UiLayers, DisposingTheFutureStopsTheOpeningAndGivesTheTemplateBack) {
  // While loading, and once loaded but before the opening resumed to make the window.
  for (int loadFrames : {3, 1}) {
    // After one step, a load of 3 frames is still running, while a load of 1 has finished but no
    // copy exists. In the second case the routine's GiveBack releases the template as the routine
    // is destroyed.
    SCOPED_TRACE(loadFrames);
    Fixture f;
    f.AddWindow("Slow", {.loadFrames = loadFrames});
    auto slow = f.Open("Slow");
    f.world.Step();
    EXPECT_EQ(f.Count("Slow"), 0u);
    // Runs the handler that OpenAsFuture added with AddOnDispose, which stops the routine. Its
    // result scope then completes the future with none, and the lock is free again.
    slow.Dispose();
    EXPECT_TRUE(slow.IsComplete());
    EXPECT_FALSE(slow.Result());
    f.world.StepFrames(5);
    EXPECT_EQ(f.Count("Slow"), 0u);
    EXPECT_EQ(f.catalog.RefCount("Window/Slow"), 0);
    EXPECT_FALSE(f.Menus().IsOpening());
  }
}

TEST(UiLayers, ForegroundWindowsDrawOnTopAndHoldTheMasterSwitchByCount) {
  Fixture f;
  f.AddWindow("OkDialog", {.foreground = true, .dialog = true});
  f.AddWindow("DialogA", {.groupName = "Dialogs", .foreground = true});
  f.AddWindow("DialogB", {.groupName = "Dialogs", .foreground = true});
  // With the switch itself off, an enabled master below can only come from holds.
  f.input.SetIsMasterEnabled(false);

  // This window is both foreground and under a dialog mode, two reasons to hold the switch.
  // Closing it must release them all for the switch to read off again.
  TestWindow& ok = f.Opened("OkDialog");
  EXPECT_EQ(ok.GetCanvas()->sortingOrder, SortingOrders::Foreground);
  EXPECT_TRUE(f.input.IsMasterEnabled());
  ok.Close();
  f.world.Step();
  EXPECT_FALSE(f.input.IsMasterEnabled());

  TestWindow& a = f.Opened("DialogA");
  TestWindow& b = f.Opened("DialogB");
  EXPECT_TRUE(f.input.IsMasterEnabled());
  a.Close();
  f.world.Step();
  EXPECT_TRUE(f.input.IsMasterEnabled()) << "one is still open";
  b.Close();
  f.world.Step();
  EXPECT_FALSE(f.input.IsMasterEnabled());
  // A count of zero shows that holds and releases balanced; a leftover hold would keep the switch
  // on after the dialogs are gone.
  EXPECT_EQ(f.input.MasterHolds(), 0);
}

// Four tagged buttons, 100 by 50, by their top-left corners, and one untagged above them all.
WindowLayout GridWindow() {
  return {.content = [](SceneObject& root) {
    struct Cell {
      const char* name;
      Vec2 topLeft;
      bool tagged;
    };
    // B, A and C have top edges at 500.05, 500 and 499.98, at most 0.07 apart. By strict height B
    // would come first; the tests expect C, at x 0, so such small differences count as one row and
    // the leftmost wins. D at 400 is a row below.
    for (const Cell& cell : {Cell{"A", {10, 500}, true}, Cell{"B", {200, 500.05f}, true},
                             Cell{"C", {0, 499.98f}, true}, Cell{"D", {0, 400}, true},
                             Cell{"Untagged", {0, 900}, false}}) {
      SceneObject& o = root.world().CreateObject(cell.name, &root.transform());
      auto& rect = o.AddComponent<Zuq::Engine::RectTransform>();
      rect.anchorMin = rect.anchorMax = {0, 0};
      // A pivot at the top-left corner makes anchoredPosition the position of that corner, so the
      // cells can be listed by it.
      rect.pivot = {0, 1};
      rect.anchoredPosition = cell.topLeft;
      rect.sizeDelta = {100, 50};
      o.AddComponent<Zuq::Engine::Image>();
      o.AddComponent<Button>();
      if (cell.tagged) o.SetTag(std::string(kCursorTargetTag));
    }
    // Gives D its own navigation mode, so in cursor mode it becomes Vertical while the other
    // tagged buttons become Automatic.
    root.transform().Find("D")->sceneObject().AddComponent<NavigationValueHolderVertical>();
  }};
}

// `name` must be that of a child of the window that carries a Button, since both lookups are
// dereferenced directly.
Button& ButtonOf(UiLayer& window, const char* name) {
  return *window.transform().Find(name)->sceneObject().GetComponent<Button>();
}

TEST(UiLayers, CursorModeSelectsTheTopLeftTaggedSelectableAndLeavingClearsIt) {
  Fixture f;
  f.AddWindow("Grid", GridWindow());
  TestWindow& grid = f.Opened("Grid");
  f.world.StepFrames(2);
  f.input.Select(&ButtonOf(grid, "A").sceneObject());
  EXPECT_EQ(f.events.Selected(), nullptr) << "Select does nothing in pointer mode";

  f.script.Press(Key::DownArrow);  // a UI key: cursor mode
  f.world.Step();
  ASSERT_TRUE(f.input.IsUiCursorEnabled());
  EXPECT_EQ(f.events.Selected(), &ButtonOf(grid, "C").sceneObject());
  EXPECT_EQ(ButtonOf(grid, "A").navigation.mode, NavigationMode::Automatic);
  EXPECT_EQ(ButtonOf(grid, "D").navigation.mode, NavigationMode::Vertical);
  // Entering cursor mode changes the highlight trigger of the tagged buttons only; the untagged
  // one keeps "Highlighted".
  EXPECT_EQ(ButtonOf(grid, "A").animationTriggers.highlightedTrigger, "Normal");
  EXPECT_EQ(ButtonOf(grid, "Untagged").animationTriggers.highlightedTrigger, "Highlighted");
  f.input.Select(&ButtonOf(grid, "B").sceneObject());
  EXPECT_EQ(f.events.Selected(), &ButtonOf(grid, "B").sceneObject());

  f.script.Move({1, 1});  // the mouse moved: pointer mode
  f.world.StepFrames(2);
  ASSERT_FALSE(f.input.IsUiCursorEnabled());
  EXPECT_EQ(f.events.Selected(), nullptr);
  for (const char* name : {"A", "B", "C", "D"}) {
    EXPECT_EQ(ButtonOf(grid, name).navigation.mode, NavigationMode::None) << name;
  }
  // Leaving cursor mode clears the event system's selection, but the window still remembers its
  // last target, B. ResetCursorNavigation is the call that forgets it.
  EXPECT_EQ(grid.CursorTarget(), &ButtonOf(grid, "B").sceneObject());
}

TEST(UiLayers, ANonInteractableCursorTargetGivesWayToItsRightElseLowerNeighbour) {
  struct Row {
    std::vector<const char*> locked;
    const char* selected;
  } rows[] = {{{"C"}, "A"}, {{"C", "A", "B"}, "D"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.selected);
    Fixture f;
    f.AddWindow("Grid", GridWindow());
    TestWindow& grid = f.Opened("Grid");
    f.world.StepFrames(2);
    for (const char* name : row.locked) ButtonOf(grid, name).interactable = false;
    // Set on the event system directly, because ControlInputManager's Select does nothing while
    // still in pointer mode.
    f.events.SetSelected(&ButtonOf(grid, "C").sceneObject());
    f.script.Press(Key::DownArrow);
    f.world.Step();
    EXPECT_EQ(f.events.Selected(), &ButtonOf(grid, row.selected).sceneObject());
  }
}

TEST(UiLayers, ANavigationHolderAppliesItsNavigationOnlyInCursorMode) {
  Fixture f;
  f.AddWindow("Grid", GridWindow());
  TestWindow& grid = f.Opened("Grid");
  Button& d = ButtonOf(grid, "D");
  auto* holder = d.sceneObject().GetComponent<NavigationValueHolderVertical>();
  // Turning the holder off and on runs its enable step again, here in pointer mode, where it must
  // leave the button's navigation at None.
  holder->SetEnabled(false);
  holder->SetEnabled(true);
  EXPECT_EQ(d.navigation.mode, NavigationMode::None);
  f.world.StepFrames(2);
  f.script.Press(Key::DownArrow);
  f.world.Step();
  // Overwrites the mode that entering cursor mode had set, so the Vertical expected below can only
  // come from enabling the holder again.
  d.navigation.mode = NavigationMode::Automatic;
  holder->SetEnabled(false);
  holder->SetEnabled(true);
  EXPECT_EQ(d.navigation.mode, NavigationMode::Vertical);
}

}  // namespace
}  // namespace Util
