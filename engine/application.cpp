#include "engine/application.h"

#include "engine/world.h"

#ifndef ZUQ_APP_VERSION
#define ZUQ_APP_VERSION "0.0.0"
#endif
#ifndef ZUQ_DEVELOPMENT_BUILD
#define ZUQ_DEVELOPMENT_BUILD 0
#endif

namespace Zuq::Engine {

std::string_view ToString(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::StandaloneWindows64:
      return "StandaloneWindows64";
    case RuntimePlatform::StandaloneOsx:
      return "StandaloneOsx";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::Ios:
      return "Ios";
  }
  return "Unknown";
}

namespace Build {

std::string_view Version() {
  return ZUQ_APP_VERSION;
}

RuntimePlatform Platform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__)
  return RuntimePlatform::StandaloneOsx;
#else
  // Linux and Windows desktops both take the desktop slot of the four.
  return RuntimePlatform::StandaloneWindows64;
#endif
}

bool IsDevelopment() {
  return ZUQ_DEVELOPMENT_BUILD != 0;
}

}  // namespace Build

Application& Application::Of(World& world) {
  return world.Statics<Application>();
}

}  // namespace Zuq::Engine
