/*
 * Connects the quality level, frame rate, window and photo mode to the engine objects of the
 * component's world. Apart from the photo flag and the scale list, values are read from and
 * written to the engine on each call, with no copy kept here. Levels are matched by name, so their
 * positions in the engine's list are free. OnWake applies the stored frame rate, and SaveSettings
 * writes the current one back under the same key.
 */
#include "foundation/screen/screen_manager.h"

#include <cmath>
#include <string>

#include "engine/screen.h"
#include "engine/world.h"
#include "foundation/core/list_extensions.h"

namespace Util {

namespace {
using Zuq::Engine::FullScreenMode;
using Zuq::Engine::QualitySettings;
// Quality() and OnWake know only the levels listed here, so a new level needs an entry here as
// well as a name in NameOf.
constexpr ScreenManager::QualityLevel kLevels[] = {ScreenManager::QualityLevel::Low,
                                                   ScreenManager::QualityLevel::Medium,
                                                   ScreenManager::QualityLevel::High};
}  // namespace

std::string_view ScreenManager::NameOf(QualityLevel level) {
  switch (level) {
    case QualityLevel::Low:
      return "Low";
    case QualityLevel::Medium:
      return "Medium";
    case QualityLevel::High:
      return "High";
  }
  return "";
}

ScreenManager::QualityLevel ScreenManager::Quality() const {
  const auto& q = QualitySettings::Of(world());
  int index = q.Current();
  if (index < 0 || static_cast<std::size_t>(index) >= q.Names().size()) return QualityLevel::High;
  for (QualityLevel level : kLevels) {
    if (q.Names()[static_cast<std::size_t>(index)] == NameOf(level)) return level;
  }
  return QualityLevel::High;
}

void ScreenManager::Quality(QualityLevel level) {
  auto& q = QualitySettings::Of(world());
  int index = 0;
  for (std::size_t i = 0; i < q.Names().size(); ++i) {
    if (q.Names()[i] == NameOf(level)) {
      index = static_cast<int>(i);
      break;
    }
  }
  // Indices are compared, not levels: with the names {"Fast", "High"}, Low and Medium both end at
  // index 0, so setting one after the other raises nothing the second time.
  if (index == q.Current()) return;
  q.SetQualityLevel(index);
  onQualityLevelChanged_.Raise(level);
}

Zuq::Engine::Event<ScreenManager::QualityLevel>::Token ScreenManager::AddOnQualityLevelChanged(
    Zuq::Engine::Ref<Zuq::Engine::Object> owner, std::function<void(QualityLevel)> listener) {
  // Passed as a copy, not moved, because the listener is still called on the next line.
  auto token = onQualityLevelChanged_.Add(std::move(owner), listener);
  listener(Quality());
  return token;
}

int ScreenManager::FrameRate() const {
  return world().TargetFrameRate();
}
void ScreenManager::FrameRate(int framesPerSecond) {
  world().SetTargetFrameRate(framesPerSecond);
}

Zuq::Engine::Vec2 ScreenManager::WindowSize() const {
  const auto& s = Zuq::Engine::Screen::Of(world());
  return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

void ScreenManager::WindowSize(Zuq::Engine::Vec2 size) {
  auto& s = Zuq::Engine::Screen::Of(world());
  s.SetResolution(static_cast<int>(size.x), static_cast<int>(size.y), s.Mode());
}

bool ScreenManager::IsExclusiveFullScreen() const {
  return Zuq::Engine::Screen::Of(world()).Mode() == FullScreenMode::ExclusiveFullScreen;
}

void ScreenManager::IsExclusiveFullScreen(bool exclusive) {
  auto& s = Zuq::Engine::Screen::Of(world());
  if (exclusive) {
    s.SetMode(FullScreenMode::ExclusiveFullScreen);
  } else if (s.Mode() == FullScreenMode::ExclusiveFullScreen) {
    s.SetMode(FullScreenMode::Windowed);
  }
}

float ScreenManager::WebViewResolutionScale() const {
  // Out of range: the first element (1 for an empty array).
  float first = webViewResolutionScales.empty() ? 1.0f : webViewResolutionScales.front();
  // The level's number is the index: High is 2, so the default list gives 2.0, while a list of two
  // elements falls back to its first.
  return ListExtensions::Get(webViewResolutionScales, static_cast<int>(Quality()), first);
}

void ScreenManager::IsPhotoModeEnabled(bool enabled) {
  // Stored before the raise, so a listener that reads the flag back gets the new value.
  isPhotoModeEnabled_ = enabled;
  onPhotoModeChanged_.Raise(enabled);
}

Zuq::Engine::Event<bool>::Token ScreenManager::AddOnPhotoModeChanged(
    Zuq::Engine::Ref<Zuq::Engine::Object> owner, std::function<void(bool)> listener) {
  auto token = onPhotoModeChanged_.Add(std::move(owner), listener);
  listener(isPhotoModeEnabled_);
  return token;
}

void ScreenManager::SaveSettings() {
  world().Prefs().SetInt(kFrameRateKey, FrameRate());
  world().Prefs().Save();
}

void ScreenManager::OnWake() {
  SingletonComponent::OnWake();
  // An instance that is not registered stops here, without the level check, and leaves the target
  // frame rate alone.
  if (!IsRegistered()) return;
  const auto& q = QualitySettings::Of(world());
  // The name is read here instead of through Quality(), which answers High for an unknown level
  // and so cannot tell it apart. An index out of range gives an empty name and is warned about
  // too.
  int index = q.Current();
  std::string name = index >= 0 && static_cast<std::size_t>(index) < q.Names().size()
                         ? q.Names()[static_cast<std::size_t>(index)]
                         : std::string();
  bool known = false;
  for (QualityLevel level : kLevels) known = known || name == NameOf(level);
  if (!known) world().Log().Warning("未知のクオリティレベルが指定されています: " + name);
  FrameRate(world().Prefs().GetInt(kFrameRateKey, FrameRateDefault));
}

}  // namespace Util
