// The templates of this layer's windows, built as data: a full-screen root with its canvas, a
// control mode (a dialog's own for dialogs), the window component, and its widgets by name.

#include <functional>

#include "engine/localization/localize_string_event.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/window_addons.h"
#include "menus/kit/menu_window.h"
#include "menus/menu/ok_dialog.h"
#include "menus/menu/small_dialogs.h"

namespace Menus {

using Zuq::Engine::SceneObject;

namespace {

SceneObject& AddWidget(SceneObject& parent, const char* name) {
  SceneObject& object = parent.world().CreateObject(name, &parent.transform());
  object.AddComponent<Zuq::Engine::RectTransform>();
  return object;
}

// A button that submits (or cancels) the window above it, which then also takes the submit
// (cancel) action.
Zuq::Engine::Button& AddWindowButton(SceneObject& parent, const char* name, bool submits) {
  SceneObject& object = AddWidget(parent, name);
  object.AddComponent<Zuq::Engine::Image>();
  auto& button = object.AddComponent<Zuq::Engine::Button>();
  if (submits) {
    object.AddComponent<Util::SubmitButtonAddon>();
  } else {
    object.AddComponent<Util::CancelButtonAddon>();
  }
  return button;
}

template <class T>
T& AddWindowRoot(SceneObject& root, bool dialog) {
  auto& rect = root.AddComponent<Zuq::Engine::RectTransform>();
  rect.anchorMin = rect.pivot = {0, 0};
  rect.anchorMax = {1, 1};
  root.AddComponent<Zuq::Engine::Canvas>();
  root.AddComponent<Zuq::Engine::Image>();
  if (dialog) {
    root.AddComponent<Util::ControlInputManager::DialogControlModeApplier>();
  } else {
    root.AddComponent<Util::ControlInputManager::UiControlModeApplier>();
  }
  return root.AddComponent<T>();
}

void BuildOkDialog(SceneObject& root) {
  auto& window = AddWindowRoot<OkDialogDirector>(root, true);
  SceneObject& message = AddWidget(root, "Message");
  window.messageText =
      Zuq::Engine::Ref<Zuq::Engine::Text>(&message.AddComponent<Zuq::Engine::Text>());
  window.message = Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent>(
      &message.AddComponent<Zuq::Engine::LocalizeStringEvent>());
  window.okButton = Zuq::Engine::Ref<Zuq::Engine::Button>(&AddWindowButton(root, "OkButton", true));
  // The cancel action closes it as well.
  window.isUiCancelButtonEnabled = true;
}

// A confirmation: a submit and a cancel button.
template <class T>
void BuildConfirmation(SceneObject& root) {
  AddWindowRoot<T>(root, true);
  AddWindowButton(root, "OkButton", true);
  AddWindowButton(root, "CancelButton", false);
}

// A window closed by its cancel button or action.
template <class T>
void BuildClosable(SceneObject& root) {
  AddWindowRoot<T>(root, false);
  AddWindowButton(root, "CloseButton", false);
}

}  // namespace

void RegisterMenuWindows(Zuq::Engine::AssetCatalog& catalog) {
  struct Window {
    const char* name;
    std::function<void(SceneObject&)> build;
  };
  const Window windows[] = {
      {OkDialogDirector::SceneName, BuildOkDialog},
      {ExitDialogDirector::SceneName, BuildConfirmation<ExitDialogDirector>},
      {AttAdvanceDialogDirector::SceneName, BuildConfirmation<AttAdvanceDialogDirector>},
      {LicenseNotationWindowDirector::SceneName, BuildClosable<LicenseNotationWindowDirector>},
      {TimeMachineMenuDirector::UiName, BuildClosable<TimeMachineMenuDirector>},
  };
  for (const Window& window : windows) {
    catalog.AddPrefab(Util::UiLayer::KeyOf(window.name), window.build);
  }
}

}  // namespace Menus
