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
  _dispatcher.Stop();
  std::shared_ptr<Comm::Tcp> tcp;
  if (auto held = _tcp->V(); held.NonEmpty()) tcp = *held;
  if (tcp) tcp->Stop();
  _pump.Stop();
}

BindingCore::SocketState BindingCore::State() const {
  std::lock_guard lock(_mutex);
  return _state;
}
bool BindingCore::UseSSL() const {
  std::lock_guard lock(_mutex);
  return _useSSL;
}
void BindingCore::UseSSL(bool value) {
  std::lock_guard lock(_mutex);
  _useSSL = value;
}
std::shared_ptr<Comm::CertificateValidator> BindingCore::Validator() const {
  std::lock_guard lock(_mutex);
  return _validator;
}
void BindingCore::Validator(std::shared_ptr<Comm::CertificateValidator> validator) {
  std::lock_guard lock(_mutex);
  _validator = std::move(validator);
}
bool BindingCore::UseV6() const {
  std::lock_guard lock(_mutex);
  return _useV6;
}
void BindingCore::UseV6(bool value) {
  std::lock_guard lock(_mutex);
  _useV6 = value;
}
bool BindingCore::UsePolling() const {
  std::lock_guard lock(_mutex);
  return _usePolling;
}
void BindingCore::UsePolling(bool value) {
  std::lock_guard lock(_mutex);
  _usePolling = value;
}

ActorRefPtr BindingCore::Context() const {
  std::lock_guard lock(_mutex);
  return _context;
}

std::int64_t BindingCore::Timestamp() {
  std::lock_guard lock(_mutex);
  return _timestamp++;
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
    std::lock_guard lock(_mutex);
    if (_state != SocketState::Disconnected) return nullptr;
    _state = SocketState::Connecting;
    oldPump = std::move(_pump);
    oldDispatcher = std::move(_dispatcher);
    if (_usePolling) {
      _context = std::make_shared<Comm::ContextActorRef>();
    } else {
      _dispatcher =
          Comm::ActorSystem::ActorOf([this](const ActorRefPtr& sender, const Msg& message) {
            return MessageDispatch(sender, message);
          });
      _context = _dispatcher.Ref();
    }
    _pump = Comm::ActorSystem::ActorOf(
        std::make_shared<Comm::MessageHandler>(_tcp, _context, MakeDecoder()));
    _handler = _pump.Ref();
    tcp = Comm::Tcp::Create(_handler);
    tcp->UseV6 = _useV6;
    if (_useSSL) {
      auto adapter = Comm::TlsClientAdapter::Create();
      if (_validator) adapter->SetValidator(_validator);
      adapter->SetServerName(std::holds_alternative<std::string>(target)
                                 ? std::get<std::string>(target)
                                 : std::get<Comm::IPEndPoint>(target).ToString());
      tcp->SetDelegate(adapter);
    }
    _onConnected = std::move(onConnected);
    _onDisconnected = std::move(onDisconnected);
    _tcp->V(Comm::Option<std::shared_ptr<Comm::Tcp>>::Some(tcp));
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
    std::lock_guard lock(_mutex);
    // What `Polling` dispatched may have ended the connection already.
    if (_state != SocketState::Connected) return;
    _state = SocketState::Disconnecting;
    if (auto held = _tcp->V(); held.NonEmpty()) tcp = *held;
    _tcp->V(Comm::Option<std::shared_ptr<Comm::Tcp>>::None);
    _handler = nullptr;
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
    std::lock_guard lock(_mutex);
    if (!_handler) return;  // not connected: nothing stored, sent or counted
    store();
    request = make(_timestamp++);
    handler = _handler;
    context = _context;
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
    std::lock_guard lock(_mutex);
    // Notices of an earlier connection's pump change nothing now.
    if (sender && _pump && sender != _pump.Ref()) return Matched::Success;
    if (event == Comm::SocketMessage::Connected) {
      _state = SocketState::Connected;
      callback = _onConnected;
    } else if (event == Comm::SocketMessage::Disconnected) {
      _state = SocketState::Disconnected;
      _handler = nullptr;
      _tcp->V(Comm::Option<std::shared_ptr<Comm::Tcp>>::None);
      callback = _onDisconnected;
    } else {
      return Matched::Failure;
    }
  }
  if (callback) callback();
  return Matched::Success;
}

}  // namespace Zuqg::Protocol::Bindings
