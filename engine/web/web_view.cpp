/*
 * Turns messages from a web page into events and records the addresses loaded. WebView parses the
 * raw text and raises it only when its scheme is registered, while CanvasWebView passes text on
 * unparsed once it is initialized.
 */
#include "engine/web/web_view.h"

#include <algorithm>

#include "comm/hex.h"

namespace Zuq::Engine {

// %41 becomes 4 * 16 + 1 = 65, the letter A. An escape that is cut short or has a non-hex digit is
// copied as it stands, and so is a plus sign.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && Comm::HexDigitValue(text[i + 1]) >= 0 &&
        Comm::HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(Comm::HexDigitValue(text[i + 1]) * 16 +
                               Comm::HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<WebViewMessage> WebViewMessage::Parse(std::string_view raw) {
  std::size_t separator = raw.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  WebViewMessage message;
  message.rawMessage = std::string(raw);
  message.scheme = std::string(raw.substr(0, separator));
  std::string_view rest = raw.substr(separator + 3);
  std::size_t query = rest.find('?');
  message.path = PercentDecode(rest.substr(0, query));
  if (query == std::string_view::npos) return message;
  // The split comes before the decoding, so an escaped & or = stays inside its name or value. For
  // a&b=1&&b=2 the result is a with an empty value and b with 2: empty pairs are skipped and the
  // last duplicate wins.
  std::string_view args = rest.substr(query + 1);
  while (!args.empty()) {
    std::size_t amp = args.find('&');
    std::string_view pair = args.substr(0, amp);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      std::string name = PercentDecode(pair.substr(0, eq));
      std::string value = eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1));
      message.args.insert_or_assign(std::move(name), std::move(value));
    }
    if (amp == std::string_view::npos) break;
    args.remove_prefix(amp + 1);
  }
  return message;
}

void WebView::Load(std::string url) {
  loadedUrls_.push_back(url);
  currentUrl_ = std::move(url);
}

void WebView::PostNavigated(std::string url) {
  Load(std::move(url));
}

bool WebView::PostMessage(std::string_view raw) {
  std::optional<WebViewMessage> message = WebViewMessage::Parse(raw);
  if (!message || std::find(schemes_.begin(), schemes_.end(), message->scheme) == schemes_.end()) {
    return false;
  }
  MessageReceived.Raise(*message);
  return true;
}

void CanvasWebView::PostInitialized() {
  if (initialized_) return;
  initialized_ = true;
  // Set before the event is raised, so that handlers already find the initial address.
  currentUrl_ = initialUrl;
  Initialized.Raise();
}

void CanvasWebView::PostMessage(const std::string& text) {
  // Text posted before initialization is dropped, not queued.
  if (initialized_) MessageReceived.Raise(text);
}

}  // namespace Zuq::Engine
