#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/session.h"
#include "protocol/multi/multi.h"

namespace ZuqgNetworkClient::InternalApi {

// A plain session binding of the real-time protocol: each answer is read as a bare response
// header, with no frame around it (the real-time server's frames are RtPacketProcessor's). No
// pushes, nothing on disconnection; its requests time out only when its owner polls it.
class MultiAPI final : public Session {
 public:
  template <class T>
  using On = std::function<void(std::shared_ptr<const T>)>;

  explicit MultiAPI(std::shared_ptr<const Clock> clock = Clock::Steady());

  void Idol(On<Zuqg::Protocol::Multi::IdolResponse> onSuccess);
  void Hello(const std::vector<std::uint8_t>& agentToken,
             On<Zuqg::Protocol::Multi::HelloResponse> onSuccess);

 protected:
  void OnDisconnectedInternal() override {}
  Callback GetNotificationCallback(const ResponsePtr&) override { return nullptr; }
};

}  // namespace ZuqgNetworkClient::InternalApi
