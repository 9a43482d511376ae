#pragma once

// Switches scene effects when the API server sends an id notification: each entry of the list
// whose notification id matches reads one bit of the notification's 64-bit message id and
// switches its effect by it. A scene object is switched by its active state; a catalogue
// template is copied when switched on (each time, under `parent` or at the top of the active
// scene; the copies are the scene's) and switching it off does nothing.
//
// Main thread only: notifications arrive through the network client's main-thread queue.

#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/scene_object.h"
#include "protocol/api/notifications.h"

namespace ZuqgNetworkClient {
class NetworkClient;
}

namespace Scenes::Field {

class EffectNotificationHandler : public Zuq::Engine::Component {
 public:
  struct EffectSettings {
    enum class Action : std::int32_t { ValueDependent = 0, Enable = 1, Disable = 2 };

    Action action = Action::ValueDependent;
    std::int16_t notificationId = 0;  // the Nid to react to
    // The bit of MsgId, 0 the least significant; only its low six bits count (67 and -61 both
    // read bit 3).
    std::int32_t messageBit = 0;
    Zuq::Engine::Ref<Zuq::Engine::SceneObject> effectObject;
    // The object whose transform copies of a template go under; none: the top of the scene.
    Zuq::Engine::Ref<Zuq::Engine::SceneObject> parent;
  };

  std::vector<EffectSettings> effectSettingsList;

  // Applies the entries of `notification.Nid` in list order. An entry whose action is none of
  // the three throws std::out_of_range (the entries before it have been applied).
  void IdNotificationHandler(const Zuqg::Protocol::Api::IdNotificationResponse& notification);

  static bool ReadBit(std::int64_t msgId, std::int32_t messageBit) {
    return ((static_cast<std::uint64_t>(msgId) >> (static_cast<std::uint32_t>(messageBit) & 63u)) &
            1u) != 0;
  }

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void Switch(const EffectSettings& settings, bool on);

  Zuq::Engine::Ref<ZuqgNetworkClient::NetworkClient> networkClient_;
  std::uint64_t notificationToken_ = 0;
};

}  // namespace Scenes::Field
