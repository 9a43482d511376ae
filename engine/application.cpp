/*
 * Answers what build is running and records what the program asks of the system. The Build
 * functions turn compile-time macros into values, and an Application kept by the World collects
 * opened URLs and the quit request, logging through that World.
 */
#include "engine/application.h"

#include "engine/http/http_request.h"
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
  // Reached by a value outside the enumerators, such as a cast integer.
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
  Application& application = world.Statics<Application>();
  // Set on every call, since OpenUrl and Quit log through it; a record not fetched this way still
  // records but logs nothing.
  application.world_ = &world;
  return application;
}

void Application::PostDeepLink(const std::string& url) {
  DeepLinkActivated.Raise(url);
}

void Application::OpenUrl(const std::string& url) {
  openedUrls_.push_back(url);
  if (world_) world_->Log().Info("Opening a page of " + UrlHost(url) + " in the browser");
}

void Application::Quit() {
  // Repeated requests are logged once.
  if (world_ && !quitRequested_) world_->Log().Info("Quit requested");
  quitRequested_ = true;
}

}  // namespace Zuq::Engine
