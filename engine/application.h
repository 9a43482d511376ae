#pragma once

// What the running program is: its version text, the platform it reports, whether it is a
// development build, its process arguments and the device's system language. Read through
// Application::Of(world); a program (or a test) sets the fields it knows at start-up.
//
// It also stands for the operating system's side of the program: the link it was launched by,
// links that arrive while it runs (PostDeepLink raises DeepLinkActivated), and the requests to
// open a page in the external browser or to quit. A headless run has neither browser nor window
// manager: both requests are recorded and logged, and the program reads QuitRequested to stop.
// The log names only a URL's host, since page URLs can carry account tokens.
//
// A build for Linux reports StandaloneWindows64 (the desktop slot of the four platforms); the
// development flag comes from the CMake option ZUQ_DEVELOPMENT_BUILD and the version text from
// ZUQ_APP_VERSION.

#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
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
  // The link the program was launched by; empty when it was started otherwise.
  std::string launchUrl;
  // A link delivered to the running program, with the whole link.
  Event<const std::string&> DeepLinkActivated;

  // The world's application record, made with the build's values on first use.
  static Application& Of(World& world);

  // Delivers a link to the running program (the platform glue, or a test).
  void PostDeepLink(const std::string& url);
  // Asks the external browser to open `url`.
  void OpenUrl(const std::string& url);
  void Quit();

  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
  bool QuitRequested() const { return quitRequested_; }

 private:
  World* world_ = nullptr;
  std::vector<std::string> openedUrls_;
  bool quitRequested_ = false;
};

}  // namespace Zuq::Engine
