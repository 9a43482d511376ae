/*
 * Applies id notifications to scene effects. The first frame finds the network client through the
 * world's connection hook and subscribes to it; each push then runs down the settings list, where
 * a matching entry reads its bit and the entry's action decides whether Switch is called and with
 * which state. Destruction takes the subscription back.
 */
#include "world/events/effect_notification_handler.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "client/network_client.h"
#include "engine/assets/asset_catalog.h"
#include "engine/world.h"
#include "foundation/core/scene_hooks.h"

namespace Scenes::Field {

using Action = EffectNotificationHandler::EffectSettings::Action;

void EffectNotificationHandler::IdNotificationHandler(
    const Zuqg::Protocol::Api::IdNotificationResponse& notification) {
  for (const EffectSettings& settings : effectSettingsList) {
    if (settings.notificationId != notification.Nid) continue;
    const bool bit = ReadBit(notification.MsgId, settings.messageBit);
    switch (settings.action) {
      case Action::ValueDependent:
        Switch(settings, bit);
        break;
      case Action::Enable:
        // A clear bit leaves the effect as it is; only ValueDependent turns a clear bit into off.
        if (bit) Switch(settings, true);
        break;
      case Action::Disable:
        if (bit) Switch(settings, false);
        break;
      default:
        throw std::out_of_range("EffectNotificationHandler: unknown action " +
                                std::to_string(static_cast<std::int32_t>(settings.action)));
    }
  }
}

void EffectNotificationHandler::Switch(const EffectSettings& settings, bool on) {
  Zuq::Engine::SceneObject* effect = settings.effectObject.Get();
  if (!effect) return;
  if (!effect->IsTemplate()) {
    effect->SetActive(on);
    return;
  }
  if (!on) return;
  Zuq::Engine::SceneObject* parent = settings.parent.Get();
  Zuq::Engine::AssetCatalog::Of(world()).Instantiate(*effect,
                                                     parent ? &parent->transform() : nullptr);
}

void EffectNotificationHandler::OnFirstFrame() {
  auto* source = Util::FindHook<Util::IConnectionSource>(world());
  ZuqgNetworkClient::NetworkClient* client = source ? source->Client() : nullptr;
  if (!client) {
    world().Log().Warning(Name() + ": NetworkClient がありません。");
    return;
  }
  networkClient_ = client;
  // The lambda holds a Ref and not a bare `this`, so a push delivered after the handler is gone
  // finds null and is dropped.
  notificationToken_ = client->OnIdNotification.Subscribe(
      [self = Zuq::Engine::Ref<EffectNotificationHandler>(this)](
          std::shared_ptr<const Zuqg::Protocol::Api::IdNotificationResponse> push) {
        if (auto* handler = self.Get(); handler && push) handler->IdNotificationHandler(*push);
      });
}

void EffectNotificationHandler::OnDestroyed() {
  // Null when no client was found in the first frame or when it went before the handler; there is
  // nothing to unsubscribe then.
  if (auto* client = networkClient_.Get()) client->OnIdNotification.Unsubscribe(notificationToken_);
  networkClient_ = nullptr;
}

}  // namespace Scenes::Field
