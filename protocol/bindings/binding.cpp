#include "protocol/bindings/binding.h"

#include "comm/tls_client_adapter.h"

namespace Zuqg::Protocol::Bindings {

using Comm::ActorRefPtr;
using Comm::Matched;
using Comm::Matcher;
using Comm::Msg;

BindingCore::~BindingCore() {
  Shutdown();
}

void BindingCore::Shutdown() {
  // The dispatcher first, so that no callback runs once the binding is going away; what the
  // stopped socket still tells it is refused.
  dispatcher_.Stop();
  std::shared_ptr<Comm::Tcp> tcp;
  if (auto held = tcp_->V(); held.NonEmpty()) tcp = *held;
  if (tcp) tcp->Stop();
  pump_.Stop();
}

BindingCore::SocketState BindingCore::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}
bool BindingCore::UseSSL() const {
  std::lock_guard lock(mutex_);
  return useSsl_;
}
void BindingCore::UseSSL(bool value) {
  std::lock_guard lock(mutex_);
  useSsl_ = value;
}
std::shared_ptr<Comm::CertificateValidator> BindingCore::Validator() const {
  std::lock_guard lock(mutex_);
  return validator_;
}
void BindingCore::Validator(std::shared_ptr<Comm::CertificateValidator> validator) {
  std::lock_guard lock(mutex_);
  validator_ = std::move(validator);
}
bool BindingCore::UseV6() const {
  std::lock_guard lock(mutex_);
  return useV6_;
}
void BindingCore::UseV6(bool value) {
  std::lock_guard lock(mutex_);
  useV6_ = value;
}
bool BindingCore::UsePolling() const {
  std::lock_guard lock(mutex_);
  return usePolling_;
}
void BindingCore::UsePolling(bool value) {
  std::lock_guard lock(mutex_);
  usePolling_ = value;
}

ActorRefPtr BindingCore::Context() const {
  std::lock_guard lock(mutex_);
  return context_;
}

std::int64_t BindingCore::Timestamp() {
  std::lock_guard lock(mutex_);
  return timestamp_++;
}

void BindingCore::Connect(const std::string& hostAddr, std::int32_t port, Action onConnected,
                          Action onDisconnected) {
  StartConnection(hostAddr, port, std::move(onConnected), std::move(onDisconnected));
}

void BindingCore::Connect(const Comm::IPEndPoint& hostAddr, std::int32_t port, Action onConnected,
                          Action onDisconnected) {
  StartConnection(hostAddr, port, std::move(onConnected), std::move(onDisconnected));
}

std::shared_ptr<Comm::Tcp> BindingCore::StartConnection(
    const std::variant<std::string, Comm::IPEndPoint>& target, std::int32_t port,
    Action onConnected, Action onDisconnected) {
  std::shared_ptr<Comm::Tcp> tcp;
  // The threads of the previous connection, joined once the lock is released (one of them may
  // be waiting for it). A call from the old dispatcher's own thread hands that thread to the
  // reaper instead.
  Comm::ActorHandle oldPump;
  Comm::ActorHandle oldDispatcher;
  {
    std::lock_guard lock(mutex_);
    if (state_ != SocketState::Disconnected) return nullptr;
    state_ = SocketState::Connecting;
    oldPump = std::move(pump_);
    oldDispatcher = std::move(dispatcher_);
    if (usePolling_) {
      context_ = std::make_shared<Comm::ContextActorRef>();
    } else {
      dispatcher_ =
          Comm::ActorSystem::ActorOf([this](const ActorRefPtr& sender, const Msg& message) {
            return MessageDispatch(sender, message);
          });
      context_ = dispatcher_.Ref();
    }
    pump_ = Comm::ActorSystem::ActorOf(
        std::make_shared<Comm::MessageHandler>(tcp_, context_, MakeDecoder()));
    handler_ = pump_.Ref();
    tcp = Comm::Tcp::Create(handler_);
    tcp->UseV6 = useV6_;
    if (useSsl_) {
      auto adapter = Comm::TlsClientAdapter::Create();
      if (validator_) adapter->SetValidator(validator_);
      // The name the certificate must be for: the host name, or the address without its port.
      adapter->SetServerName(std::holds_alternative<std::string>(target)
                                 ? std::get<std::string>(target)
                                 : std::get<Comm::IPEndPoint>(target).Address());
      tcp->SetDelegate(adapter);
    }
    onConnected_ = std::move(onConnected);
    onDisconnected_ = std::move(onDisconnected);
    tcp_->V(Comm::Option<std::shared_ptr<Comm::Tcp>>::Some(tcp));
  }
  if (const auto* host = std::get_if<std::string>(&target)) {
    tcp->Start(*host, port);
  } else {
    tcp->Start(std::get<Comm::IPEndPoint>(target).WithPort(static_cast<std::uint16_t>(port)));
  }
  return tcp;
}

