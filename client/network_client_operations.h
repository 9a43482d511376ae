#pragma once

// The network client's two forms of every API operation, generated from the operation table
// (ZUQ_API_OPERATIONS) and the requests' field lists, as one base of NetworkClient:
//
//   client.GetAreaList(onSuccess, onError);            // callbacks run on the main thread
//   auto future = client.GetAreaListAsFuture();        // completes in a later frame
//   client.LocalChatWithType(clientTime, messageType, String240("hi"), onSuccess);
//
// Both forms take the same arguments as the API session's member of the same name. The callback
// form wraps each callback in its own LazyCallback on the client's main-thread queue and hands
// the wrappers to the session; the future form starts the callback form at once with the
// future's completions. So every outcome (the response, the error response, or none after a
// time-out, a loss, or a call while not connected) arrives in the client's per-frame step, never
// inside the call.

#include <memory>
#include <tuple>
#include <utility>

#include "client/api_session.h"
#include "client/util/client_future.h"

namespace ZuqgNetworkClient::detail {

// The future of an operation: one response class, or a response and an error response class.
template <class Op, bool = Op::kHasErrorResponse>
struct FutureOf {
  using type = util::FutureWithOneTypeResponse<typename Op::Response>;
};
template <class Op>
struct FutureOf<Op, true> {
  using type = util::FutureWithTwoTypeResponse<typename Op::Response, typename Op::ErrorResponse>;
};

// The caller's callback, moved to the main thread: invoking the result only queues the call.
template <class Client, class T>
InternalApi::On<T> OnMainThread(Client& client, InternalApi::On<T> callback) {
  return client.template GetLazyCallback<std::shared_ptr<const T>>(std::move(callback))
      ->AsCallback();
}

// One pair of members per operation; the primary template is the keep-alive's row, which has
// none.
#define ZQ_NETWORK_CLIENT_FORMS(Name, Req, Resp, Err)                                         \
  ZQ_API_OPERATION_GROUP(Name)                                                                \
  struct Name##Forms {};                                                                      \
  template <class Self, class... F, class... C>                                               \
  struct Name##Forms<Self, std::tuple<F...>, std::tuple<C...>> {                              \
    using Name##Future = typename FutureOf<::Zuqg::Protocol::Api::Ops::Name>::type;           \
    void Name(F... arguments, C... callbacks) {                                               \
      Self& self = static_cast<Self&>(*this);                                                 \
      self.API()->Name(std::move(arguments)..., OnMainThread(self, std::move(callbacks))...); \
    }                                                                                         \
    std::shared_ptr<Name##Future> Name##AsFuture(F... arguments) {                            \
      return Name##Future::Start(                                                             \
          [this](F... forwarded, C... completions) {                                          \
            Name(std::move(forwarded)..., std::move(completions)...);                         \
          },                                                                                  \
          std::move(arguments)...);                                                           \
    }                                                                                         \
  };
ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS)
#undef ZQ_NETWORK_CLIENT_FORMS

struct NoForms {};
#define ZQ_NETWORK_CLIENT_FORMS_BASE(Name, Req, Resp, Err) , public Name##Forms<Self>
// Every operation's two forms, as one base of the client. Self provides API() (its API session)
// and GetLazyCallback.
template <class Self>
struct NetworkClientOperations : NoForms ZUQ_API_OPERATIONS(ZQ_NETWORK_CLIENT_FORMS_BASE) {};
#undef ZQ_NETWORK_CLIENT_FORMS_BASE

}  // namespace ZuqgNetworkClient::detail
