/*
 * Asks the current world's localization afresh on each call, so the result follows a change of
 * selection, and returns an owned string.
 */
#include "foundation/settings/language_specific.h"

#include "engine/localization/localization.h"
#include "engine/world.h"

namespace Util {

std::optional<std::string> LanguageSpecific::Language() {
  auto& localization = Zuq::Engine::Localization::Of(Zuq::Engine::World::Current());
  const Zuq::Engine::Locale* locale = localization.SelectedLocale();
  if (!locale) return std::nullopt;
  return locale->code;
}

}  // namespace Util
