#include "client/api_session.h"

#include <utility>

namespace ZuqgNetworkClient::InternalApi {

namespace A = Zuqg::Protocol::Api;

API::API(std::shared_ptr<const Clock> clock)
    : Session(std::make_shared<A::ProtocolDecoder>(), std::move(clock)) {}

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
