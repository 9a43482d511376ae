#pragma once

// One-purpose windows around the menus, each opened under the "Menus" category's lock: the exit
// confirmation, the licence notation, the pre-prompt shown before the operating system asks for
// permission to track, and the time-machine menu with its launcher; and the manager that hides
// the place-select button while moving is forbidden. Main thread only.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "foundation/core/move_menu_disabler.h"
#include "menus/kit/menu_window.h"

namespace Menus {

class ExitDialogDirector : public MenuWindow {
 public:
  static constexpr const char* SceneName = "ExitDialog";
  static void ShowExitDialog();
  // Quits the application.
  void Submit() override;
};

class LicenseNotationWindowDirector : public MenuWindow {
 public:
  static constexpr const char* SceneName = "LicenseNotation";
  static void ShowLicenseNotation();
};

class AttAdvanceDialogDirector : public MenuWindow {
 public:
  static constexpr const char* SceneName = "AttAdvanceDialog";
  // Opens the pre-prompt and ends in the frame after it has gone (by a submit, or any other
  // close), or at once when it cannot open.
  static Zuq::Engine::Routine ShowAttAdvanceDialogDirectorRoutine();
  // Does not close: opens the tracking-details page in the external browser.
  void Cancel() override;
};

class TimeMachineMenuDirector : public MenuWindow {
 public:
  static constexpr const char* UiName = "TimeMachineMenu";
  static void ShowPlaceSelect();
};

class TimeMachineMenuLauncher : public Zuq::Engine::Component {
 public:
  static void ShowTimeMachineMenu();
};

// Hides the place-select button while MoveMenuDisabler is on, from its first frame.
class PlaceSelectButtonManager : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> placeSelectButton;

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  Util::MoveMenuDisabler::Token token_ = 0;
  bool subscribed_ = false;
};

}  // namespace Menus
