/*
 * Turns the JSON list of error texts into data and picks the text for an error code. FromJson
 * builds the whole list before Load hands it to the world, and GetMessage then searches it in
 * order. The result is a table reference; Make turns it into a string with its arguments.
 */
#include "menus/menu/error_message_list.h"

#include "engine/world.h"

namespace Menus {

Zuq::Engine::LocalizedString LocalizedTextReference::Make(
    std::vector<Zuq::Engine::FormatArgument> arguments) const {
  Zuq::Engine::LocalizedString string(table, entry);
  string.SetArguments(std::move(arguments));
  return string;
}

void from_json(const nlohmann::json& json, LocalizedTextReference& reference) {
  // Both keys are required: at() throws when one is missing.
  reference.table = json.at("table").get<std::string>();
  reference.entry = json.at("entry").get<std::string>();
}

ErrorMessageListData ErrorMessageList::FromJson(const nlohmann::json& json) {
  ErrorMessageListData list;
  list.defaultMessage = json.at("defaultMessage").get<LocalizedTextReference>();
  // A missing list counts as empty, but each entry present must be complete.
  for (const auto& entry : json.value("entries", nlohmann::json::array())) {
    list.entries.push_back({entry.at("errorCode").get<std::string>(),
                            entry.at("message").get<LocalizedTextReference>()});
  }
  for (const auto& entry : json.value("targetSpecificEntries", nlohmann::json::array())) {
    list.targetSpecificEntries.push_back(
        {entry.at("errorCode").get<std::string>(),
         PlatformSpecificLocalizedString::FromJson(entry.at("message"))});
  }
  return list;
}

ErrorMessageList& ErrorMessageList::Load(Zuq::Engine::World& world, const nlohmann::json& json) {
  return world.LoadSettingsAsset<ErrorMessageList>("ErrorMessageList", FromJson(json));
}

LocalizedTextReference ErrorMessageList::GetMessage(std::string_view errorCode) const {
  // The first match wins, so a later entry with the same code is never reached.
  for (const Entry& entry : entries) {
    if (entry.errorCode == errorCode) return entry.message;
  }
  for (const TargetSpecificEntry& entry : targetSpecificEntries) {
    if (entry.errorCode != errorCode) continue;
    return entry.message.Of(Zuq::Engine::Application::Of(world()).platform);
  }
  // Also the answer for an empty or unknown code.
  return defaultMessage;
}

}  // namespace Menus
