#pragma once

// The URL schemes of messages from pages in the in-app web view: the view's own one, and ours,
// which the web-view add-on registers.

#include <string>
#include <string_view>

#include "engine/web/web_view.h"

namespace Util {

struct MessageScheme {
  static constexpr std::string_view DefaultScheme = Zuq::Engine::WebView::kDefaultScheme;
  static inline const std::string OriginalScheme = std::string(DefaultScheme) + "-orvex";
};

}  // namespace Util
