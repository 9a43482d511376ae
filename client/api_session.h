#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/session.h"
#include "protocol/api/api.h"

namespace ZuqgNetworkClient::InternalApi {

// A callback that receives one response of type T, or none when the request got no answer.
template <class T>
using On = std::function<void(std::shared_ptr<const T>)>;

// What every API operation's members are made of, derived from its row in ZUQ_API_OPERATIONS and
// from its request's field list, so that no parameter list is written twice.
namespace OperationTraits {

namespace P = ::Zuqg::Protocol;

// The keep-alive is the session's own request, not an operation callers send.
template <class Op>
inline constexpr bool kIsOperation =
    !std::is_same_v<typename Op::Request, P::Api::CheckAliveRequest>;

// The arguments: the request's body fields in wire order (void for the keep-alive).
template <class Op>
using Arguments =
    std::conditional_t<kIsOperation<Op>, P::Wire::FieldTypes<typename Op::Request>, void>;

// The callbacks: onSuccess and, where the command has an error response class, onError.
template <class Op, bool = Op::kHasErrorResponse>
struct CallbacksOf {
  using type = std::tuple<On<typename Op::Response>>;
};
template <class Op>
struct CallbacksOf<Op, true> {
  using type = std::tuple<On<typename Op::Response>, On<typename Op::ErrorResponse>>;
};
template <class Op>
using Callbacks = typename CallbacksOf<Op>::type;

template <class List>
constexpr std::size_t Count(bool twoCallbacks) {
  std::size_t n = 0;
  List::ForEach([&]<class Op>() {
    if (kIsOperation<Op> && Op::kHasErrorResponse == twoCallbacks) ++n;
  });
  return n;
}

}  // namespace OperationTraits

static_assert(OperationTraits::Count<Zuqg::Protocol::Api::Operations>(true) == 41,
              "41 operations take a success and an error callback");
static_assert(OperationTraits::Count<Zuqg::Protocol::Api::Operations>(false) == 44,
              "44 operations take one callback");

namespace detail {

// Lets the generated members reach the session's private send step.
struct OperationAccess {
  template <class Op, class Self, class... F, class... C>
  static void Send(Self& self, std::tuple<F...>&& arguments, C&&... callbacks) {
    self.template SendOperation<Op>(std::move(arguments), std::forward<C>(callbacks)...);
  }
};

// The head of a generated member group of one operation row (`Ops::Name`): its arguments and
// callbacks as defaults, which the group's partial specialisation takes apart as packs (a
// keep-alive row gives void and so matches no specialisation).
#define ZQ_OPERATION_GROUP(Ops, Name)                                                          \
  template <class Self,                                                                        \
            class F = ::ZuqgNetworkClient::InternalApi::OperationTraits::Arguments<Ops::Name>, \
            class C = ::ZuqgNetworkClient::InternalApi::OperationTraits::Callbacks<Ops::Name>>
#define ZQ_API_OPERATION_GROUP(Name) ZQ_OPERATION_GROUP(::Zuqg::Protocol::Api::Ops, Name)

// One member per operation: `Name(fields..., onSuccess[, onError])`. The primary template is
// the keep-alive's row, which has no member.
#define ZQ_INTERNAL_API_METHOD(Name, Req, Resp, Err)                            \
  ZQ_API_OPERATION_GROUP(Name)                                                  \
  struct Name##Method {};                                                       \
  template <class Self, class... F, class... C>                                 \
  struct Name##Method<Self, std::tuple<F...>, std::tuple<C...>> {               \
    void Name(F... arguments, C... callbacks) {                                 \
      OperationAccess::Send<::Zuqg::Protocol::Api::Ops::Name>(                  \
          static_cast<Self&>(*this), std::tuple<F...>(std::move(arguments)...), \
          std::move(callbacks)...);                                             \
    }                                                                           \
  };
ZUQ_API_OPERATIONS(ZQ_INTERNAL_API_METHOD)
#undef ZQ_INTERNAL_API_METHOD

struct NoMethods {};
#define ZQ_INTERNAL_API_BASE(Name, Req, Resp, Err) , public Name##Method<Self>
// Every operation's member, as one base of the session.
template <class Self>
struct Methods : NoMethods ZUQ_API_OPERATIONS(ZQ_INTERNAL_API_BASE) {};
#undef ZQ_INTERNAL_API_BASE

}  // namespace detail

