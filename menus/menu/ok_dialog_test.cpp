// The OK dialog and the error forms: the message for a response, every way the dialog goes, a
// refused opening, a dialog inside a fade, and the start-up layer's hook.

#include "menus/menu/ok_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/rect_transform.h"
#include "menus/menu/menu_texts.h"
#include "menus/testing/menus_world.h"
#include "protocol/api/follow.h"
#include "protocol/responses.h"
#include "startup/fade/fade.h"

namespace Menus {
namespace {

using Zuq::Engine::Key;
using Zuq::Engine::LogLevel;
using Zuq::Engine::Routine;
using Zuq::Engine::RuntimePlatform;
using Zuqg::Protocol::Client::GenericResponse;

// The three numbers make up the error code, padded to four and five digits: (0, 6, 103) reads
// 0-0006-00103. Status 0 is a success.
ResponsePointer Generic(int package, int command, int status) {
  return std::make_shared<GenericResponse>(package, static_cast<std::int16_t>(command),
                                           static_cast<std::int16_t>(status), 0);
}

// 0-0006-00103 stands both in the entries and in the platform list, to show which of them wins;
// 0-0002-00104 stands in the platform list alone.
constexpr const char* kList = R"json({
  "defaultMessage": {"table": "Errors", "entry": "Default"},
  "entries": [{"errorCode": "0-0006-00103", "message": {"table": "Errors", "entry": "NoResults"}}],
  "targetSpecificEntries": [
    {"errorCode": "0-0006-00103", "message": {
      "standaloneWindows64": {"table": "Errors", "entry": "Site"},
      "android": {"table": "Errors", "entry": "Store"}}},
    {"errorCode": "0-0002-00104", "message": {
      "standaloneWindows64": {"table": "Errors", "entry": "Site"},
      "android": {"table": "Errors", "entry": "Store"}}}
  ]
})json";

// The texts of "Errors" differ in wording and end in their argument, so one shown string proves
// both the entry chosen and the code passed to it.
struct Fixture : Testing::MenusWorld {
  Fixture() {
    ErrorMessageList::Load(world, nlohmann::json::parse(kList));
    AddTable("en", "Errors",
             {{"NoResults", "No results ({0})"},
              {"Site", "Update from the site ({0})"},
              {"Store", "Update from the store ({0})"},
              {"Default", "Error ({0})"}});
    AddTable("en", "SystemMessages",
             {{"ClientErrorCommon", "Client error"}, {"Maintenance", "Back at {0}"}});
  }

  // None when no layer has the focus or when the focused one is another kind of window.
  OkDialogDirector* Dialog() { return dynamic_cast<OkDialogDirector*>(layers.UiLayerFocused()); }
  // The focused dialog's message once it has opened and its text resolved.
  std::string ShownMessage() {
    world.StepFrames(3);
    OkDialogDirector* dialog = Dialog();
    return dialog ? driver.Text(dialog->sceneObject(), "Message") : "(no dialog)";
  }
  std::size_t Dialogs() { return Count<OkDialogDirector>(); }
  std::size_t Warnings(const std::string& fragment) {
    std::size_t n = 0;
    for (const auto& entry : world.Log().Entries()) {
      // The condition adds 1 for a warning that contains the fragment and 0 for any other entry.
      n += entry.level == LogLevel::Warning && entry.text.find(fragment) != std::string::npos;
    }
    return n;
  }
};

