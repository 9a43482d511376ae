#pragma once

// Build options given on the command line as "-zuq" followed by the key's name, with the value in
// the next argument (-zuqDirectBoot, -zuqAndroidKeystorePath path). The build scripts read them;
// the running client does not.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Util {

class CommandLineArgument {
 public:
  enum class Key {
    DirectBoot = 0,
    UseAndroidCustomKeystore = 1,
    AndroidKeystorePath = 2,
    AndroidKeystorePassword = 3,
    AndroidProjectKeyAlias = 4,
    AndroidProjectKeyPassword = 5,
    ShowEngineLogo = 6,
    EnableDebugConsole = 7,
    CleanCatalogBuildResults = 8,
    PurgeBuildCache = 9,
  };

  CommandLineArgument() = delete;

  static std::string_view NameOf(Key key);
  // Looks through the current world's process arguments (Application::arguments). Found: true,
  // `value` the next argument or none when the flag is the last; not found: false, none.
  static bool TryGetValue(Key key, std::optional<std::string>& value);
  static bool TryGetValue(std::span<const std::string> arguments, Key key,
                          std::optional<std::string>& value);
};

}  // namespace Util
