#include "client/multi_api.h"

#include <utility>

namespace ZuqgNetworkClient::InternalApi {

namespace M = Zuqg::Protocol::Multi;

MultiAPI::MultiAPI(std::shared_ptr<const Clock> clock)
    : Session(std::make_shared<M::MultiProtocolDecoder>(), std::move(clock)) {}

void MultiAPI::Idol(On<M::IdolResponse> onSuccess) {
  Send<M::IdolResponse>(M::IdolRequest::Make(IssueTaskId()), std::move(onSuccess));
}

void MultiAPI::Hello(const std::vector<std::uint8_t>& agentToken, On<M::HelloResponse> onSuccess) {
  Send<M::HelloResponse>(M::HelloRequest::Make(IssueTaskId(), agentToken), std::move(onSuccess));
}

}  // namespace ZuqgNetworkClient::InternalApi
