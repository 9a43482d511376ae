#pragma once

// The screen settings: the quality level (three named levels mapped onto the engine's levels by
// name), the target frame rate (stored across runs), the window's size and full-screen mode,
// the photo mode and the web-view resolution scale per quality level. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "foundation/core/singleton_component.h"

namespace Util {

class ScreenManager : public SingletonComponent<ScreenManager> {
 public:
  enum class QualityLevel : std::int32_t { Low = 0, Medium = 1, High = 2 };
  static constexpr QualityLevel QualityDefault = QualityLevel::High;
  static constexpr int FrameRateDefault = 60;
  static constexpr std::string_view kFrameRateKey = "FrameRate";

  std::vector<float> webViewResolutionScales{1.0f, 1.0f, 2.0f};

  static std::string_view NameOf(QualityLevel level);

  // High when the engine's current level is out of range or named otherwise.
  QualityLevel Quality() const;
  // Switches to the first engine level of that name (0 when none) and raises the change when
  // that index differs from the current one.
  void Quality(QualityLevel level);
  // The listener is called at once with the current level.
  Zuq::Engine::Event<QualityLevel>::Token AddOnQualityLevelChanged(
      Zuq::Engine::Ref<Zuq::Engine::Object> owner, std::function<void(QualityLevel)> listener);
  void RemoveOnQualityLevelChanged(Zuq::Engine::Event<QualityLevel>::Token token) {
    onQualityLevelChanged_.Remove(token);
  }

  int FrameRate() const;
  void FrameRate(int framesPerSecond);

  Zuq::Engine::Vec2 WindowSize() const;
  // Truncated to whole pixels, keeping the full-screen mode.
  void WindowSize(Zuq::Engine::Vec2 size);

  bool IsExclusiveFullScreen() const;
  // False leaves any mode other than exclusive full screen as it is.
  void IsExclusiveFullScreen(bool exclusive);

  float WebViewResolutionScale() const;

  bool IsPhotoModeEnabled() const { return isPhotoModeEnabled_; }
  // Raises the change on every set, also one that keeps the flag.
  void IsPhotoModeEnabled(bool enabled);
  Zuq::Engine::Event<bool>::Token AddOnPhotoModeChanged(Zuq::Engine::Ref<Zuq::Engine::Object> owner,
                                                        std::function<void(bool)> listener);
  void RemoveOnPhotoModeChanged(Zuq::Engine::Event<bool>::Token token) {
    onPhotoModeChanged_.Remove(token);
  }

  // Stores the frame rate under "FrameRate" and flushes the stored preferences.
  void SaveSettings();

 protected:
  void OnWake() override;

 private:
  Zuq::Engine::Event<QualityLevel> onQualityLevelChanged_;
  Zuq::Engine::Event<bool> onPhotoModeChanged_;
  bool isPhotoModeEnabled_ = false;
};

}  // namespace Util
