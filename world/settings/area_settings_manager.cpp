/*
 * Builds two Japanese log messages by joining strings: a parse failure ends with the whole
 * rejected text, a missing loader's message quotes its id.
 */
#include "world/settings/area_settings_manager.h"

namespace Scenes::Field {

std::string SettingsParseFailureMessage(const std::string& text) {
  return "JSON のパースに失敗しました。フォーマットや BOM "
         "が含まれていないか確認してください。:\n " +
         text;
}

std::string MissingTextAutoLoaderMessage(const std::string& managerName,
                                         const std::string& loaderId) {
  return managerName + ": ID \"" + loaderId + "\" の TextAutoLoader が見つかりません。";
}

}  // namespace Scenes::Field
