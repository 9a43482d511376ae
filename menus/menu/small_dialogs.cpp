/*
 * Opens the small menu windows through OpenMenu or, where a caller has to wait for the close,
 * OpenAndWait, and gives two of them their own answer to a button. The place-select manager
 * subscribes to the move-menu switch at its first frame and unsubscribes when destroyed.
 */
#include "menus/menu/small_dialogs.h"

#include "engine/application.h"
#include "engine/world.h"
#include "foundation/settings/host_settings.h"

namespace Menus {

void ExitDialogDirector::ShowExitDialog() {
  OpenMenu<ExitDialogDirector>(SceneName);
}

void ExitDialogDirector::Submit() {
  Zuq::Engine::Application::Of(world()).Quit();
  MenuWindow::Submit();
}

void LicenseNotationWindowDirector::ShowLicenseNotation() {
  OpenMenu<LicenseNotationWindowDirector>(SceneName);
}

Zuq::Engine::Routine AttAdvanceDialogDirector::ShowAttAdvanceDialogDirectorRoutine() {
  return OpenAndWait<AttAdvanceDialogDirector>(SceneName);
}

// Leaves out the base Cancel, so the window stays open and the routine waiting on it goes on
// waiting. Missing settings, a missing URL and an empty one all end in the same warning.
void AttAdvanceDialogDirector::Cancel() {
  const Util::HostSettings* settings = Util::HostSettings::Singleton();
  std::optional<std::string> url = settings ? settings->TrackingDetailsUrl() : std::nullopt;
  if (!url || url->empty()) {
    world().Log().Warning("TrackingDetailsUrl が設定されていません");
    return;
  }
  Zuq::Engine::Application::Of(world()).OpenUrl(*url);
}

void TimeMachineMenuDirector::ShowPlaceSelect() {
  OpenMenu<TimeMachineMenuDirector>(UiName);
}

void TimeMachineMenuLauncher::ShowTimeMachineMenu() {
  TimeMachineMenuDirector::ShowPlaceSelect();
}

void PlaceSelectButtonManager::OnFirstFrame() {
  token_ = Util::MoveMenuDisabler::AddOnChanged(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                                [this](bool disabled) {
                                                  if (placeSelectButton)
                                                    placeSelectButton->SetActive(!disabled);
                                                });
  subscribed_ = true;
}

void PlaceSelectButtonManager::OnDestroyed() {
  // A manager destroyed before its first frame never subscribed, and its token_ is still 0, so the
  // flag decides whether there is anything to remove.
  if (std::exchange(subscribed_, false)) Util::MoveMenuDisabler::RemoveOnChanged(token_);
}

}  // namespace Menus
