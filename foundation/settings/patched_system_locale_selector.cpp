/*
 * Turns the system language into a locale code and searches the offered locales in two passes, so
 * an exact code wins even when a regional form is listed earlier. The returned pointer refers into
 * the caller's span and lives no longer than its elements.
 */
#include "foundation/settings/patched_system_locale_selector.h"

#include "engine/application.h"
#include "engine/world.h"

namespace Util {

using Zuq::Engine::Locale;
using Zuq::Engine::SystemLanguage;

SystemLanguage PatchedSystemLocaleSelector::GetApplicationSystemLanguage() {
  return Zuq::Engine::Application::Of(world_).systemLanguage;
}

const Locale* PatchedSystemLocaleSelector::GetStartupLocale(
    std::span<const Locale> availableLocales) {
  SystemLanguage language = GetApplicationSystemLanguage();
  if (language == SystemLanguage::Unknown) return nullptr;
  std::string_view code = Zuq::Engine::LocaleCodeOf(language);
  if (code.empty()) return nullptr;
  // The exact code first ("en"), else a regional form of it ("en-GB").
  for (const Locale& locale : availableLocales) {
    if (locale.code == code) return &locale;
  }
  for (const Locale& locale : availableLocales) {
    // The size check keeps the index in range; the '-' check lets "en" match "en-GB" but not a
    // longer code such as "eng".
    if (locale.code.size() > code.size() && locale.code.starts_with(code) &&
        locale.code[code.size()] == '-') {
      return &locale;
    }
  }
  return nullptr;
}

}  // namespace Util
