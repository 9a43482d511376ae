#pragma once

// The start-up locale: the available locale of the device's system language, or none when that
// language is not identified (SystemLanguage::Unknown) or the app has no locale for it.

#include "engine/localization/localization.h"
#include "engine/localization/system_language.h"

namespace Zuq::Engine {
class World;
}

namespace Util {

class PatchedSystemLocaleSelector : public Zuq::Engine::ILocaleSelector {
 public:
  explicit PatchedSystemLocaleSelector(Zuq::Engine::World& world) : world_(world) {}

  const Zuq::Engine::Locale* GetStartupLocale(
      std::span<const Zuq::Engine::Locale> availableLocales) override;
  // The device's system language (Application::systemLanguage).
  virtual Zuq::Engine::SystemLanguage GetApplicationSystemLanguage();

 private:
  Zuq::Engine::World& world_;
};

}  // namespace Util
