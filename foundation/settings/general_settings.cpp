/*
 * Turns a JSON text into typed settings and keeps the holder's copy in step with a TextAutoLoader.
 * The holder subscribes at its first frame; from then on each text goes through JsonChangeHandler,
 * which parses it, replaces the settings and tells the subscribers. When no loader has the id, the
 * holder stays unsubscribed and keeps the settings it has.
 */
#include "foundation/settings/general_settings.h"

#include <limits>

#include "foundation/settings/text_auto_loader.h"

namespace Util {

GeneralSettings GeneralSettings::Parse(std::string_view text) {
  nlohmann::json root = nlohmann::json::parse(text);
  if (!root.is_object()) {
    throw std::invalid_argument("JSON must be an object:\n" + std::string(text));
  }
  GeneralSettings s;
  for (auto& [key, value] : root.items()) {
    if (value.is_boolean()) {
      s.bools_[key] = value.get<bool>();
    } else if (value.is_number_unsigned()) {
      // The library reports a parsed non-negative integer as unsigned and counts unsigned values
      // as integers too, so this test has to come before the signed one: 5 comes here, -5 goes
      // there.
      auto u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        s.longs_[key] = static_cast<std::int64_t>(u);
      } else {
        s.doubles_[key] = static_cast<double>(u);  // beyond 64 signed bits: never wrapped
      }
    } else if (value.is_number_integer()) {
      s.longs_[key] = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
      s.doubles_[key] = value.get<double>();
    } else if (value.is_string()) {
      s.strings_[key] = value.get<std::string>();
    } else if (value.is_object()) {
      // Arrays and null match no branch and are left out.
      s.objects_[key] = value;
    }
  }
  return s;
}

bool GeneralSettings::TryParse(std::string_view text, std::optional<GeneralSettings>& settings) {
  settings.reset();
  try {
    settings = Parse(text);
    return true;
  } catch (const nlohmann::json::exception&) {
  } catch (const std::invalid_argument&) {
  }
  return false;
}

GeneralSettingsHolder::Token GeneralSettingsHolder::AddOnGeneralSettingsUpdate(
    Zuq::Engine::Ref<Zuq::Engine::Object> owner, Handler handler) {
  Token token = onGeneralSettingsUpdate_.Add(std::move(owner), handler);
  handler(generalSettings_);
  return token;
}

void GeneralSettingsHolder::JsonChangeHandler(const std::string& json) {
  std::optional<GeneralSettings> parsed;
  if (!GeneralSettings::TryParse(json, parsed)) return;
  // The whole object is replaced, before the raise: keys absent from the new text are gone, also
  // those added with Set.
  generalSettings_ = std::move(*parsed);
  onGeneralSettingsUpdate_.Raise(generalSettings_);
}

void GeneralSettingsHolder::OnFirstFrame() {
  TextAutoLoader* loader = nullptr;
  if (!TextAutoLoader::TryGetValue(textAutoLoaderId, loader)) return;
  textAutoLoader_ = loader;
  loaderToken_ =
      loader->AddOnUpdate(this, [this](const std::string& json) { JsonChangeHandler(json); });
}

void GeneralSettingsHolder::OnDestroyed() {
  // The loader may be gone before the holder; Get() then gives null and there is nothing to
  // remove.
  if (auto* loader = textAutoLoader_.Get()) loader->RemoveOnUpdate(loaderToken_);
  IndexedComponent::OnDestroyed();
}

}  // namespace Util
