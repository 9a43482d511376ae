#include "client/api_session.h"

#include <cassert>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace ZuqgNetworkClient::InternalApi {

namespace A = Zuqg::Protocol::Api;

API::API(std::shared_ptr<const Clock> clock)
    : Session(std::make_shared<A::ProtocolDecoder>(), std::move(clock)) {}

Session::Callback API::GetNotificationCallback(const ResponsePtr& response) {
  return RoutePush(response);
}

Session::Callback API::RoutePush(const ResponsePtr& response) {
  if (!response) return nullptr;
  Callback route;
  A::Pushes::Visit(static_cast<std::uint16_t>(response->CmdId()), [&]<class Push>() {
    // The decoder made the object from this id, so it is of the row's class.
    using Resp = typename Push::Response;
    assert(typeid(*response) == typeid(Resp));
    // The field is read when the push is delivered, after the lock is released.
    route = [this, push = std::static_pointer_cast<const Resp>(response)] {
      if (const auto& field = PushField<Push>()) field(push);
    };
  });
  return route;
}

Session::RequestPtr API::IssueKeepAliveRequest() {
  return A::CheckAliveRequest::Make(IssueTaskId());
}

}  // namespace ZuqgNetworkClient::InternalApi
