/*
 * Finds a build option among the process arguments by comparing each with "-zuq" plus the key's
 * name, and hands back the argument that follows. The short overload searches the current world's
 * arguments through the one that takes a span.
 */
#include "foundation/settings/command_line_argument.h"

#include "engine/application.h"
#include "engine/world.h"

namespace Util {

std::string_view CommandLineArgument::NameOf(Key key) {
  // Indexed by the key's number, so the order must be that of Key and a new key needs its name at
  // the same position.
  static constexpr std::string_view kNames[] = {"DirectBoot",
                                                "UseAndroidCustomKeystore",
                                                "AndroidKeystorePath",
                                                "AndroidKeystorePassword",
                                                "AndroidProjectKeyAlias",
                                                "AndroidProjectKeyPassword",
                                                "ShowEngineLogo",
                                                "EnableDebugConsole",
                                                "CleanCatalogBuildResults",
                                                "PurgeBuildCache"};
  auto index = static_cast<std::size_t>(key);
  return index < std::size(kNames) ? kNames[index] : std::string_view{};
}

bool CommandLineArgument::TryGetValue(Key key, std::optional<std::string>& value) {
  const auto& application = Zuq::Engine::Application::Of(Zuq::Engine::World::Current());
  return TryGetValue(application.arguments, key, value);
}

bool CommandLineArgument::TryGetValue(std::span<const std::string> arguments, Key key,
                                      std::optional<std::string>& value) {
  // Cleared first, so a miss never leaves a value from an earlier call.
  value.reset();
  std::string_view name = NameOf(key);
  if (name.empty()) return false;
  std::string flag = "-zuq" + std::string(name);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != flag) continue;
    // The next argument is taken as it stands, also when it is itself a flag.
    if (i + 1 < arguments.size()) value = arguments[i + 1];
    return true;
  }
  return false;
}

}  // namespace Util
