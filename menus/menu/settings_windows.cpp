/*
 * Runs the sound, screen and language windows on a shared base. On its first frame a window sets
 * its selectors from the current settings and then starts listening for focus, which shows the
 * focused selector's description; OnFrame clears that text once the focus has left the selectors.
 * Submit turns the selected indices back into values, applies them and ends with the base Submit.
 * A selector holds just an index, so the entries of an option list must stand in the same order as
 * the values they represent: resolutions, qualities, frame rates, locales.
 */
#include "menus/menu/settings_windows.h"

#include <algorithm>
#include <string>

#include "engine/localization/localization.h"
#include "engine/ui/event_system.h"
#include "engine/world.h"
#include "startup/audio/audio_manager.h"

namespace Menus {

using Util::ScreenManager;
using Zuq::Engine::Ref;

// ---------------------------------------------------------------- shared

void SettingsWindow::OnSelectorFocused(OptionSelector& selector) {
  // A selector without an option list clears the text, so the previous selector's description does
  // not stay on screen.
  auto* options = selector.settingOptions.Get();
  ShowLocalizedText(description.Get(), options ? options->Description() : std::nullopt);
}

void SettingsWindow::ClearDescription() {
  ShowLocalizedText(description.Get(), std::nullopt);
}

void SettingsWindow::ListenToSelectors() {
  for (OptionSelector* selector : Selectors()) {
    selector->onFocus.Add(Ref<Zuq::Engine::Object>(this),
                          [this](OptionSelector& focused) { OnSelectorFocused(focused); });
  }
}

void SettingsWindow::OnFrame() {
  auto* events = Zuq::Engine::EventSystem::Current(world());
  Zuq::Engine::SceneObject* selected = events ? events->Selected() : nullptr;
  // Checked on a change of selection, not each frame. When the selection moves from one selector
  // to another, the new one is focused and its description stays.
  if (selected != previousSelected_.Get()) {
    std::vector<OptionSelector*> selectors = Selectors();
    if (std::none_of(selectors.begin(), selectors.end(),
                     [](const OptionSelector* s) { return s->IsFocused(); })) {
      ClearDescription();
    }
  }
  previousSelected_ = selected;
}

// Guards the step from an option to its value. A missing selector gives none silently; an index
// outside the values gives none with a warning, for example "3/3" for index 3 of three values.
// Submit then leaves that setting as it was.
std::optional<std::size_t> SettingsWindow::IndexWithin(const OptionSelector* selector,
                                                       std::size_t size) const {
  if (!selector) return std::nullopt;
  const std::int32_t index = selector->SelectedIndex();
  if (index >= 0 && static_cast<std::size_t>(index) < size) return static_cast<std::size_t>(index);
  world().Log().Warning(selector->sceneObject().Name() + " の選択肢に対応する値がありません: " +
                        std::to_string(index) + "/" + std::to_string(size));
  return std::nullopt;
}

namespace {

// Drops unset selectors and keeps the order of the rest, so callers such as OnFrame can use the
// pointers without a null check.
template <class T>
std::vector<OptionSelector*> Present(std::initializer_list<const Ref<T>*> selectors) {
  std::vector<OptionSelector*> out;
  for (const Ref<T>* selector : selectors) {
    if (T* s = selector->Get()) out.push_back(s);
  }
  return out;
}

// The position of `value` in `values`, or none.
template <class Values, class T>
std::optional<std::int32_t> PositionOf(const Values& values, const T& value) {
  auto found = std::find(std::begin(values), std::end(values), value);
  if (found == std::end(values)) return std::nullopt;
  return static_cast<std::int32_t>(found - std::begin(values));
}

}  // namespace

// ---------------------------------------------------------------- sound

void SoundSettingsWindowDirector::ShowSoundSettings() {
  OpenMenu<SoundSettingsWindowDirector>(SceneName);
}

std::vector<OptionSelector*> SoundSettingsWindowDirector::Selectors() const {
  return Present({&bgmVolumeSelector, &seVolumeSelector, &videoVolumeSelector});
}

void SoundSettingsWindowDirector::OnFirstFrame() {
  if (auto* audio = Audio::AudioManager::Singleton()) {
    auto read = [](OptionSelector* selector, auto raw) {
      // The highest index serves as the volume scale: with 11 options the manager is asked for a
      // step out of 10.
      if (selector) selector->SelectedIndex(raw(selector->CountOfOptions() - 1));
    };
    read(bgmVolumeSelector.Get(), [audio](int n) { return audio->GetBgmVolumeRawInInt(n); });
    read(seVolumeSelector.Get(), [audio](int n) { return audio->GetSeVolumeRawInInt(n); });
    read(videoVolumeSelector.Get(), [audio](int n) { return audio->GetVideoVolumeRawInInt(n); });
  }
  ListenToSelectors();
}

void SoundSettingsWindowDirector::Submit() {
  if (auto* audio = Audio::AudioManager::Singleton()) {
    auto write = [](OptionSelector* selector, auto set) {
      // The reverse of the reading in OnFirstFrame: entry 7 of 11 options is written as 7 out of
      // 10.
      if (selector) set(selector->SelectedIndex(), selector->CountOfOptions() - 1);
    };
    write(bgmVolumeSelector.Get(), [audio](int i, int n) { audio->SetBgmVolumeRawInInt(i, n); });
    write(seVolumeSelector.Get(), [audio](int i, int n) { audio->SetSeVolumeRawInInt(i, n); });
    write(videoVolumeSelector.Get(),
          [audio](int i, int n) { audio->SetVideoVolumeRawInInt(i, n); });
    audio->SaveSettings();
  }
  SettingsWindow::Submit();
}

// ---------------------------------------------------------------- screen

const std::vector<Resolution>& ScreenSettingsWindowDirector::DefaultResolutions() {
  // Same order as the entries of the built-in "Resolution" list, since the position found here is
  // used as the option's index. Insert or remove a size in both.
  static const std::vector<Resolution> resolutions = {
      {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},  {1280, 960},  {1280, 1024},
      {1360, 768},  {1366, 768},  {1440, 1080}, {1600, 900},  {1600, 1000}, {1600, 1024},
      {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1080}, {3440, 1440}};
  return resolutions;
}

void ScreenSettingsWindowDirector::ShowScreenSettings() {
  OpenMenu<ScreenSettingsWindowDirector>(SceneName);
}

std::vector<OptionSelector*> ScreenSettingsWindowDirector::Selectors() const {
  return Present(
      {&resolutionOptionSelector, &qualitySelector, &windowModeSelector, &frameRateSelector});
}

void ScreenSettingsWindowDirector::OnWake() {
  SettingsWindow::OnWake();
  // Both stay in Selectors() and are still filled on the first frame, but Submit writes neither of
  // them back.
  for (const Ref<OptionSelector>* hidden : {&resolutionOptionSelector, &windowModeSelector}) {
    if (OptionSelector* selector = hidden->Get()) selector->sceneObject().SetActive(false);
  }
}

void ScreenSettingsWindowDirector::OnFirstFrame() {
  if (auto* screen = ScreenManager::Singleton()) {
    if (OptionSelector* selector = resolutionOptionSelector.Get()) {
      const Zuq::Engine::Vec2 size = screen->WindowSize();
      // No match: an index past the list, which the selector refuses with its error line.
      std::int32_t index =
          selector->settingOptions
              ? std::max<std::int32_t>(selector->settingOptions->CountOfAllItems(),
                                       static_cast<std::int32_t>(resolutions.size()))
              : static_cast<std::int32_t>(resolutions.size());
      for (std::size_t i = 0; i < resolutions.size(); ++i) {
        const double dx = double{size.x} - resolutions[i].width;
        const double dy = double{size.y} - resolutions[i].height;
        // Squared distance, so the tolerance is 0.00001 pixels: 1280 x 720 matches its own entry,
        // while 1280 x 721 gives 1 and does not.
        if (dx * dx + dy * dy < 1e-10) {
          index = static_cast<std::int32_t>(i);
          break;
        }
      }
      selector->SelectedIndex(index);
    }
    if (OptionSelector* selector = qualitySelector.Get()) {
      // A quality missing from the list leaves the selector's index untouched.
      if (auto index = PositionOf(qualities, screen->Quality())) selector->SelectedIndex(*index);
    }
    if (OptionSelector* selector = windowModeSelector.Get()) {
      // 0 and 1 follow the built-in "WindowMode" list: full screen first, then window.
      selector->SelectedIndex(screen->IsExclusiveFullScreen() ? 0 : 1);
    }
    if (OptionSelector* selector = frameRateSelector.Get()) {
      if (auto index = PositionOf(frameRates, screen->FrameRate())) selector->SelectedIndex(*index);
    }
  }
  ListenToSelectors();
}

void ScreenSettingsWindowDirector::Submit() {
  if (auto* screen = ScreenManager::Singleton()) {
    if (auto index = IndexWithin(qualitySelector.Get(), qualities.size())) {
      screen->Quality(qualities[*index]);
    }
    if (auto index = IndexWithin(frameRateSelector.Get(), frameRates.size())) {
      screen->FrameRate(frameRates[*index]);
    }
    screen->SaveSettings();
  }
  SettingsWindow::Submit();
}

// ---------------------------------------------------------------- language

void LocaleSettingsDirector::ShowLocaleSettings() {
  OpenMenu<LocaleSettingsDirector>(WindowName);
}

std::vector<OptionSelector*> LocaleSettingsDirector::Selectors() const {
  return Present({&languageOptionSelector});
}

void LocaleSettingsDirector::OnFirstFrame() {
  if (OptionSelector* selector = languageOptionSelector.Get()) {
    const Zuq::Engine::Localization& localization = Zuq::Engine::Localization::Of(world());
    // The first entry stands in when no locale is selected or its code is not among the locales.
    std::int32_t index = 0;
    if (const Zuq::Engine::Locale* selected = localization.SelectedLocale()) {
      const auto locales = localization.Locales();
      for (std::size_t i = 0; i < locales.size(); ++i) {
        if (locales[i].code == selected->code) index = static_cast<std::int32_t>(i);
      }
    }
    selector->SelectedIndex(index);
  }
  ListenToSelectors();
}

void LocaleSettingsDirector::Submit() {
  Zuq::Engine::Localization& localization = Zuq::Engine::Localization::Of(world());
  // Fetched again at submit, so the index is checked against the locales present now.
  const auto locales = localization.Locales();
  if (auto index = IndexWithin(languageOptionSelector.Get(), locales.size())) {
    // Copied: selecting raises the change, whose listeners may add locales.
    const std::string code = locales[*index].code;
    localization.SelectLocale(code);
  }
  SettingsWindow::Submit();
}

}  // namespace Menus
