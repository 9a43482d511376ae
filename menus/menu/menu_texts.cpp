/*
 * Holds the layer's default texts as embedded JSON and parses them at each call. The string tables
 * are nested by locale, table and entry and go into the Localization one table at a time; the
 * error list goes through ErrorMessageList::Load. The list only names a table and an entry, so its
 * message needs the tables added as well.
 */
#include "menus/menu/menu_texts.h"

#include <nlohmann/json.hpp>

#include "engine/localization/localization.h"
#include "menus/menu/error_message_list.h"

namespace Menus {

namespace {

// Every text of the error message list takes the error code as {0}.
constexpr const char* kStringTables = R"json({
  "en": {
    "SystemMessages": {
      "ClientErrorCommon": "A communication error occurred. Please try again later.",
      "DisconnectionNotation": "The connection to the server was lost."
    },
    "ErrorMessages": {
      "Default": "An error occurred. ({0})"
    }
  },
  "ja": {
    "SystemMessages": {
      "ClientErrorCommon": "通信エラーが発生しました。しばらくしてから再度お試しください。",
      "DisconnectionNotation": "サーバーとの接続が切断されました。"
    },
    "ErrorMessages": {
      "Default": "エラーが発生しました。({0})"
    }
  }
})json";

// With both lists empty each code gets the default text: 0-0002-00104 reads "An error occurred.
// (0-0002-00104)" in English.
constexpr const char* kErrorMessageList = R"json({
  "defaultMessage": {"table": "ErrorMessages", "entry": "Default"},
  "entries": [],
  "targetSpecificEntries": []
})json";

}  // namespace

void AddMenuStringTables(Zuq::Engine::Localization& localization) {
  const nlohmann::json locales = nlohmann::json::parse(kStringTables);
  for (auto locale = locales.begin(); locale != locales.end(); ++locale) {
    for (auto table = locale->begin(); table != locale->end(); ++table) {
      localization.AddTable(locale.key(), table.key(),
                            table->get<std::map<std::string, std::string, std::less<>>>());
    }
  }
  AddSettingsWindowStringTables(localization);
}

ErrorMessageList& LoadBuiltInErrorMessageList(Zuq::Engine::World& world) {
  return ErrorMessageList::Load(world, nlohmann::json::parse(kErrorMessageList));
}

}  // namespace Menus
