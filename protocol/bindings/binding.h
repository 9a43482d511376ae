#pragma once

// What every generated client binding shares: one server connection with its socket actor,
// pump and dispatcher; requests stamped with a plain per-binding counter; every reply handed to
// the one callback last stored for its class. No request-id matching, no time-out, no
// keep-alive: the bindings are the simple clients of each protocol, beside the sessions.
//
// Threads: the binding owns its pump and (in actor mode) its dispatcher; each is joined when the
// next `Connect` replaces it or when the binding ends. One lock guards the state, the handler
// fields and the counter, so operations may come from any thread; callbacks run without it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "comm/actor.h"
#include "comm/certificate_validator.h"
#include "comm/decoder.h"
#include "comm/ip_end_point.h"
#include "comm/matcher.h"
#include "comm/message.h"
#include "comm/message_handler.h"
#include "comm/tcp.h"
#include "protocol/operations.h"
#include "protocol/wire.h"

namespace Zuqg::Protocol::Bindings {

namespace Comm = ::Zuq::Comm;

// The binding's own connection state (not the sessions' one; never converted into it).
enum class SocketState : std::int32_t {
  Connecting = 0,
  Connected = 1,
  Disconnecting = 2,
  Disconnected = 3,
};

// A callback taking one response class.
template <class Resp>
using Callback = std::function<void(const std::shared_ptr<const Resp>&)>;

class BindingCore {
 public:
  using SocketState = Bindings::SocketState;
  using Action = std::function<void()>;

  BindingCore(const BindingCore&) = delete;
  BindingCore& operator=(const BindingCore&) = delete;
  virtual ~BindingCore();

  SocketState State() const;
  bool UseSSL() const;
  void UseSSL(bool value);
  std::shared_ptr<Comm::CertificateValidator> Validator() const;
  void Validator(std::shared_ptr<Comm::CertificateValidator> validator);
  bool UseV6() const;
  void UseV6(bool value);
  bool UsePolling() const;
  void UsePolling(bool value);

  // Opens the connection unless one is open or opening (then the call and its callbacks are
  // ignored). Both callbacks are required; they run on the dispatcher (in polling mode inside
  // `Polling`).
  virtual void Connect(const std::string& hostAddr, std::int32_t port, Action onConnected,
                       Action onDisconnected);
  virtual void Connect(const Comm::IPEndPoint& hostAddr, std::int32_t port, Action onConnected,
                       Action onDisconnected);
  // Closes an open connection, after dispatching what arrived so far in polling mode.
  void Disconnect();
  // In polling mode, dispatches everything received so far on the calling thread.
  void Polling();

 protected:
  BindingCore() = default;
  // Ends the connection's threads; no callback runs afterwards. The most derived binding calls
  // it first thing in its destructor, before the members its dispatch reads are gone.
  void Shutdown();

  // The decoder each new connection's pump gets.
  virtual std::shared_ptr<Comm::Decoder> MakeDecoder() const = 0;
  // The class-by-class dispatch of a response: true when the message is one of the binding's
  // classes (whether or not a callback ran). Called without the lock.
  virtual bool DispatchResponse(const Comm::Msg& message) = 0;
  // The dispatcher's receive function: socket notices, then responses.
  virtual Comm::Matcher MessageDispatch(const Comm::ActorRefPtr& sender, const Comm::Msg& message);

  // The send step of every operation: when a connection is open, runs `store` under the lock,
  // takes the next counter value, and tells the pump the request `make` builds with it. Does
  // nothing at all otherwise.
  void Send(const std::function<void()>& store,
            const std::function<std::shared_ptr<Comm::Request>(std::int64_t)>& make);
  // The next counter value (the counter starts at 1 and never resets).
  std::int64_t Timestamp();

  // The socket of the connection just started by `Connect`, or null when the call was ignored.
  std::shared_ptr<Comm::Tcp> StartConnection(
      const std::variant<std::string, Comm::IPEndPoint>& target, std::int32_t port,
      Action onConnected, Action onDisconnected);
  // The dispatcher of the current connection (null before the first `Connect`).
  Comm::ActorRefPtr Context() const;

  // Guards everything below and the derived bindings' handler fields.
  mutable std::mutex mutex_;

 private:
  Comm::Matcher OnSocketMessage(const Comm::ActorRefPtr& sender, Comm::SocketMessage event);

