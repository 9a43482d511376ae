#pragma once

// Opens web pages in the system's browser from scene events (a signage board's tap, say), by URL
// or by the id of a URL of the host settings. Only http and https pages are opened: a link from
// downloaded settings could otherwise hand the platform an intent, a file or a script to run.
//
// Main thread only.

#include <string>

#include "engine/component.h"

namespace Scenes::Field {

class BrowserLauncher : public Zuq::Engine::Component {
 public:
  // Opens `url` when it is an http or https URL; any other is refused with one warning, which
  // names only its scheme.
  void LaunchBrowser(const std::string& url);
  // Opens the host settings' URL of `id`; an id the settings lack opens nothing.
  void LaunchBrowserById(const std::string& id);
};

}  // namespace Scenes::Field