// The client's connection to the API server: one member per operation of ZUQ_API_OPERATIONS,
// named after it, taking the request's body fields in wire order and then onSuccess and, where
// the command has an error response class, onError (`GetAreaList(onSuccess, onError)`,
// `ReserveFixedSeat(areaType, areaId, venue, screen, seatNum, onSuccess, onError)`,
// `LocalChat(message, onSuccess)`). Each draws a fresh request id and returns at once; exactly
// one callback runs later, once: the response, the error response, or none (no answer within the
// time-out, the connection lost, or not connected when called). A status other than 0 reaches
// onError as the header-only error response, or, for a command without one, onSuccess as the
// response carrying the status.
//
// The server's pushes go to one field per push class; the session sends a CheckAlive keep-alive
// and disconnects after a silence (the availability check). Callbacks run on the dispatcher
// thread, or on the polling thread for a time-out; the network client moves the ones scene code
// sees to the main thread.
class API final : public Session, public detail::Methods<API> {
 public:
  template <class T>
  using On = InternalApi::On<T>;

  explicit API(std::shared_ptr<const Clock> clock = Clock::Steady());

  // Push fields: assigned once, before the first connection, and read when a push is delivered.
#define ZQ_API_PUSH_FIELD(Name, Resp, Route) On<::Zuqg::Protocol::Api::Resp> Name;
  ZUQ_API_PUSHES(ZQ_API_PUSH_FIELD)
#undef ZQ_API_PUSH_FIELD

  // The field of the push row `Push` (a Zuqg::Protocol::Api::Ops type).
  template <class Push>
  On<typename Push::Response>& PushField();

  // The delivery of a push decoded from this session's connection: found by its command id in
  // the push table, it calls the push's field when run. Null for an id of no push.
  Callback RoutePush(const ResponsePtr& response);

 protected:
  void OnDisconnectedInternal() override {}
  Callback GetNotificationCallback(const ResponsePtr& response) override;
  RequestPtr IssueKeepAliveRequest() override;
  bool IsServerAvailabilityCheckEnabled() const override {
    return true;
  }

 private:
  friend struct detail::OperationAccess;

  // The one send step of every operation: the id first, then the request with the arguments as
  // its fields in order, handed to the session with its callbacks.
  template <class Op, class... F, class... C>
  void SendOperation(std::tuple<F...>&& arguments, C&&... callbacks) {
    const std::int64_t id = IssueTaskId();
    RequestPtr request = std::apply(
        [id](F&... argument) { return Op::Request::Make(id, std::move(argument)...); }, arguments);
    if constexpr (Op::kHasErrorResponse) {
      Send<typename Op::Response, typename Op::ErrorResponse>(std::move(request),
                                                              std::forward<C>(callbacks)...);
    } else {
      Send<typename Op::Response>(std::move(request), std::forward<C>(callbacks)...);
    }
  }
};

#define ZQ_API_PUSH_FIELD_OF(Name, Resp, Route)        \
  template <>                                          \
  inline API::On<::Zuqg::Protocol::Api::Resp>&         \
  API::PushField<::Zuqg::Protocol::Api::Ops::Name>() { \
    return Name;                                       \
  }
ZUQ_API_PUSHES(ZQ_API_PUSH_FIELD_OF)
#undef ZQ_API_PUSH_FIELD_OF

}  // namespace ZuqgNetworkClient::InternalApi
