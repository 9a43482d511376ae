#pragma once

// The two forms in which the network client offers a session's operations to scene code, made
// from a family's operation table (one row per operation):
//
//   client.EnterApi(onSuccess, onError);       // callbacks run on the main thread
//   auto future = client.EnterApiAsFuture();   // completes in a later frame
//
// Both take the same arguments as the session's member of the same name (the request's fields in
// wire order). The callback form wraps each callback in its own LazyCallback on the client's
// main-thread queue and hands the wrappers to the session; the future form starts the callback
// form at once with the future's completions. So every outcome (the response, the error
// response, or none after a time-out, a loss, or a call while not connected) arrives in the
// client's per-frame step, never inside the call.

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

}  // namespace ZuqgNetworkClient::detail

// ZQ_SESSION_FORMS(Ops, Accessor, Name, Mixin): the mixin `Mixin<Self>` holding both forms of the
// operation `Ops::Name`, sent through `self.Accessor()` (a pointer to the session). Its primary
// template, which has no members, is for a row whose Arguments are void (the keep-alive). The
// members are defined outside the class, so not inline: a client that declares the mixins'
// instantiation extern (the network client does, for every API operation) compiles each
// operation's send path once, and a caller's translation unit only calls it.
#define ZQ_SESSION_FORMS(Ops, Accessor, Name, Mixin)                                           \
  ZQ_OPERATION_GROUP(Ops, Name)                                                                \
  struct Mixin {};                                                                             \
  template <class Self, class... F, class... C>                                                \
  struct Mixin<Self, std::tuple<F...>, std::tuple<C...>> {                                     \
    using Name##Future = typename ::ZuqgNetworkClient::detail::FutureOf<Ops::Name>::type;      \
    void Name(F... arguments, C... callbacks);                                                 \
    std::shared_ptr<Name##Future> Name##AsFuture(F... arguments);                              \
  };                                                                                           \
  template <class Self, class... F, class... C>                                                \
  void Mixin<Self, std::tuple<F...>, std::tuple<C...>>::Name(F... arguments, C... callbacks) { \
    Self& self = static_cast<Self&>(*this);                                                    \
    self.Accessor()->Name(std::move(arguments)..., ::ZuqgNetworkClient::detail::OnMainThread(  \
                                                       self, std::move(callbacks))...);        \
  }                                                                                            \
  template <class Self, class... F, class... C>                                                \
  auto Mixin<Self, std::tuple<F...>, std::tuple<C...>>::Name##AsFuture(F... arguments)         \
      ->std::shared_ptr<Name##Future> {                                                        \
    return Name##Future::Start(                                                                \
        [this](F... forwarded, C... completions) {                                             \
          Name(std::move(forwarded)..., std::move(completions)...);                            \
        },                                                                                     \
        std::move(arguments)...);                                                              \
  }
