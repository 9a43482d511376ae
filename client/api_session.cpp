#include "client/api_session.h"

#include <utility>

namespace ZuqgNetworkClient::InternalApi {

namespace A = Zuqg::Protocol::Api;

API::API(std::shared_ptr<const Clock> clock)
    : Session(std::make_shared<A::ProtocolDecoder>(), std::move(clock)) {}

void API::Hello(const std::vector<std::uint8_t>& agentToken, On<A::HelloResponse> onSuccess) {
  Send<A::HelloResponse>(A::HelloRequest::Make(IssueTaskId(), agentToken), std::move(onSuccess));
}

void API::EnterLobby(std::int32_t areaId, On<A::EnterLobbyResponse> onSuccess,
                     On<A::EnterLobbyErrorResponse> onError) {
  Send<A::EnterLobbyResponse, A::EnterLobbyErrorResponse>(
      A::EnterLobbyRequest::Make(IssueTaskId(), areaId), std::move(onSuccess), std::move(onError));
}

void API::EnterLobbySomewhere(On<A::EnterLobbySomewhereResponse> onSuccess,
                              On<A::EnterLobbySomewhereErrorResponse> onError) {
  Send<A::EnterLobbySomewhereResponse, A::EnterLobbySomewhereErrorResponse>(
      A::EnterLobbySomewhereRequest::Make(IssueTaskId()), std::move(onSuccess), std::move(onError));
}

void API::LeaveBattle(On<A::LeaveBattleResponse> onSuccess,
                      On<A::LeaveBattleErrorResponse> onError) {
  Send<A::LeaveBattleResponse, A::LeaveBattleErrorResponse>(
      A::LeaveBattleRequest::Make(IssueTaskId()), std::move(onSuccess), std::move(onError));
}

void API::RequestMatching(std::uint8_t roomId, On<A::RequestMatchingResponse> onSuccess,
                          On<A::RequestMatchingErrorResponse> onError) {
  Send<A::RequestMatchingResponse, A::RequestMatchingErrorResponse>(
      A::RequestMatchingRequest::Make(IssueTaskId(), roomId), std::move(onSuccess),
      std::move(onError));
}

Session::Callback API::GetNotificationCallback(const ResponsePtr& response) {
  if (!response) return nullptr;
    // The field is read when the push is delivered, after the lock is released.
#define ZQ_API_PUSH_ROUTE(Name, Resp)                                   \
  if (auto push = std::dynamic_pointer_cast<const A::Resp>(response)) { \
    return [this, push] {                                               \
      if (Name) Name(push);                                             \
    };                                                                  \
  }
  ZUQ_API_PUSHES(ZQ_API_PUSH_ROUTE)
#undef ZQ_API_PUSH_ROUTE
  return nullptr;
}

Session::RequestPtr API::IssueKeepAliveRequest() {
  return A::CheckAliveRequest::Make(IssueTaskId());
}

}  // namespace ZuqgNetworkClient::InternalApi
