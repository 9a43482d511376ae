#pragma once

// The built-in texts of this layer, in English and Japanese: the string table "SystemMessages"
// (the common client error, the disconnection notice), the table of the error message list, and
// the error message list itself.

namespace Zuq::Engine {
class Localization;
class World;
}  // namespace Zuq::Engine

namespace Menus {

class ErrorMessageList;

// Adds the tables for the locales "en" and "ja".
void AddMenuStringTables(Zuq::Engine::Localization& localization);
// Loads the built-in list as the world's ErrorMessageList.
ErrorMessageList& LoadBuiltInErrorMessageList(Zuq::Engine::World& world);

}  // namespace Menus
