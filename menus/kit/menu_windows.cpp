// The templates of this layer's windows, built as data: a full-screen root with its canvas, a
// control mode (a dialog's own for dialogs), the window component, and its widgets by name.

#include <functional>
#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/localization/localize_string_event.h"
#include "engine/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "foundation/input/control_input_manager.h"
#include "foundation/ui/window_addons.h"
#include "menus/kit/menu_window.h"
#include "menus/menu/menu_texts.h"
#include "menus/menu/ok_dialog.h"
#include "menus/menu/option_selector.h"
#include "menus/menu/settings_windows.h"
#include "menus/menu/small_dialogs.h"

namespace Menus {

using Zuq::Engine::SceneObject;

namespace {

// Creates a child of `parent` in the parent's own world. The RectTransform added here is a promise
// to the callers: AddRow, AddStepButton and AddOptionSelector dereference
// GetComponent<RectTransform>() without a null check.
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
  // Exactly one of the two addons goes on the button; it is what ties the button to the window, so
  // callers need not connect a click themselves.
  if (submits) {
    object.AddComponent<Util::SubmitButtonAddon>();
  } else {
    object.AddComponent<Util::CancelButtonAddon>();
  }
  return button;
}

// The common root of every window here. The window component T goes on last, when the canvas, the
// image and the control mode are already on the object, and is returned so that the builder can
// fill in its widget references.
template <class T>
T& AddWindowRoot(SceneObject& root, bool dialog) {
  auto& rect = root.AddComponent<Zuq::Engine::RectTransform>();
  // Anchors in opposite corners make the root follow its parent's size instead of having a fixed
  // one.
  rect.anchorMin = rect.pivot = {0, 0};
  rect.anchorMax = {1, 1};
  root.AddComponent<Zuq::Engine::Canvas>();
  root.AddComponent<Zuq::Engine::Image>();
  // A root carries one control mode applier, never both.
  if (dialog) {
    root.AddComponent<Util::ControlInputManager::DialogControlModeApplier>();
  } else {
    root.AddComponent<Util::ControlInputManager::UiControlModeApplier>();
  }
  return root.AddComponent<T>();
}

// The message object holds both the Text and the localizing component, and the window gets a
// reference to each. There is only a submit button, so nothing but the flag set at the end lets
// the cancel action in.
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
  // The returned window is dropped: a confirmation has no widget references to fill, and its two
  // buttons find the window through their addons.
  AddWindowRoot<T>(root, true);
  AddWindowButton(root, "OkButton", true);
  AddWindowButton(root, "CancelButton", false);
}

// A window closed by its cancel button or action.
template <class T>
void BuildClosable(SceneObject& root) {
  // Not a dialog, so the root gets the ordinary UI control mode.
  AddWindowRoot<T>(root, false);
  AddWindowButton(root, "CloseButton", false);
}

// ---------------------------------------------------------------- settings windows

using Zuq::Engine::Ref;

// A widget 600 by 60 whose top-left corner sits `row` rows below the window's top.
SceneObject& AddRow(SceneObject& parent, const char* name, int row) {
  SceneObject& object = AddWidget(parent, name);
  auto& rect = *object.GetComponent<Zuq::Engine::RectTransform>();
  // Anchor and pivot both sit at the top centre, so the row stays centred at any window width and
  // its y position is measured from the window's top to the row's top.
  rect.anchorMin = rect.anchorMax = {0.5f, 1};
  rect.pivot = {0.5f, 1};
  rect.sizeDelta = {600, 60};
  // Rows are 70 apart and 60 high, which leaves a gap of 10. Row 0 starts at -80 and ends at -140;
  // row 1 starts at -150; row 5 starts at -430 and ends at -490.
  rect.anchoredPosition = {0, -80.0f - 70.0f * static_cast<float>(row)};
  return object;
}

// A localized text: a binding that writes its text to the Text on its object.
Zuq::Engine::LocalizeStringEvent& AddLocalizedText(SceneObject& parent, const char* name) {
  SceneObject& object = AddWidget(parent, name);
  // The Text is in place before BindToText links the binding to it.
  object.AddComponent<Zuq::Engine::Text>();
  auto& binding = object.AddComponent<Zuq::Engine::LocalizeStringEvent>();
  BindToText(binding);
  return binding;
}

