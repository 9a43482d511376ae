#pragma once

// The two embedded web views, as data: nothing is rendered or run, but everything scene code
// sets is kept and every page event is posted by the program (or a test) through a Post... call.
//
// WebView (the first kind) loads pages, carries a user agent and a back-button switch, and
// hands the scene the page's URL-scheme messages ("scheme://path?name=value&..."), but only of
// the schemes registered with it (its own one from the start), as a real one does. CanvasWebView
// (the second kind, drawn into a canvas) opens its initial URL, says when it is initialized and
// passes the page's text messages. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace Zuq::Engine {

struct WebViewMessage {
  std::string scheme;
  std::string path;
  std::map<std::string, std::string, std::less<>> args;  // percent-decoded
  std::string rawMessage;

  // The parts of "scheme://path?name=value&..."; none without "://". The path and the values are
  // percent-decoded once ("+" stays "+"); a name given twice keeps its last value.
  static std::optional<WebViewMessage> Parse(std::string_view raw);
};

// "%2F" and the like made bytes again, once; a "%" not followed by two hexadecimal digits stays.
std::string PercentDecode(std::string_view text);

class WebView : public Component {
 public:
  static constexpr std::string_view kDefaultUserAgent =
      "Mozilla/5.0 (X11; Linux x86_64) ZuqHeadlessWebView/1.0";
  // The view's own message scheme, registered from the start.
  static constexpr std::string_view kDefaultScheme = "zuqview";

  void RegisterUrlScheme(std::string scheme) { schemes_.push_back(std::move(scheme)); }
  const std::vector<std::string>& UrlSchemes() const { return schemes_; }
  std::string_view GetDefaultUserAgent() const { return kDefaultUserAgent; }
  void SetUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }
  const std::string& UserAgent() const { return userAgent_; }
  void SetBackButtonEnabled(bool enabled) { backButtonEnabled_ = enabled; }
  bool BackButtonEnabled() const { return backButtonEnabled_; }

  // Opens `url` ("" or "about:blank" empties the view).
  void Load(std::string url);
  const std::string& CurrentUrl() const { return currentUrl_; }
  // Every URL loaded, in order, by Load and by the page.
  const std::vector<std::string>& LoadedUrls() const { return loadedUrls_; }

  Event<const WebViewMessage&> MessageReceived;

  // The page navigated to `url` by itself.
  void PostNavigated(std::string url);
  // The page sent `raw`; raised only when it parses and its scheme is registered. True when it
  // was raised.
  bool PostMessage(std::string_view raw);

 private:
  std::vector<std::string> schemes_{std::string(kDefaultScheme)};
  std::string userAgent_{kDefaultUserAgent};
  bool backButtonEnabled_ = true;
  std::string currentUrl_;
  std::vector<std::string> loadedUrls_;
};

class CanvasWebView : public Component {
 public:
  // Opened when the view is initialized.
  std::string initialUrl;

  bool IsInitialized() const { return initialized_; }
  const std::string& CurrentUrl() const { return currentUrl_; }

  Event<> Initialized;
  Event<const std::string&> MessageReceived;

  // The view finished initializing: it shows `initialUrl` and raises Initialized (once).
  void PostInitialized();
  void PostNavigated(std::string url) { currentUrl_ = std::move(url); }
  // The page sent a text message; ignored before the view is initialized.
  void PostMessage(const std::string& text);

 private:
  bool initialized_ = false;
  std::string currentUrl_;
};

}  // namespace Zuq::Engine
