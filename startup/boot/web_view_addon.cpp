/*
 * Connects web pages to the app: page messages become app actions in one component and account
 * tokens in the other. Each component prepares its view on waking and subscribes with a reference
 * to itself. WebViewAddon filters by message scheme and then acts on the path. LoginWebView checks
 * which page is showing before it parses a message and passes the token on to HookUrlScheme. The
 * error dialog is reached only through the world service, and the app quits even when no such
 * service is installed.
 */
#include "startup/boot/web_view_addon.h"

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/http/http_request.h"
#include "engine/localization/smart_format.h"
#include "engine/scene_object.h"
#include "foundation/async/disposable_routine.h"
#include "foundation/constants/client_response.h"
#include "foundation/constants/git_revision_hash.h"
#include "foundation/constants/message_scheme.h"
#include "foundation/settings/host_settings.h"
#include "startup/boot/error_dialog_hook.h"
#include "startup/boot/hook_url_scheme.h"

namespace {

// Takes the world and not the add-on, so nothing after the dialog wait touches the component or
// its web view.
Zuq::Engine::Routine ShowUpdateRequiredThenQuit(Zuq::Engine::World& world) {
  if (IErrorDialogHook* dialogs = IErrorDialogHook::Find(world)) {
    co_await dialogs->ShowRoutine(Util::ConnectionManagerResponse::UpdateRequiredError(), true);
  } else {
    world.Log().Error("エラーダイアログを表示できません: ダイアログがありません");
  }
  Zuq::Engine::Application::Of(world).Quit();
}

}  // namespace

IErrorDialogHook* IErrorDialogHook::Find(Zuq::Engine::World& world) {
  return world.FindService<IErrorDialogHook>();
}

std::string WebViewAddon::UserAgent(Zuq::Engine::World& world, std::string_view defaultUserAgent) {
  const Zuq::Engine::Application& application = Zuq::Engine::Application::Of(world);
  const Util::GitRevisionHashAsset* revision = Util::GitRevisionHashAsset::Singleton();
  // Without the revision asset a default GitRevisionHash supplies the text, so the user agent
  // keeps its four parts.
  std::string shortHash =
      revision ? revision->value.ShortValue() : Util::GitRevisionHash{}.ShortValue();
  const Zuq::Engine::FormatArgument arguments[] = {
      std::string(defaultUserAgent), application.version,
      std::string(Zuq::Engine::ToString(application.platform)), shortHash};
  return Zuq::Engine::SmartFormat("{0} ORVEX/{1}/{2}/{3}", arguments);
}

void WebViewAddon::OnWake() {
  Zuq::Engine::WebView* view = sceneObject().GetComponent<Zuq::Engine::WebView>();
  if (!view) {
    world().Log().Warning("WebViewAddon: ウェブビューがありません");
    return;
  }
  webView_ = view;
  view->SetBackButtonEnabled(false);
  view->RegisterUrlScheme(Util::MessageScheme::OriginalScheme);
  view->SetUserAgent(UserAgent(world(), view->GetDefaultUserAgent()));
  view->MessageReceived.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                            [this](const Zuq::Engine::WebViewMessage& m) { OnMessage(m); });
}

void WebViewAddon::OnMessage(const Zuq::Engine::WebViewMessage& message) {
  if (message.scheme != Util::MessageScheme::OriginalScheme) return;
  Zuq::Engine::WebView* view = webView_.Get();
  if (!view) return;
  if (message.path == "browser") {
    auto url = message.args.find("url");
    // The end test has to come first, because the later tests read through the iterator.
    if (url == message.args.end() || url->second.empty() || !Zuq::Engine::IsHttpUrl(url->second)) {
      world().Log().Warning("パラメータが無効です: " + message.rawMessage);
      return;
    }
    Zuq::Engine::Application::Of(world()).OpenUrl(url->second);
    return;
  }
  // Reached by every path except "browser", so an unknown command also empties and disables the
  // view before the update dialog starts.
  view->Load("");
  view->SetEnabled(false);
  if (message.path == "close") return;
  Util::RoutineExecution::DisposableRoutine::Start(ShowUpdateRequiredThenQuit(world()));
}

void LoginWebView::OnWake() {
  Zuq::Engine::CanvasWebView* view = canvasWebView.Get();
  if (!view) {
    world().Log().Warning("LoginWebView: ウェブビューがありません");
    return;
  }
  const Util::HostSettings* hosts = Util::HostSettings::Singleton();
  if (hosts) view->initialUrl = hosts->LoginUrlWebView().value_or("");
  // Subscribed before SetActive below, so an Initialized event raised by the activation is not
  // missed. Page messages are subscribed to only once the view reports that it is initialized.
  view->Initialized.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this), [this, view] {
    view->MessageReceived.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                              [this](const std::string& text) { OnMessage(text); });
  });
  view->sceneObject().SetActive(true);
}

void LoginWebView::OnMessage(const std::string& text) {
  Zuq::Engine::CanvasWebView* view = canvasWebView.Get();
  const Util::HostSettings* hosts = Util::HostSettings::Singleton();
  // The address is read when the message arrives, not when the view was opened, because the page
  // may have navigated since.
  if (!view || !hosts || !hosts->IsAccountPage(view->CurrentUrl())) {
    world().Log().Warning("ログインページ以外からのメッセージを無視しました: " +
                          Zuq::Engine::UrlHost(view ? view->CurrentUrl() : ""));
    return;
  }
  // With exceptions turned off, malformed text gives a discarded value. That value is not an
  // object, so it falls into the same warning as JSON of the wrong shape.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  auto value = message.is_object() ? message.find("value") : message.end();
  if (!message.is_object() || value == message.end() || !value->is_string()) {
    world().Log().Warning("ログインページのメッセージが無効です");
    return;
  }
  if (HookUrlScheme* hook = HookUrlScheme::Singleton()) {
    hook->Hook(HookUrlScheme::SenderType::WebView, value->get<std::string>());
  }
}
