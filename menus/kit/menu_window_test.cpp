// Opening windows by name through the kit, and how a window's going is reported.

#include "menus/kit/menu_window.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "foundation/input/control_input_manager.h"
#include "menus/testing/menus_world.h"

namespace Menus {
namespace {

using Zuq::Engine::Key;
using Zuq::Engine::Ref;
using Zuq::Engine::Routine;

// A plain menus window that notes the argument it saw while waking.
class ProbeWindow : public MenuWindow {
 public:
  // Stays empty when the window was opened without a string argument.
  std::string seenArgument;

 protected:
  // Reading the argument here checks that it is already in place while the window wakes.
  void OnWake() override {
    MenuWindow::OnWake();
    if (const auto* text = ArgumentAs<std::string>()) seenArgument = *text;
  }
};

// Puts one prefab in the catalog under "Window/Probe"; the tests open it as "Probe", without the
// prefix.
struct Fixture : Testing::MenusWorld {
  Fixture() {
    catalog.AddPrefab("Window/Probe", [](Zuq::Engine::SceneObject& root) {
      root.AddComponent<Zuq::Engine::RectTransform>();
      root.AddComponent<Zuq::Engine::Canvas>();
      root.AddComponent<Util::ControlInputManager::UiControlModeApplier>();
      auto& window = root.AddComponent<ProbeWindow>();
      // Both actions are enabled so that the Return and Escape cases below reach the window, which
      // has no buttons of its own.
      window.isUiSubmitButtonEnabled = true;
      window.isUiCancelButtonEnabled = true;
    });
  }
};

TEST(OpenMenu, GivesTheOpenedWindowWithItsArgumentAndRefusesASecondLockedOpen) {
  Fixture f;
  // Both openings are asked for before the world steps, so the first is still in progress when the
  // second arrives.
  auto first = OpenMenu<ProbeWindow>("Probe", std::string("from the menu key"));
  auto second = OpenMenu<ProbeWindow>("Probe");
  ASSERT_TRUE(second.IsComplete()) << "refused in the same frame";
  EXPECT_FALSE(second.Result());
  ASSERT_TRUE(f.world.StepUntil([&] { return first.IsComplete(); }, 10));
  ProbeWindow* window = first.Result().Get();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->sceneObject().IsTemplate());
  EXPECT_EQ(window->seenArgument, "from the menu key");
  // One window, not two: the refused opening left nothing behind.
  EXPECT_EQ(f.Count<ProbeWindow>(), 1u);
  EXPECT_EQ(f.layers.UiLayerFocused(), window);

  // A name without a prefab ends in an empty result instead of leaving the future pending.
  auto missing = OpenMenu<ProbeWindow>("Nowhere");
  ASSERT_TRUE(f.world.StepUntil([&] { return missing.IsComplete(); }, 10));
  EXPECT_FALSE(missing.Result());
}

// Each way a window goes, and what Closed() then reads.
TEST(MenuWindow, ClosedCompletesOnceWithHowTheWindowWent) {
  struct Case {
    const char* name;
    // A plain function pointer, so the cases capture nothing and get the fixture and window of
    // their own run as parameters.
    void (*close)(Fixture&, ProbeWindow&);
    CloseReason expected;
  };
  const Case cases[] = {
      {"submit action", [](Fixture& f, ProbeWindow&) { f.input.Press(Key::Return); },
       CloseReason::Submitted},
      {"cancel action", [](Fixture& f, ProbeWindow&) { f.input.Press(Key::Escape); },
       CloseReason::Cancelled},
      {"close", [](Fixture&, ProbeWindow& w) { w.Close(); }, CloseReason::Closed},
      {"close all", [](Fixture& f, ProbeWindow&) { f.layers.CloseAll(); }, CloseReason::Closed},
      {"destroy", [](Fixture& f, ProbeWindow& w) { f.world.Destroy(w.sceneObject()); },
       CloseReason::Closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per case, so no window or key press carries over to the next.
    Fixture f;
    ProbeWindow* window = f.OpenAndSettle<ProbeWindow>("Probe");
    ASSERT_NE(window, nullptr);
    // Taken while the window still exists, but read after it is gone: the future must outlive its
    // window.
    Util::Future<CloseReason> closed = window->Closed();
    EXPECT_FALSE(closed.IsComplete());
    c.close(f, *window);
    f.world.StepFrames(2);
    EXPECT_EQ(f.Count<ProbeWindow>(), 0u);
    ASSERT_TRUE(closed.IsComplete());
    EXPECT_EQ(closed.Result(), c.expected);
  }
}

// The routine keeps references, so both variables must live until it has ended.
Routine WaitFor(CloseReason& reason, bool& ended) {
  co_await OpenAndWait<ProbeWindow>("Probe", {}, true, &reason);
  ended = true;
}

TEST(OpenAndWait, EndsWhenTheWindowGoesAndAtOnceWhenItCannotOpen) {
  Fixture f;
  // Starts as a value other than the expected Submitted, so the last check can't pass unless the
  // routine wrote the reason.
  CloseReason reason = CloseReason::Closed;
  bool ended = false;
  auto run = f.world.Routines().Start(WaitFor(reason, ended));
  f.world.StepFrames(3);
  ASSERT_FALSE(ended);
  ProbeWindow* window = dynamic_cast<ProbeWindow*>(f.layers.UiLayerFocused());
  ASSERT_NE(window, nullptr);

  // While another locked opening is in progress the next one is refused.
  CloseReason refused = CloseReason::Closed;
  bool refusedEnded = false;
  auto blocker = OpenMenu<ProbeWindow>("Probe");  // holds the lock this frame
  // Start runs the routine up to its first wait, and a refused opening has none, so the checks
  // below need no step.
  auto second = f.world.Routines().Start(WaitFor(refused, refusedEnded));
  EXPECT_TRUE(refusedEnded) << "refused by the lock: ends at once";
  EXPECT_EQ(refused, CloseReason::NotOpened);

  window->Submit();
  f.world.StepFrames(2);
  EXPECT_TRUE(ended);
  EXPECT_EQ(reason, CloseReason::Submitted);
}

}  // namespace
}  // namespace Menus
