#include "world/events/browser_launcher.h"

#include <optional>

#include "engine/application.h"
#include "engine/http/http_request.h"
#include "engine/world.h"
#include "foundation/settings/host_settings.h"

namespace Scenes::Field {

namespace {

// The part of a URL before its first ':', for a log line (at most 32 bytes: the rest of a URL may
// carry a token).
std::string SchemeOf(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  if (scheme.size() > 32 || scheme.size() == url.size()) return "(なし)";
  return scheme;
}

}  // namespace

void BrowserLauncher::LaunchBrowser(const std::string& url) {
  if (!Zuq::Engine::IsHttpUrl(url)) {
    world().Log().Warning(
        Name() + ": http と https 以外の URL は開きません (スキーム: " + SchemeOf(url) + ")");
    return;
  }
  Zuq::Engine::Application::Of(world()).OpenUrl(url);
}

void BrowserLauncher::LaunchBrowserById(const std::string& id) {
  const Util::HostSettings* hosts = Util::HostSettings::Singleton();
  std::optional<std::string> url = hosts ? hosts->GetUrl(id) : std::nullopt;
  if (!url) {
    world().Log().Warning(Name() + ": URL の ID \"" + id + "\" がありません。");
    return;
  }
  LaunchBrowser(*url);
}

}  // namespace Scenes::Field