void BindingCore::Disconnect() {
  if (State() != SocketState::Connected) return;
  Polling();
  std::shared_ptr<Comm::Tcp> tcp;
  {
    std::lock_guard lock(mutex_);
    // What `Polling` dispatched may have ended the connection already.
    if (state_ != SocketState::Connected) return;
    state_ = SocketState::Disconnecting;
    if (auto held = tcp_->V(); held.NonEmpty()) tcp = *held;
    tcp_->V(Comm::Option<std::shared_ptr<Comm::Tcp>>::None);
    handler_ = nullptr;
  }
  // Outside the lock: the stop tells the socket's last notices on this thread.
  if (tcp) tcp->Stop();
}

void BindingCore::Polling() {
  auto context = std::dynamic_pointer_cast<Comm::ContextActorRef>(Context());
  if (!context) return;  // actor mode: the dispatcher runs by itself
  while (true) {
    Comm::Option<Comm::InnerMessage> next = context->Peek();
    if (next.IsEmpty()) return;
    MessageDispatch(next->Sender, next->Message);
  }
}

void BindingCore::Send(const std::function<void()>& store,
                       const std::function<std::shared_ptr<Comm::Request>(std::int64_t)>& make) {
  ActorRefPtr handler;
  ActorRefPtr context;
  std::shared_ptr<Comm::Request> request;
  {
    std::lock_guard lock(mutex_);
    if (!handler_) return;  // not connected: nothing stored, sent or counted
    store();
    request = make(timestamp_++);
    handler = handler_;
    context = context_;
  }
  handler->Tell(context, std::move(request));
}

Matcher BindingCore::MessageDispatch(const ActorRefPtr& sender, const Msg& message) {
  if (!message) return Matched::Failure;
  if (const auto* event = dynamic_cast<const Comm::Boxed<Comm::SocketMessage>*>(message.get())) {
    return OnSocketMessage(sender, event->Value());
  }
  if (std::dynamic_pointer_cast<const Comm::Response>(message)) {
    DispatchResponse(message);
    return Matched::Success;
  }
  return Matched::Failure;
}

Matcher BindingCore::OnSocketMessage(const ActorRefPtr& sender, Comm::SocketMessage event) {
  Action callback;
  {
    std::lock_guard lock(mutex_);
    // Notices of an earlier connection's pump change nothing now.
    if (sender && pump_ && sender != pump_.Ref()) return Matched::Success;
    if (event == Comm::SocketMessage::Connected) {
      state_ = SocketState::Connected;
      callback = onConnected_;
    } else if (event == Comm::SocketMessage::Disconnected) {
      state_ = SocketState::Disconnected;
      handler_ = nullptr;
      tcp_->V(Comm::Option<std::shared_ptr<Comm::Tcp>>::None);
      callback = onDisconnected_;
    } else {
      return Matched::Failure;
    }
  }
  if (callback) callback();
  return Matched::Success;
}

}  // namespace Zuqg::Protocol::Bindings