TEST(ErrorDialog, ShowsTheTextListedForTheErrorCode) {
  auto follow = std::make_shared<Zuqg::Protocol::Api::FollowUserResponse>();
  // This status makes the response a failure with the code 2-D102-01003, which kList does not
  // mention, so it must fall to the default message.
  follow->ResultStatus(1003);
  struct Case {
    const char* name;
    ResponsePointer response;
    RuntimePlatform platform;
    const char* expected;
  };
  const Case cases[] = {
      {"entries win", Generic(0, 6, 103), RuntimePlatform::StandaloneWindows64,
       "No results (0-0006-00103)"},
      {"our platform", Generic(0, 2, 104), RuntimePlatform::StandaloneWindows64,
       "Update from the site (0-0002-00104)"},
      {"another platform", Generic(0, 2, 104), RuntimePlatform::Android,
       "Update from the store (0-0002-00104)"},
      {"no response", nullptr, RuntimePlatform::StandaloneWindows64, "Error (0-0000-00000)"},
      {"an API response", follow, RuntimePlatform::StandaloneWindows64, "Error (2-D102-01003)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Set before the dialog opens, because the message is chosen once, when the window wakes.
    f.App().platform = c.platform;
    ErrorDialog::Show(c.response);
    EXPECT_EQ(f.ShownMessage(), c.expected);
  }
  Fixture ours;
  EXPECT_EQ(ours.App().platform, RuntimePlatform::StandaloneWindows64)
      << "our builds report the desktop slot";
}

TEST(ErrorDialog, ShowsSystemMessagesWithTheirArguments) {
  {
    // Each fixture has its own scope, so that one world is gone before the next is made: Show
    // takes no world and has to find the current one.
    Fixture f;
    ErrorDialog::Show("Maintenance", {}, {"10:00"});
    EXPECT_EQ(f.ShownMessage(), "Back at 10:00");
  }
  {
    Fixture f;
    ErrorDialog::Show();
    EXPECT_EQ(f.ShownMessage(), "Client error");
  }
}

TEST(ErrorDialog, ShowIfFailedOpensNothingForASuccess) {
  Fixture f;
  EXPECT_FALSE(ErrorDialog::ShowIfFailed(Generic(0, 2, 0)));
  auto [failed, routine] = ErrorDialog::ShowIfFailedRoutine(Generic(0, 2, 0));
  EXPECT_FALSE(failed);
  EXPECT_FALSE(routine.has_value());
  // An opening takes some frames to appear, so a count taken at once would be 0 even if a dialog
  // were on its way.
  f.world.StepFrames(3);
  EXPECT_EQ(f.Dialogs(), 0u);

  auto follow = std::make_shared<Zuqg::Protocol::Api::FollowUserResponse>();
  follow->ResultStatus(1003);
  EXPECT_TRUE(ErrorDialog::ShowIfFailed(follow));
  EXPECT_EQ(f.ShownMessage(), "Error (2-D102-01003)");
}

TEST(OkDialog, IsAForegroundDialogWhoseOkButtonSubmits) {
  Fixture f;
  ErrorDialog::Show(Generic(0, 6, 103));
  f.world.StepFrames(3);
  OkDialogDirector* dialog = f.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->sceneObject().Name(), "OkDialog");
  ASSERT_NE(dialog->GetCanvas(), nullptr);
  EXPECT_EQ(dialog->GetCanvas()->sortingOrder, Util::SortingOrders::Foreground);
  // Taken before the click, because the future can still be asked after the dialog has gone, and
  // the dialog pointer cannot.
  Util::Future<CloseReason> closed = dialog->Closed();
  f.driver.Click(dialog->sceneObject(), "OkButton");
  f.world.Step();
  ASSERT_TRUE(closed.IsComplete());
  EXPECT_EQ(closed.Result(), CloseReason::Submitted);
}

