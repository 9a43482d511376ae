#pragma once

// The four settings windows: sound, screen, controls and language. Each reads the current
// settings into its option selectors at its first frame and applies and stores them only on
// submit, which also closes it; a cancel stores nothing. Each keeps a description line: the
// focused selector's explanation, cleared when the selection moves to anything that is not one
// of its selectors. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/localization/localize_string_event.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "foundation/screen/screen_manager.h"
#include "menus/kit/menu_window.h"
#include "menus/menu/option_selector.h"

namespace Menus {

// The touch controls' layout of the stamp and emote launchers by key map; the touch UI
// implements it. The control window asks for it again after saving a key map.
class ITouchUiLauncherLayout {
 public:
  virtual ~ITouchUiLauncherLayout() = default;
  virtual void LayoutEmotionAndStampButtons() = 0;
};

// What the settings windows share: the description line and the check of a chosen index
// against a window's own value table.
class SettingsWindow : public MenuWindow {
 public:
  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> description;

 protected:
  // The window's selectors, for the description line.
  virtual std::vector<OptionSelector*> Selectors() const = 0;
  // What a selector that gains the focus shows: its list's description.
  virtual void OnSelectorFocused(OptionSelector& selector);
  // Clears the description line (and whatever else the window shows beside it).
  virtual void ClearDescription();

  // Listens to the selectors' focus; a window calls it after setting their indexes.
  void ListenToSelectors();
  void OnFrame() override;

  // The selector's index when it is within a table of `size` values; none, with a warning
  // naming the selector, otherwise (that setting is then left as it is).
  std::optional<std::size_t> IndexWithin(const OptionSelector* selector, std::size_t size) const;

 private:
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> previousSelected_;
};

class SoundSettingsWindowDirector : public SettingsWindow {
 public:
  static constexpr const char* SceneName = "SoundSettings";
  Zuq::Engine::Ref<OptionSelector> bgmVolumeSelector;
  Zuq::Engine::Ref<OptionSelector> seVolumeSelector;
  Zuq::Engine::Ref<OptionSelector> videoVolumeSelector;

  static void ShowSoundSettings();
  // Sets each volume to index / (entries - 1), saves the volumes and closes.
  void Submit() override;

 protected:
  void OnFirstFrame() override;
  std::vector<OptionSelector*> Selectors() const override;
};

struct Resolution {
  int width = 0;
  int height = 0;
};

class ScreenSettingsWindowDirector : public SettingsWindow {
 public:
  static constexpr const char* SceneName = "ScreenSettings";
  // The frame rates offered, as the system names them.
  // NOLINTNEXTLINE(readability-identifier-naming)
  static constexpr std::array<int, 4> frameRates = {15, 20, 30, 60};
  static const std::vector<Resolution>& DefaultResolutions();

  Zuq::Engine::Ref<OptionSelector> resolutionOptionSelector;
  Zuq::Engine::Ref<OptionSelector> qualitySelector;
  Zuq::Engine::Ref<OptionSelector> windowModeSelector;
  Zuq::Engine::Ref<OptionSelector> frameRateSelector;
  std::vector<Resolution> resolutions = DefaultResolutions();
  std::vector<Util::ScreenManager::QualityLevel> qualities{
      Util::ScreenManager::QualityLevel::Low, Util::ScreenManager::QualityLevel::Medium,
      Util::ScreenManager::QualityLevel::High};

  static void ShowScreenSettings();
  // Applies the quality and the frame rate, stores the frame rate and closes. The quality is
  // applied, not stored; the hidden resolution and window-mode selectors are never applied.
  void Submit() override;

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  std::vector<OptionSelector*> Selectors() const override;
};

class ControlSettingsWindowDirector : public SettingsWindow {
 public:
  static constexpr const char* SceneName = "ControlSettings";

  Zuq::Engine::Ref<OptionSelector> controlTypeSelector;
  Zuq::Engine::Ref<OptionSelector> mouseCameraControlTypeSelector;
  Zuq::Engine::Ref<OptionSelector> cameraVerticalControlTypeSelector;
  Zuq::Engine::Ref<OptionSelector> cameraHorizontalControlTypeSelector;
  Zuq::Engine::Ref<OptionSelector> cameraSpeedSelector;
  Zuq::Engine::Ref<OptionSelector> cameraFollowTypeSelector;
  // The focused selector's entry name, beside the description line.
  Zuq::Engine::Ref<Zuq::Engine::LocalizeStringEvent> selectedOptionName;
  std::vector<float> cameraSpeedBiases{0.5f, 1.0f, 2.0f};

  static void ShowControlSettings();
  // Writes the key map, the mouse-camera mode, both reversals, the speed and the camera follow,
  // saves them, asks the touch controls to lay out their launchers again and closes.
  void Submit() override;

 protected:
  void OnWake() override;
  void OnFirstFrame() override;
  std::vector<OptionSelector*> Selectors() const override;
  void OnSelectorFocused(OptionSelector& selector) override;
  void ClearDescription() override;

 private:
  void ShowSelectedEntry(OptionSelector& selector);
};

class LocaleSettingsDirector : public SettingsWindow {
 public:
  static constexpr const char* WindowName = "LocaleSettings";
  Zuq::Engine::Ref<OptionSelector> languageOptionSelector;

  static void ShowLocaleSettings();
  // Selects the chosen locale among the available ones (an index past them keeps the locale)
  // and closes.
  void Submit() override;

 protected:
  void OnFirstFrame() override;
  std::vector<OptionSelector*> Selectors() const override;
};

}  // namespace Menus