  std::shared_ptr<Comm::TcpHolder> tcp_ = std::make_shared<Comm::TcpHolder>();
  Comm::ActorRefPtr context_;
  std::int64_t timestamp_ = 1;
  SocketState state_ = SocketState::Disconnected;
  Comm::ActorRefPtr handler_;  // the pump's reference while a connection is open, else null
  bool useSsl_ = false;
  std::shared_ptr<Comm::CertificateValidator> validator_;
  bool useV6_ = false;
  bool usePolling_ = false;
  Action onConnected_;
  Action onDisconnected_;
  // The owners of the current connection's threads.
  Comm::ActorHandle pump_;
  Comm::ActorHandle dispatcher_;
};

namespace Detail {

template <class... Lists>
struct Concat;
template <>
struct Concat<> {
  using type = TypeList<>;
};
template <class... A>
struct Concat<TypeList<A...>> {
  using type = TypeList<A...>;
};
template <class... A, class... B, class... Rest>
struct Concat<TypeList<A...>, TypeList<B...>, Rest...> {
  using type = typename Concat<TypeList<A..., B...>, Rest...>::type;
};

// The classes one row dispatches: its reply, then its error reply when it has one.
template <class Row>
using RowClasses = std::conditional_t<Row::kHasErrorResponse,
                                      TypeList<typename Row::Response, typename Row::ErrorResponse>,
                                      TypeList<typename Row::Response>>;

template <class List>
struct ClassesOf;
template <class... Rows>
struct ClassesOf<TypeList<Rows...>> {
  using type = typename Concat<RowClasses<Rows>...>::type;
};

template <class List>
struct HandlerTuple;
template <class... C>
struct HandlerTuple<TypeList<C...>> {
  using type = std::tuple<Callback<C>...>;
};

}  // namespace Detail

// The binding of one family: a handler field per response class in table order (each reply
// before its error reply, then the pushes), and the generic operation and push setter that the
// families' tables expand into named members.
template <class DecoderT, class Operations, class Pushes>
class Binding : public BindingCore {
 public:
  // All the classes dispatched, in dispatch order.
  using Classes = typename Detail::Concat<typename Detail::ClassesOf<Operations>::type,
                                          typename Detail::ClassesOf<Pushes>::type>::type;

 protected:
  Binding() = default;

  // Sends the operation `Op`: the request's fields in wire order, then `onSuccess` and, when the
  // operation has an error reply, `onError`.
  template <class Op, class... A>
  void Call(A&&... args) {
    constexpr std::size_t kCallbacks = Op::kHasErrorResponse ? 2 : 1;
    static_assert(
        sizeof...(A) == std::tuple_size_v<Wire::FieldTypes<typename Op::Request>> + kCallbacks,
        "give the request's fields in order, then the callbacks");
    auto all = std::forward_as_tuple(std::forward<A>(args)...);
    constexpr std::size_t kFields = sizeof...(A) - kCallbacks;
    Callback<typename Op::Response> onSuccess = std::get<kFields>(all);
    const auto make = [&](std::int64_t timestamp) -> std::shared_ptr<Comm::Request> {
      return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return Op::Request::Make(timestamp, std::get<I>(all)...);
      }
      (std::make_index_sequence<kFields>{});
    };
    if constexpr (Op::kHasErrorResponse) {
      Callback<typename Op::ErrorResponse> onError = std::get<kFields + 1>(all);
      Send(
          [&] {
            Field<typename Op::Response>() = std::move(onSuccess);
            Field<typename Op::ErrorResponse>() = std::move(onError);
          },
          make);
    } else {
      Send([&] { Field<typename Op::Response>() = std::move(onSuccess); }, make);
    }
  }

  // Stores the callback of one push (or reply) class; sends nothing.
  template <class Resp>
  void SetCallback(Callback<Resp> callback) {
    std::lock_guard lock(mutex_);
    Field<Resp>() = std::move(callback);
  }

  std::shared_ptr<Comm::Decoder> MakeDecoder() const override {
    return std::make_shared<DecoderT>();
  }

  bool DispatchResponse(const Comm::Msg& message) override {
    bool fits = false;
    Dispatch(message, fits, static_cast<Classes*>(nullptr));
    return fits;
  }

 private:
  template <class Resp>
  Callback<Resp>& Field() {
    return std::get<Callback<Resp>>(handlers_);
  }

  template <class... C>
  void Dispatch(const Comm::Msg& message, bool& fits, TypeList<C...>*) {
    (TryClass<C>(message, fits) || ...);
  }

  template <class C>
  bool TryClass(const Comm::Msg& message, bool& fits) {
    auto typed = std::dynamic_pointer_cast<const C>(message);
    if (!typed) return false;
    fits = true;
    Callback<C> callback;
    {
      std::lock_guard lock(mutex_);
      callback = Field<C>();
    }
    if (callback) callback(typed);
    return true;
  }

  typename Detail::HandlerTuple<Classes>::type handlers_;
};

}  // namespace Zuqg::Protocol::Bindings

// One named operation per table row: `Name(fields..., onSuccess[, onError])`.
#define ZQ_BINDING_OPERATION(Name, Req, Resp, Err)            \
  template <class... A>                                       \
  void Name(A&&... args) {                                    \
    this->template Call<Ops::Name>(std::forward<A>(args)...); \
  }
