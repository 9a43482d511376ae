// The exit dialog, the tracking pre-prompt, the time-machine menu's openers and the
// place-select button behind the move-menu switch.

#include "menus/menu/small_dialogs.h"

#include <gtest/gtest.h>

#include "foundation/settings/host_settings.h"
#include "menus/testing/menus_world.h"

namespace Menus {
namespace {

using Zuq::Engine::Key;

// The two answers run in separate worlds because a quit request would carry over. The cancel goes
// through the button and the submit through the Return key, so both the pointer and the keyboard
// path are covered.
TEST(ExitDialog, SubmitQuitsAndCancelOnlyCloses) {
  {
    Testing::MenusWorld f;
    ExitDialogDirector::ShowExitDialog();
    f.world.StepFrames(3);
    auto* dialog = dynamic_cast<ExitDialogDirector*>(f.layers.UiLayerFocused());
    ASSERT_NE(dialog, nullptr);
    f.driver.Click(dialog->sceneObject(), "CancelButton");
    f.world.StepFrames(2);
    EXPECT_EQ(f.Count<ExitDialogDirector>(), 0u);
    EXPECT_FALSE(f.App().QuitRequested());
  }
  Testing::MenusWorld f;
  auto* dialog = f.OpenAndSettle<ExitDialogDirector>(ExitDialogDirector::SceneName);
  ASSERT_NE(dialog, nullptr);
  f.input.Press(Key::Return);
  f.world.StepFrames(2);
  EXPECT_EQ(f.Count<ExitDialogDirector>(), 0u);
  EXPECT_TRUE(f.App().QuitRequested());
}

struct TrackingFixture : Testing::MenusWorld {
  static constexpr const char* kDetails = "https://pages.test/tracking";
  TrackingFixture() {
    auto& hosts = world.LoadSettingsAsset<Util::HostSettings>("HostSettings");
    // The address is entered under "en", the locale that the menus world selects.
    hosts.trackingDetailsUrl = {{"en", kDetails}};
  }
  AttAdvanceDialogDirector* Dialog() {
    return dynamic_cast<AttAdvanceDialogDirector*>(layers.UiLayerFocused());
  }
};

// The cancel is given twice, by click and by Escape, and each must open the page once, hence two
// equal addresses. The dialog has to survive both.
TEST(TrackingPrePrompt, CancelOpensTheDetailsPageAndOnlyASubmitEndsTheWait) {
  TrackingFixture f;
  bool ended = false;
  f.world.Routines().Start(
      Testing::Awaiting(AttAdvanceDialogDirector::ShowAttAdvanceDialogDirectorRoutine(), ended));
  f.world.StepFrames(3);
  ASSERT_NE(f.Dialog(), nullptr);
  f.driver.Click(f.Dialog()->sceneObject(), "CancelButton");
  f.input.Press(Key::Escape);
  f.world.StepFrames(3);
  ASSERT_NE(f.Dialog(), nullptr) << "a cancel does not close it";
  EXPECT_FALSE(ended);
  EXPECT_EQ(f.App().OpenedUrls(),
            (std::vector<std::string>{TrackingFixture::kDetails, TrackingFixture::kDetails}));

  f.driver.Click(f.Dialog()->sceneObject(), "OkButton");
  // The step that removes the window does not yet end the routine: it ends in the following frame,
  // so ended is checked as false first and as true after one more step.
  ASSERT_TRUE(f.world.StepUntil([&] { return f.Count<AttAdvanceDialogDirector>() == 0; }, 3));
  EXPECT_FALSE(ended);
  f.world.Step();
  EXPECT_TRUE(ended);
}

TEST(TrackingPrePrompt, AnyOtherCloseOrARefusedOpeningEndsTheWaitToo) {
  TrackingFixture f;
  bool ended = false;
  f.world.Routines().Start(
      Testing::Awaiting(AttAdvanceDialogDirector::ShowAttAdvanceDialogDirectorRoutine(), ended));
  f.world.StepFrames(3);
  // Closes the dialog without a submit; the waiting routine has to notice that the window is gone,
  // whatever closed it, or its caller would hang.
  f.layers.CloseAll();
  ASSERT_TRUE(f.world.StepUntil([&] { return f.Count<AttAdvanceDialogDirector>() == 0; }, 3));
  f.world.Step();
  EXPECT_TRUE(ended);

  OpenMenu<AttAdvanceDialogDirector>(AttAdvanceDialogDirector::SceneName);  // holds the lock
  bool refusedEnded = false;
  f.world.Routines().Start(Testing::Awaiting(
      AttAdvanceDialogDirector::ShowAttAdvanceDialogDirectorRoutine(), refusedEnded));
  // No frame is stepped since Start, so a refused opening has to end the routine within its first
  // run.
  EXPECT_TRUE(refusedEnded);
}

// The launcher only forwards to ShowPlaceSelect, so the second call in the frame meets the lock
// taken by the first and one window results. After the close and one frame the lock is free again,
// and the launcher can open the menu itself.
TEST(TimeMachineMenu, BothOpenersOpenItAndASecondInOneFrameIsRefused) {
  Testing::MenusWorld f;
  TimeMachineMenuDirector::ShowPlaceSelect();
  TimeMachineMenuLauncher::ShowTimeMachineMenu();
  f.world.StepFrames(3);
  EXPECT_EQ(f.Count<TimeMachineMenuDirector>(), 1u);
  auto* menu = dynamic_cast<TimeMachineMenuDirector*>(f.layers.UiLayerFocused());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->sceneObject().Name(), "TimeMachineMenu");
  menu->Close();
  f.world.Step();
  TimeMachineMenuLauncher::ShowTimeMachineMenu();
  f.world.StepFrames(3);
  EXPECT_EQ(f.Count<TimeMachineMenuDirector>(), 1u);
}

// The members are initialised in declaration order, so area must stay above disabler, which is
// added to it. The manager is left to AddManager so that a test can set the switch before the
// manager exists.
struct PlaceSelectFixture : Testing::MenusWorld {
  Zuq::Engine::SceneObject& button = world.CreateObject("PlaceSelectButton");
  Zuq::Engine::SceneObject& area = world.CreateObject("QuizArea");
  Util::MoveMenuDisabler& disabler = area.AddComponent<Util::MoveMenuDisabler>();
  Zuq::Engine::SceneObject& managerObject = world.CreateObject("Hud");