// Every way the dialog goes runs OnOk once and ends a waiting routine in the next frame.
TEST(OkDialog, EveryClosePathRunsOnOkOnceAndEndsTheWaitingRoutine) {
  struct Case {
    const char* name;
    void (*close)(Fixture&, OkDialogDirector&);
  };
  // The first three paths come from the player's input, the next two from code that closes
  // windows. The last destroys the object without asking it to close, and OnOk still runs because
  // it hangs on the destruction and not on the button.
  const Case cases[] = {
      {"OK click",
       [](Fixture& f, OkDialogDirector& d) { f.driver.Click(d.sceneObject(), "OkButton"); }},
      {"UISubmit", [](Fixture& f, OkDialogDirector&) { f.input.Press(Key::Return); }},
      {"UICancel", [](Fixture& f, OkDialogDirector&) { f.input.Press(Key::Escape); }},
      {"CloseAll", [](Fixture& f, OkDialogDirector&) { f.layers.CloseAll(); }},
      {"CloseCategory", [](Fixture&, OkDialogDirector& d) { d.CloseCategory(); }},
      {"destroy", [](Fixture& f, OkDialogDirector& d) { f.world.Destroy(d.sceneObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    int oks = 0;
    ErrorDialog::Show(Generic(0, 6, 103), [&oks] { ++oks; });
    f.world.StepFrames(3);
    ASSERT_NE(f.Dialog(), nullptr);
    c.close(f, *f.Dialog());
    f.world.StepFrames(3);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(f.Dialogs(), 0u);

    // The second half takes the same path with a waiting routine in place of a callback. That it
    // opens in the same world also shows that the first dialog gave its lock back.
    bool ended = false;
    f.world.Routines().Start(
        Testing::Awaiting(ErrorDialog::ShowRoutine(Generic(0, 6, 103)), ended));
    f.world.StepFrames(3);
    ASSERT_NE(f.Dialog(), nullptr);
    c.close(f, *f.Dialog());
    // Stops in the very frame in which the dialog is gone, so the two checks below pin the
    // routine's end to the next frame, neither earlier nor later.
    ASSERT_TRUE(f.world.StepUntil([&] { return f.Dialogs() == 0; }, 3));
    EXPECT_FALSE(ended);
    f.world.Step();
    EXPECT_TRUE(ended) << "the frame after the dialog went";
  }
}

TEST(OkDialog, ARefusedOpeningEndsTheRoutineAtOnceWithOneWarningAndNoOnOk) {
  Fixture f;
  ErrorDialog::Show(Generic(0, 6, 103));  // loading: holds the category's lock
  int oks = 0;
  // A different code from the open dialog's, so that a warning about a refusal cannot be mistaken
  // for one about the first dialog.
  ErrorDialog::Show(Generic(0, 2, 104), [&oks] { ++oks; });
  bool ended = false;
  f.world.Routines().Start(Testing::Awaiting(ErrorDialog::ShowRoutine(Generic(0, 2, 104)), ended));
  // No frame is stepped after the start: a refused opening leaves the routine nothing to wait for,
  // so it runs to its end inside Start.
  EXPECT_TRUE(ended) << "in the frame of the refusal";
  // Two openings with this code were refused, yet one warning is expected: the waiting form writes
  // it, the plain Show does not.
  EXPECT_EQ(f.Warnings("0-0002-00104"), 1u);
  bool entryEnded = false;
  f.world.Routines().Start(
      Testing::Awaiting(ErrorDialog::ShowRoutine("Maintenance", {}), entryEnded));
  EXPECT_TRUE(entryEnded);
  // A message without a response has no error code, so the warning names its table and entry.
  EXPECT_EQ(f.Warnings("SystemMessages/Maintenance"), 1u);

  f.world.StepFrames(3);
  EXPECT_EQ(f.Dialogs(), 1u);
  // Closing the dialog that did open must not run the callback of the refused one; the count below
  // stays 0.
  f.driver.Click(f.Dialog()->sceneObject(), "OkButton");
  f.world.StepFrames(2);
  EXPECT_EQ(oks, 0);
}

TEST(OkDialog, StoppingTheWaitingRoutineLeavesTheDialogWorking) {
  Fixture f;
  bool ended = false;
  auto run = f.world.Routines().Start(
      Testing::Awaiting(ErrorDialog::ShowRoutine(Generic(0, 6, 103)), ended));
  f.world.StepFrames(3);
  ASSERT_NE(f.Dialog(), nullptr);
  // Ends only the waiting side. The dialog does not belong to the routine, so it stays open and
  // its button still works.
  f.world.Routines().Stop(run);
  f.world.Step();
  ASSERT_EQ(f.Dialogs(), 1u);
  f.driver.Click(f.Dialog()->sceneObject(), "OkButton");
  f.world.StepFrames(2);
  EXPECT_EQ(f.Dialogs(), 0u);
  // The stopped routine never reached the point where it sets the flag, although the dialog has
  // closed since.
  EXPECT_FALSE(ended);
}

// Takes the flag by reference, so the caller's variable must outlive the routine.
Routine DialogBehindAFade(bool& ended) {
  co_await ErrorDialog::ShowRoutine(Generic(0, 6, 103), true);
  ended = true;
}

TEST(OkDialog, IsShownAboveTheFadeInsideAFadeRoutine) {
  Fixture f;
  bool ended = false;
  Fading::Fade::StartFade(DialogBehindAFade(ended), 0, 0);
  ASSERT_TRUE(f.world.StepUntil([&] { return f.Dialog() != nullptr; }, 30));
  f.world.StepFrames(2);
  OkDialogDirector* dialog = f.Dialog();
  // One above the fade's 100, so the dialog is drawn over the covered screen.
  EXPECT_EQ(dialog->GetCanvas()->sortingOrder, 101);
  EXPECT_EQ(Fading::Fade::Current()->canvas->sortingOrder, 100);
  EXPECT_TRUE(f.driver.IsShown(dialog->sceneObject(), "OkButton"));
  // The screen stays fully covered for as long as the dialog is open, because the fade is waiting
  // for the routine that awaits it.
  EXPECT_EQ(Fading::Fade::Current()->Level(), 1.0f);
  f.driver.Click(dialog->sceneObject(), "OkButton");
  ASSERT_TRUE(f.world.StepUntil([&] { return ended; }, 5));
  // The fade goes on after its routine has ended, so its own end is awaited before the level is
  // read.
  ASSERT_TRUE(f.world.StepUntil([&] { return !Fading::Fade::IsRunning(); }, 30));
  f.world.Step();
  EXPECT_EQ(Fading::Fade::Current()->Level(), 0.0f) << "the screen clears";
}

// Finishes without a wait, so the fade below has no dialog of its own and can only affect the one
// already open.
Routine Nothing() {
  co_return;
}

TEST(OkDialog, AFadeClosesAnAwaitedDialogAndEndsItsRoutine) {
  Fixture f;
  bool ended = false;
  // Started on the world and not inside the fade, so the fade closes the dialog from outside while
  // this routine waits for it.
  f.world.Routines().Start(Testing::Awaiting(ErrorDialog::ShowRoutine(Generic(0, 6, 103)), ended));
  f.world.StepFrames(3);
  ASSERT_EQ(f.Dialogs(), 1u);
  Fading::Fade::StartFade(Nothing());
  ASSERT_TRUE(f.world.StepUntil([&] { return f.Dialogs() == 0; }, 5));
  EXPECT_FALSE(ended);
  f.world.Step();
  EXPECT_TRUE(ended);
}

TEST(ErrorDialogHook, ShowsTheDialogForTheStartUpLayer) {
  Fixture f;
  InstallErrorDialogHook(f.world);
  // Looked up through the interface, the way a layer that does not know this dialog reaches it.
  IErrorDialogHook* hook = IErrorDialogHook::Find(f.world);
  ASSERT_NE(hook, nullptr);
  bool ended = false;
  f.world.Routines().Start(Testing::Awaiting(hook->ShowRoutine(Generic(0, 2, 104), true), ended));
  EXPECT_EQ(f.ShownMessage(), "Update from the site (0-0002-00104)");
  EXPECT_EQ(f.Dialog()->sceneObject().Name(), "OkDialog");
  f.driver.Click(f.Dialog()->sceneObject(), "OkButton");
  ASSERT_TRUE(f.world.StepUntil([&] { return f.Dialogs() == 0; }, 3));
  EXPECT_FALSE(ended);
  f.world.Step();
  EXPECT_TRUE(ended);
}

TEST(MenuTexts, BuiltInTablesAndListGiveTheCommonTextsInBothLanguages) {
  // The plain world and not Fixture, whose own list and tables would stand beside the built-in
  // ones under test.
  Testing::MenusWorld f;
  AddMenuStringTables(f.Texts());
  LoadBuiltInErrorMessageList(f.world);
  for (const char* locale : {"en", "ja"}) {
    SCOPED_TRACE(locale);
    f.Texts().SelectLocale(locale);
    for (const char* entry : {"ClientErrorCommon", "DisconnectionNotation"}) {
      EXPECT_TRUE(f.Texts().FindEntry("SystemMessages", entry).has_value()) << entry;
    }
    // The built-in list has no entry for this code, so the default text answers. The argument is X
    // and not the code, which shows that the text in brackets comes from Make: "An error occurred.
    // (X)" in English.
    std::string text = ErrorMessageList::Singleton()
                           ->GetMessage("0-0002-00104")
                           .Make({"X"})
                           .GetLocalizedString(f.world);
    EXPECT_NE(text.find("(X)"), std::string::npos) << text;
  }
}

TEST(ErrorMessageList, AMalformedListIsRefusedAndNothingIsLoaded) {
  Testing::MenusWorld f;
  // In turn: no default message, a default message without its entry, and a listed message without
  // its error code.
  for (const char* text : {R"({"entries": []})", R"({"defaultMessage": {"table": "Errors"}})",
                           R"({"defaultMessage": {"table": "E", "entry": "D"},
                               "entries": [{"message": {"table": "E", "entry": "D"}}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ErrorMessageList::Load(f.world, nlohmann::json::parse(text)),
                 nlohmann::json::exception);
  }
  // A refused list must leave no half-filled asset behind, which a later lookup of the world's
  // list could find.
  EXPECT_TRUE(f.world.FindSettingsAssets<ErrorMessageList>().empty());
}

}  // namespace
}  // namespace Menus
