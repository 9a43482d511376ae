#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/session.h"
#include "protocol/api/api.h"

namespace ZuqgNetworkClient::InternalApi {

// The client's connection to the API server: operations with fresh request ids, the server's
// pushes routed to one field per push class, a CheckAlive keep-alive and the availability check.
// Callbacks run on the dispatcher thread, or on the polling thread for a time-out; the network
// client moves the ones scene code sees to the main thread.
class API final : public Session {
 public:
  template <class T>
  using On = std::function<void(std::shared_ptr<const T>)>;

  explicit API(std::shared_ptr<const Clock> clock = Clock::Steady());

  // Push fields: assigned once, before the first connection, and read when a push is delivered.
#define ZQ_API_PUSH_FIELD(Name, Resp) On<::Zuqg::Protocol::Api::Resp> Name;
  ZUQ_API_PUSHES(ZQ_API_PUSH_FIELD)
#undef ZQ_API_PUSH_FIELD

  void Hello(const std::vector<std::uint8_t>& agentToken,
             On<Zuqg::Protocol::Api::HelloResponse> onSuccess);
  void EnterLobby(std::int32_t areaId, On<Zuqg::Protocol::Api::EnterLobbyResponse> onSuccess,
                  On<Zuqg::Protocol::Api::EnterLobbyErrorResponse> onError);
  void EnterLobbySomewhere(On<Zuqg::Protocol::Api::EnterLobbySomewhereResponse> onSuccess,
                           On<Zuqg::Protocol::Api::EnterLobbySomewhereErrorResponse> onError);
  void LeaveBattle(On<Zuqg::Protocol::Api::LeaveBattleResponse> onSuccess,
                   On<Zuqg::Protocol::Api::LeaveBattleErrorResponse> onError);
  void RequestMatching(std::uint8_t roomId,
                       On<Zuqg::Protocol::Api::RequestMatchingResponse> onSuccess,
                       On<Zuqg::Protocol::Api::RequestMatchingErrorResponse> onError);

 protected:
  void OnDisconnectedInternal() override {}
  Callback GetNotificationCallback(const ResponsePtr& response) override;
  RequestPtr IssueKeepAliveRequest() override;
  bool IsServerAvailabilityCheckEnabled() const override {
    return true;
  }
};

}  // namespace ZuqgNetworkClient::InternalApi
