/*
 * Strips and parses settings text, looks up members of JSON objects, and decides which exceptions
 * mean bad text rather than another error.
 */
#include "world/settings/settings_record.h"

namespace Scenes::Field::SettingsJson {

void RequireObject(const nlohmann::json& json) {
  if (!json.is_object()) {
    throw std::invalid_argument(std::string("a settings record is a JSON object, not ") +
                                json.type_name());
  }
}

const nlohmann::json* Find(const nlohmann::json& json, std::string_view key) {
  RequireObject(json);
  auto it = json.find(key);
  // Null means the key is absent; a key holding JSON null still gives a pointer.
  return it == json.end() ? nullptr : &*it;
}

nlohmann::json ParseDocument(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return nlohmann::json::parse(text);
}

bool IsParseFailure(const std::exception& error) {
  // The library's exceptions derive straight from std::exception, so the standard types need their
  // own checks.
  return dynamic_cast<const nlohmann::json::exception*>(&error) ||
         dynamic_cast<const std::invalid_argument*>(&error) ||
         dynamic_cast<const std::out_of_range*>(&error) ||
         dynamic_cast<const std::overflow_error*>(&error);
}

}  // namespace Scenes::Field::SettingsJson
