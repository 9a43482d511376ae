#pragma once

// What every in-app web view of the first kind carries: no hardware back button, our message
// scheme, a user agent that names the app ("<default> ORVEX/<version>/<platform>/<revision>"),
// and the page commands of that scheme: "browser" opens the message's "url" (http or https
// only) in the external browser; "close" empties and disables the view; any other command is
// the page saying the client is outdated: the view closes, the update-required dialog shows
// and the app quits once it is closed. Runs after every other component (order 100).

#include "engine/component.h"
#include "engine/web/web_view.h"

class WebViewAddon : public Zuq::Engine::Component {
 public:
  static constexpr int kExecutionOrder = 100;
  int ExecutionOrder() const override { return kExecutionOrder; }

  // The user agent of a view whose own default is `defaultUserAgent`.
  static std::string UserAgent(Zuq::Engine::World& world, std::string_view defaultUserAgent);

 protected:
  void OnWake() override;

 private:
  void OnMessage(const Zuq::Engine::WebViewMessage& message);
  Zuq::Engine::Ref<Zuq::Engine::WebView> webView_;
};

// The login page in the canvas web view: its initial URL is the host settings' login page for
// the in-app view, and each of its messages is JSON whose text member "value" is the encoded
// token, handed to the hook. Only a view showing a page of an account host is listened to;
// anything else, and a message that is not such JSON, is logged (without its text) and ignored.
class LoginWebView : public Zuq::Engine::Component {
 public:
  Zuq::Engine::Ref<Zuq::Engine::CanvasWebView> canvasWebView;

 protected:
  void OnWake() override;

 private:
  void OnMessage(const std::string& text);
};