// The pressed animation the selector plays on its buttons.
std::shared_ptr<const Zuq::Engine::AnimatorController> PressedController() {
  // Built on the first call and then shared by all step buttons. It is handed out as const because
  // a change would show on each of them.
  static const auto controller = [] {
    auto made = std::make_shared<Zuq::Engine::AnimatorController>();
    // The trigger's name is the contract with the selector, which plays the animation by it; the
    // layer itself has the single state "Normal".
    made->parameters.push_back({"Pressed", Zuq::Engine::AnimatorParameterType::Trigger});
    made->layers.push_back({"Base Layer", {{"Normal", 1.0f, true}}, 0});
    return std::shared_ptr<const Zuq::Engine::AnimatorController>(made);
  }();
  return controller;
}

// A 60 by 60 button moved sideways by `x` from its anchor, which keeps its default.
// AddOptionSelector passes 120 and 270, so the two buttons are 150 apart with 90 free between
// them.
Zuq::Engine::Button& AddStepButton(SceneObject& parent, const char* name, float x) {
  SceneObject& object = AddWidget(parent, name);
  auto& rect = *object.GetComponent<Zuq::Engine::RectTransform>();
  rect.sizeDelta = {60, 60};
  rect.anchoredPosition = {x, 0};
  object.AddComponent<Zuq::Engine::Image>();
  object.AddComponent<Zuq::Engine::Animator>().SetController(PressedController());
  return object.AddComponent<Zuq::Engine::Button>();
}

// An option selector on the built-in list `list`: a focus target over its row (a cursor
// target), the caption, the option's name and the two step buttons.
Ref<OptionSelector> AddOptionSelector(SceneObject& window, const char* name, const char* list,
                                      int row) {
  SceneObject& object = AddRow(window, name, row);
  auto& selector = object.AddComponent<OptionSelector>();
  // `list` picks the options while `name` only names the row's object. The builders below pass the
  // same text for both, but nothing here requires it.
  selector.settingOptions = Ref<SettingOptions>(BuiltInSettingOptions(window.world(), list));
  SceneObject& focus = AddWidget(object, "Focus");
  auto& focusRect = *focus.GetComponent<Zuq::Engine::RectTransform>();
  // The anchors span the whole row, so the focus target covers the caption, the option's name and
  // the step buttons.
  focusRect.anchorMin = {0, 0};
  focusRect.anchorMax = {1, 1};
  focus.AddComponent<Zuq::Engine::Image>();
  // The tag goes on the focus object and not on the row, so the cursor aims at the same object
  // that is selectable.
  focus.SetTag(std::string(Util::kCursorTargetTag));
  selector.focusTarget =
      Ref<Zuq::Engine::Selectable>(&focus.AddComponent<Zuq::Engine::Selectable>());
  selector.caption = Ref<Zuq::Engine::LocalizeStringEvent>(&AddLocalizedText(object, "Caption"));
  selector.option = Ref<Zuq::Engine::LocalizeStringEvent>(&AddLocalizedText(object, "Option"));
  selector.previousButton = Ref<Zuq::Engine::Button>(&AddStepButton(object, "PreviousButton", 120));
  selector.nextButton = Ref<Zuq::Engine::Button>(&AddStepButton(object, "NextButton", 270));
  return Ref<OptionSelector>(&selector);
}

// A settings window: its root, the description line and the submit and cancel buttons, which
// the submit and cancel actions stand for as well.
template <class T>
T& AddSettingsWindowRoot(SceneObject& root) {
  // Settings windows use the ordinary UI control mode, not a dialog's. The caller still has to add
  // the selectors and store them in the returned window.
  auto& window = AddWindowRoot<T>(root, false);
  window.isUiSubmitButtonEnabled = true;
  window.isUiCancelButtonEnabled = true;
  window.description =
      Ref<Zuq::Engine::LocalizeStringEvent>(&AddLocalizedText(root, "Description"));
  // The buttons carry the cursor target tag as the selectors' focus objects do, so the cursor can
  // reach them too.
  AddWindowButton(root, "SubmitButton", true)
      .sceneObject()
      .SetTag(std::string(Util::kCursorTargetTag));
  AddWindowButton(root, "CancelButton", false)
      .sceneObject()
      .SetTag(std::string(Util::kCursorTargetTag));
  return window;
}

