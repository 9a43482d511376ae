#pragma once

// What the running program is: its version text, the platform it reports, whether it is a
// development build, its process arguments and the device's system language. Read through
// Application::Of(world); a program (or a test) sets the fields it knows at start-up.
//
// A build for Linux reports StandaloneWindows64 (the desktop slot of the four platforms); the
// development flag comes from the CMake option ZUQ_DEVELOPMENT_BUILD and the version text from
// ZUQ_APP_VERSION.

#include <string>
#include <string_view>
#include <vector>

#include "engine/localization/system_language.h"

namespace Zuq::Engine {

class World;

enum class RuntimePlatform { StandaloneWindows64, StandaloneOsx, Android, Ios };
std::string_view ToString(RuntimePlatform platform);

// The values this build was made with.
namespace Build {
std::string_view Version();
RuntimePlatform Platform();
bool IsDevelopment();
}  // namespace Build

struct Application {
  std::string version{Build::Version()};
  RuntimePlatform platform = Build::Platform();
  bool isDevelopmentBuild = Build::IsDevelopment();
  std::vector<std::string> arguments;  // without the program's own name
  SystemLanguage systemLanguage = SystemLanguage::Unknown;

  // The world's application record, made with the build's values on first use.
  static Application& Of(World& world);
};

}  // namespace Zuq::Engine
