// The control settings window: the key map, the camera's mouse mode, reversals, speed and
// follow, on the control input manager and the orbit camera's stored preference.

#include <string>

#include "engine/world.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/input/control_input_manager.h"
#include "menus/menu/settings_windows.h"
#include "world/cameras/player_camera_controller.h"

namespace Menus {

using Scenes::Camera::PlayerCameraController;
using Util::ControlInputManager;

// The opening's result is dropped, so a caller is not told when it is refused.
void ControlSettingsWindowDirector::ShowControlSettings() {
  OpenMenu<ControlSettingsWindowDirector>(SceneName);
}

// Lists the selectors that are set, in the order of their rows; an unset reference is skipped, so
// callers need no null checks. The hidden mouse camera selector is included.
std::vector<OptionSelector*> ControlSettingsWindowDirector::Selectors() const {
  std::vector<OptionSelector*> out;
  for (const auto* selector :
       {&controlTypeSelector, &mouseCameraControlTypeSelector, &cameraVerticalControlTypeSelector,
        &cameraHorizontalControlTypeSelector, &cameraSpeedSelector, &cameraFollowTypeSelector}) {
    if (OptionSelector* s = selector->Get()) out.push_back(s);
  }
  return out;
}

void ControlSettingsWindowDirector::OnWake() {
  SettingsWindow::OnWake();
  if (OptionSelector* selector = mouseCameraControlTypeSelector.Get()) {
    // Only the object is switched off. The selector keeps its index, which OnFirstFrame sets and
    // Submit reads.
    selector->sceneObject().SetActive(false);
  }
}

// Stored values go into the selectors first and the change listeners are added after, so filling
// in the values does not call ShowSelectedEntry. Without an input manager only the camera follow
// selector gets a stored value.
void ControlSettingsWindowDirector::OnFirstFrame() {
  auto set = [](const Zuq::Engine::Ref<OptionSelector>& selector, std::int32_t index) {
    if (OptionSelector* s = selector.Get()) s->SelectedIndex(index);
  };
  if (const ControlInputManager* manager = ControlInputManager::Current()) {
    set(controlTypeSelector, static_cast<std::int32_t>(manager->KeyMap()));
    // Hidden, yet written back on submit: it starts from the stored mode so that a submit
    // keeps it.
    set(mouseCameraControlTypeSelector, manager->IsButtonDownRequiredToControlCamera() ? 0 : 1);
    set(cameraVerticalControlTypeSelector, manager->IsVerticalCameraControlReversed() ? 1 : 0);
    set(cameraHorizontalControlTypeSelector, manager->IsHorizontalCameraControlReversed() ? 1 : 0);
    // Picks the first speed not below the stored one, which relies on ascending entries; the 0.01
    // absorbs rounding. With speeds of, say, 0.5, 1 and 1.5, a stored 1 gives index 1 and a stored
    // 1.2 gives index 2, which a submit then stores as 1.5. A value above the last entry leaves
    // the selector as it was.
    for (std::size_t i = 0; i < cameraSpeedBiases.size(); ++i) {
      if (cameraSpeedBiases[i] + 0.01f >= manager->CameraSpeedBias()) {
        set(cameraSpeedSelector, static_cast<std::int32_t>(i));
        break;
      }
    }
  }
  set(cameraFollowTypeSelector, PlayerCameraController::IsCameraDirectionFixed(world()) ? 0 : 1);
  ListenToSelectors();
  for (OptionSelector* selector : Selectors()) {
    selector->onChange.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                           [this](OptionSelector& changed) { ShowSelectedEntry(changed); });
  }
}

void ControlSettingsWindowDirector::OnSelectorFocused(OptionSelector& selector) {
  ShowSelectedEntry(selector);
}

// Runs on focus and on each change. Without a selected item both texts are cleared; an item
// without a description clears only the description.
void ControlSettingsWindowDirector::ShowSelectedEntry(OptionSelector& selector) {
  const SettingOptionItem* item = selector.SelectedItem();
  ShowLocalizedText(selectedOptionName.Get(), item ? std::optional(item->Name) : std::nullopt);
  ShowLocalizedText(description.Get(), item ? item->Description : std::nullopt);
}

// The base clears the description; the option's name is this window's own line and has to go with
// it.
void ControlSettingsWindowDirector::ClearDescription() {
  SettingsWindow::ClearDescription();
  ShowLocalizedText(selectedOptionName.Get(), std::nullopt);
}

void ControlSettingsWindowDirector::Submit() {
  if (ControlInputManager* manager = ControlInputManager::Current()) {
    // Without an index inside the two key maps nothing is cast to the enum, and the stored key map
    // stays.
    if (auto index = IndexWithin(controlTypeSelector.Get(), 2)) {
      manager->SetKeyMap(static_cast<ControlInputManager::KeyMapType>(*index));
    }
    if (const OptionSelector* selector = mouseCameraControlTypeSelector.Get()) {
      // Here entry 0 means that the button is required, while for the two reversals below entry 0
      // means off. OnFirstFrame uses the same mapping, and the two must change together.
      manager->SetIsButtonDownRequiredToControlCamera(selector->SelectedIndex() == 0);
    }
    if (const OptionSelector* selector = cameraVerticalControlTypeSelector.Get()) {
      manager->SetIsVerticalCameraControlReversed(selector->SelectedIndex() != 0);
    }
    if (const OptionSelector* selector = cameraHorizontalControlTypeSelector.Get()) {
      manager->SetIsHorizontalCameraControlReversed(selector->SelectedIndex() != 0);
    }
    // The bound keeps the lookup in cameraSpeedBiases inside the array.
    if (auto index = IndexWithin(cameraSpeedSelector.Get(), cameraSpeedBiases.size())) {
      manager->SetCameraSpeedBias(cameraSpeedBiases[*index]);
    }
    // Saved once, after all the setters.
    manager->SaveSettings();
  }
  // Outside the manager's block: the follow preference belongs to the camera controller and is
  // saved even without an input manager.
  if (const OptionSelector* selector = cameraFollowTypeSelector.Get()) {
    PlayerCameraController::SetIsCameraDirectionFixed(world(), selector->SelectedIndex() == 0);
    PlayerCameraController::SaveSettings(world());
  }
  // Laid out again only after the new settings are in place; a world without this hook skips it.
  if (auto* touchUi = Util::FindHook<ITouchUiLauncherLayout>(world())) {
    touchUi->LayoutEmotionAndStampButtons();
  }
  SettingsWindow::Submit();
}

}  // namespace Menus