// Each selector's last argument is its row, counted from 0. Two selectors with the same row would
// lie on top of each other.
void BuildSoundSettings(SceneObject& root) {
  auto& window = AddSettingsWindowRoot<SoundSettingsWindowDirector>(root);
  window.bgmVolumeSelector = AddOptionSelector(root, "BgmVolume", "BgmVolume", 0);
  window.seVolumeSelector = AddOptionSelector(root, "SeVolume", "SeVolume", 1);
  window.videoVolumeSelector = AddOptionSelector(root, "VideoVolume", "VideoVolume", 2);
}

// Four rows, 0 to 3; the last one ends 350 below the window's top.
void BuildScreenSettings(SceneObject& root) {
  auto& window = AddSettingsWindowRoot<ScreenSettingsWindowDirector>(root);
  window.resolutionOptionSelector = AddOptionSelector(root, "Resolution", "Resolution", 0);
  window.qualitySelector = AddOptionSelector(root, "Quality", "Quality", 1);
  window.windowModeSelector = AddOptionSelector(root, "WindowMode", "WindowMode", 2);
  window.frameRateSelector = AddOptionSelector(root, "FrameRate", "FrameRate", 3);
}

// The only settings window with a second text line, the name of the selected option. The mouse
// camera selector in row 1 is built like the others although the window hides it on waking: its
// row stays empty, and its value is still read and written.
void BuildControlSettings(SceneObject& root) {
  auto& window = AddSettingsWindowRoot<ControlSettingsWindowDirector>(root);
  window.selectedOptionName =
      Ref<Zuq::Engine::LocalizeStringEvent>(&AddLocalizedText(root, "SelectedOptionName"));
  window.controlTypeSelector = AddOptionSelector(root, "ControlType", "ControlType", 0);
  window.mouseCameraControlTypeSelector =
      AddOptionSelector(root, "MouseCameraControlType", "MouseCameraControlType", 1);
  window.cameraVerticalControlTypeSelector =
      AddOptionSelector(root, "CameraVerticalControlType", "CameraVerticalControlType", 2);
  window.cameraHorizontalControlTypeSelector =
      AddOptionSelector(root, "CameraHorizontalControlType", "CameraHorizontalControlType", 3);
  window.cameraSpeedSelector = AddOptionSelector(root, "CameraSpeed", "CameraSpeed", 4);
  window.cameraFollowTypeSelector =
      AddOptionSelector(root, "CameraFollowType", "CameraFollowType", 5);
}

// A single row; submit, cancel and the description come from the shared root.
void BuildLocaleSettings(SceneObject& root) {
  auto& window = AddSettingsWindowRoot<LocaleSettingsDirector>(root);
  window.languageOptionSelector = AddOptionSelector(root, "Language", "Language", 0);
}

}  // namespace

// Ties each window's name to the function that builds its template. The names are the window
// classes' own constants, the ones an opening such as ShowControlSettings passes to OpenMenu, so a
// window missing from this table can't be opened by its name.
void RegisterMenuWindows(Zuq::Engine::AssetCatalog& catalog) {
  struct Window {
    const char* name;
    // Holds plain builders and instances of the builder templates alike.
    std::function<void(SceneObject&)> build;
  };
  const Window windows[] = {
      {OkDialogDirector::SceneName, BuildOkDialog},
      {ExitDialogDirector::SceneName, BuildConfirmation<ExitDialogDirector>},
      {AttAdvanceDialogDirector::SceneName, BuildConfirmation<AttAdvanceDialogDirector>},
      {LicenseNotationWindowDirector::SceneName, BuildClosable<LicenseNotationWindowDirector>},
      {TimeMachineMenuDirector::UiName, BuildClosable<TimeMachineMenuDirector>},
      {SoundSettingsWindowDirector::SceneName, BuildSoundSettings},
      {ScreenSettingsWindowDirector::SceneName, BuildScreenSettings},
      {ControlSettingsWindowDirector::SceneName, BuildControlSettings},
      {LocaleSettingsDirector::WindowName, BuildLocaleSettings},
  };
  for (const Window& window : windows) {
    // KeyOf turns the bare window name into the catalog key. The catalog is given the builder
    // itself, not a finished window.
    catalog.AddPrefab(Util::UiLayer::KeyOf(window.name), window.build);
  }
}

}  // namespace Menus
