/*
 * Fetches the localized text afresh on each update and fills it with the stored integer.
 */
#include "foundation/ui/localize_string_event_text_updater.h"

#include "engine/localization/smart_format.h"

namespace Util {

void LocalizeStringEventTextUpdater::OnUpdate() {
  Zuq::Engine::LocalizeStringEvent* event = event_.Get();
  Zuq::Engine::Text* target = target_.Get();
  if (!event || !target) return;
  // The localized text serves as a format: "{0} points" with the value 5 is shown as "5 points".
  std::string text = event->StringReference().GetLocalizedString(world());
  const Zuq::Engine::FormatArgument arguments[] = {value_};
  target->SetText(Zuq::Engine::SmartFormat(text, arguments));
}

}  // namespace Util
