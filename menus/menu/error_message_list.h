#pragma once

// The texts of failed responses by error code: exact entries first, then entries whose text
// depends on the platform, then a default. Every text takes the error code as its one argument,
// so that the player can quote it. Loaded as a settings asset from JSON:
//
//   {"defaultMessage": {"table": "ErrorMessages", "entry": "Default"},
//    "entries": [{"errorCode": "0-0006-00103", "message": {"table": ..., "entry": ...}}],
//    "targetSpecificEntries": [{"errorCode": ..., "message": {"android": {"table": ...}, ...}}]}

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/localization/localized_string.h"
#include "engine/localization/smart_format.h"
#include "foundation/core/singleton_asset.h"
#include "foundation/settings/platform_specific.h"

namespace Zuq::Engine {
class World;
}

namespace Menus {

// A string-table reference as data: {"table": ..., "entry": ...}.
struct LocalizedTextReference {
  std::string table;
  std::string entry;

  // A new string of this reference, with arguments of its own.
  Zuq::Engine::LocalizedString Make(std::vector<Zuq::Engine::FormatArgument> arguments = {}) const;
};
void from_json(const nlohmann::json& json, LocalizedTextReference& reference);

// The list's fields.
struct ErrorMessageListData {
  using PlatformSpecificLocalizedString =
      Util::PlatformSpecificSerializable1<LocalizedTextReference>;
  struct Entry {
    std::string errorCode;
    LocalizedTextReference message;
  };
  struct TargetSpecificEntry {
    std::string errorCode;
    PlatformSpecificLocalizedString message;
  };

  LocalizedTextReference defaultMessage;
  std::vector<Entry> entries;
  std::vector<TargetSpecificEntry> targetSpecificEntries;
};

class ErrorMessageList : public Util::SingletonAsset<ErrorMessageList>,
                         public ErrorMessageListData {
 public:
  explicit ErrorMessageList(ErrorMessageListData data) : ErrorMessageListData(std::move(data)) {}

  // nlohmann::json's errors for a malformed list.
  static ErrorMessageListData FromJson(const nlohmann::json& json);
  // Loads a list as the world's settings asset; nothing is loaded when it is malformed.
  static ErrorMessageList& Load(Zuq::Engine::World& world, const nlohmann::json& json);

  // The text for `errorCode` on the running platform (see the top of this file).
  LocalizedTextReference GetMessage(std::string_view errorCode) const;
};

}  // namespace Menus
