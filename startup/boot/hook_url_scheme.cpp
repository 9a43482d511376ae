/*
 * Both token sources end in SetParameter, which replaces whatever was stored and raises the event
 * only from the first frame on. A link given at launch takes the same route as one that arrives
 * later, so waking feeds it in before it subscribes.
 */
#include "startup/boot/hook_url_scheme.h"

#include "engine/application.h"
#include "engine/web/web_view.h"

std::optional<std::string> HookUrlScheme::DeepLinkValue(std::string_view url) {
  std::size_t separator = url.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  return Zuq::Engine::PercentDecode(url.substr(separator + 3));
}

void HookUrlScheme::Hook(SenderType senderType, std::string value) {
  SetParameter(HookParameter(senderType, std::move(value)));
}

void HookUrlScheme::SetParameter(HookParameter parameter) {
  parameterInternal_ = std::move(parameter);
  if (isReady_) onUrlSchemeHooked.Raise(*parameterInternal_);
}

void HookUrlScheme::OnDeepLink(const std::string& url) {
  std::optional<std::string> value = DeepLinkValue(url);
  if (!value) {
    // The link itself is not logged: it may still carry a token.
    world().Log().Warning("ディープリンクを無視しました: \"://\" がありません");
    return;
  }
  SetParameter(HookParameter(SenderType::DeepLink, std::move(*value)));
}

void HookUrlScheme::OnWake() {
  SingletonComponent::OnWake();
  if (!IsRegistered()) return;
  Zuq::Engine::Application& application = Zuq::Engine::Application::Of(world());
  if (!application.launchUrl.empty()) OnDeepLink(application.launchUrl);
  // Bound to this component: the listener goes when it is destroyed.
  application.DeepLinkActivated.Add(Zuq::Engine::Ref<Zuq::Engine::Object>(this),
                                    [this](const std::string& url) { OnDeepLink(url); });
}

void HookUrlScheme::OnFirstFrame() {
  SingletonComponent::OnFirstFrame();
  isReady_ = true;
  // Delivery does not clear the parameter: Parameter() goes on returning it until Reset or a newer
  // value.
  if (parameterInternal_) onUrlSchemeHooked.Raise(*parameterInternal_);
}
