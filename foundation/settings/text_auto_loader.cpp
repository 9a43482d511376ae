/*
 * Keeps at most one download routine going and hands its result to the subscribers. Loads begin in
 * StartLoad, reached from the first frame and from matching notifications, and it replaces the
 * routine held in loadRoutine_. A successful body is stored in text_ and raised through onUpdate_;
 * AddOnUpdate reads text_ to bring a late subscriber up to date.
 */
#include "foundation/settings/text_auto_loader.h"

#include <algorithm>
#include <exception>

#include "client/network_client.h"
#include "engine/http/http_request.h"
#include "foundation/core/scene_hooks.h"
#include "foundation/settings/host_settings.h"

namespace Util {

// Without a settings singleton the result is nullopt, which LoadRoutine takes as nothing to fetch.
std::optional<std::string> TextAutoLoader::Url() const {
  const HostSettings* settings = HostSettings::Singleton();
  return settings ? settings->GetUrl(id) : std::nullopt;
}

TextAutoLoader::Token TextAutoLoader::AddOnUpdate(Zuq::Engine::Ref<Zuq::Engine::Object> owner,
                                                  Handler handler) {
  // One subscriber's fault must not leave the others with a stale text.
  Handler guarded = [this, handler = std::move(handler)](const std::string& text) {
    try {
      handler(text);
    } catch (const std::exception& e) {
      world().Log().Error("TextAutoLoader \"" + id +
                          "\" の購読者でエラーが発生しました: " + e.what());
    }
  };
  // This goes through the guard too, so a handler that throws on the present text is still
  // subscribed below.
  if (text_) guarded(*text_);
  return onUpdate_.Add(std::move(owner), std::move(guarded));
}

void TextAutoLoader::StartLoad() {
  CancelLoad();
  loadRoutine_ = StartRoutine(LoadRoutine(Url()));
}

void TextAutoLoader::CancelLoad() {
  if (loadRoutine_) StopRoutine(*loadRoutine_);
  loadRoutine_.reset();
}

void TextAutoLoader::IdNotificationHandler(
    const Zuqg::Protocol::Api::IdNotificationResponse& notification) {
  // MsgId is read as a bit set: with mask 0b0110, 0b0100 shares a bit and reloads, while 0b1001
  // gives 0 and is ignored. The default mask of 0 matches nothing.
  if (notification.Nid == kResourceFileUpdated &&
      (static_cast<std::uint64_t>(notification.MsgId) & notificationMessageMask) != 0) {
    StartLoad();
  }
}

void TextAutoLoader::OnFirstFrame() {
  StartLoad();
  auto* source = FindHook<IConnectionSource>(world());
  ZuqgNetworkClient::NetworkClient* client = source ? source->Client() : nullptr;
  if (!client) return;
  networkClient_ = client;
  notificationToken_ = client->OnIdNotification.Subscribe(
      [this](std::shared_ptr<const Zuqg::Protocol::Api::IdNotificationResponse> push) {
        if (push) IdNotificationHandler(*push);
      });
}

void TextAutoLoader::OnDestroyed() {
  if (auto* client = networkClient_.Get()) client->OnIdNotification.Unsubscribe(notificationToken_);
  IndexedComponent::OnDestroyed();
}

Zuq::Engine::Routine TextAutoLoader::LoadRoutine(std::optional<std::string> url) {
  if (!url) co_return;
  for (;;) {
    Zuq::Engine::HttpRequest request = Zuq::Engine::HttpRequest::Get(world(), *url);
    co_await request;
    if (request.Outcome() == Zuq::Engine::HttpOutcome::Success) {
      // Stored before the event is raised, so a handler that reads Text() sees the new text.
      text_ = request.Body();
      request.Dispose();
      std::string text = *text_;
      onUpdate_.Raise(text);
      co_return;
    }
    request.Dispose();
    // The lower bound keeps an interval of 0 from asking a failing server again without a pause.
    // An earlier text stays in text_ meanwhile.
    co_await Zuq::Engine::WaitSeconds{static_cast<double>(std::max(1, retryIntervalInSeconds))};
  }
}

}  // namespace Util