  PlaceSelectButtonManager& AddManager() {
    auto& manager = managerObject.AddComponent<PlaceSelectButtonManager>();
    // Must be set before the next step, since the manager starts acting on the button at its first
    // frame.
    manager.placeSelectButton = Zuq::Engine::Ref<Zuq::Engine::SceneObject>(&button);
    return manager;
  }
};

// The switch is already on when the manager arrives, so its first frame must apply the current
// state and not wait for a change. Later changes act within SetIsSelfEnabled, with no frame in
// between.
TEST(PlaceSelectButton, FollowsTheMoveMenuSwitchFromTheFirstFrameOn) {
  PlaceSelectFixture f;
  ASSERT_TRUE(Util::MoveMenuDisabler::IsEnabled(f.world));
  f.AddManager();
  EXPECT_TRUE(f.button.ActiveSelf()) << "nothing before the manager's first frame";
  f.world.Step();
  EXPECT_FALSE(f.button.ActiveSelf());
  f.disabler.SetIsSelfEnabled(false);
  EXPECT_TRUE(f.button.ActiveSelf()) << "at once";
  f.disabler.SetIsSelfEnabled(true);
  EXPECT_FALSE(f.button.ActiveSelf());
}

// The switch is turned off first so that the button starts visible. Turning it on once the manager
// is destroyed would hide the button if the subscription were still in place, so a visible button
// shows that it was removed.
TEST(PlaceSelectButton, AChangeAfterTheManagerIsGoneTouchesNothing) {
  PlaceSelectFixture f;
  f.disabler.SetIsSelfEnabled(false);
  auto& manager = f.AddManager();
  f.world.Step();
  EXPECT_TRUE(f.button.ActiveSelf());
  f.world.Destroy(manager);
  f.world.Step();
  f.disabler.SetIsSelfEnabled(true);
  EXPECT_TRUE(f.button.ActiveSelf());
}

}  // namespace
}  // namespace Menus
