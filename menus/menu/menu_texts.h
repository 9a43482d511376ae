#pragma once

// The built-in texts of this layer, in English and Japanese: the string table "SystemMessages"
// (the common client error, the disconnection notice), the table of the error message list, and
// the error message list itself; the settings windows' table "SettingsWindows" and their option
// lists.

#include <string_view>

namespace Zuq::Engine {
class Localization;
class World;
}  // namespace Zuq::Engine

namespace Menus {

class ErrorMessageList;
class SettingOptions;

// Adds the tables for the locales "en" and "ja", the settings windows' too.
void AddMenuStringTables(Zuq::Engine::Localization& localization);
void AddSettingsWindowStringTables(Zuq::Engine::Localization& localization);
// The built-in option list of that name ("BgmVolume", "Resolution", "CameraSpeed", ...), loaded
// as the world's settings asset on first use; none for a name without a list.
SettingOptions* BuiltInSettingOptions(Zuq::Engine::World& world, std::string_view name);
// Loads the built-in list as the world's ErrorMessageList.
ErrorMessageList& LoadBuiltInErrorMessageList(Zuq::Engine::World& world);

}  // namespace Menus
