#include "comm/tcp.h"

#include <cxxabi.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "comm/logger.h"
#include "comm/matcher.h"

namespace Zuq::Comm {

namespace {

// "<failure type>: <message>", naming the kind of failure as the log line must.
std::string FailureText(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : typeid(e).name();
  std::free(name);
  return text + ": " + e.what();
}

}  // namespace

Either<SocketError, Option<IPEndPoint>> Tcp::GetHostAddress(const std::string& host,
                                                            std::int32_t port) {
  return GetHostAddressTypeOf(host, port, AF_INET);
}

Either<SocketError, Option<IPEndPoint>> Tcp::GetHostAddressV6(const std::string& host,
                                                              std::int32_t port) {
  return GetHostAddressTypeOf(host, port, AF_INET6);
}

Either<SocketError, Option<IPEndPoint>> Tcp::GetHostAddressTypeOf(const std::string& host,
                                                                  std::int32_t port, int family) {
  using Result = Either<SocketError, Option<IPEndPoint>>;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (status != 0) {
    SocketError error{status, gai_strerror(status)};
    Logger::Warn("{0}", error.Message);
    return Result::Left(std::move(error));
  }
  Option<IPEndPoint> first;
  for (addrinfo* a = found; a != nullptr && first.IsEmpty(); a = a->ai_next) {
    if (family != AF_UNSPEC && a->ai_family != family) continue;
    if (auto endPoint = IPEndPoint::FromSockAddr(a->ai_addr, a->ai_addrlen)) {
      first = Some(endPoint->WithPort(static_cast<std::uint16_t>(port)));
    }
  }
  freeaddrinfo(found);
  return Result::Right(std::move(first));
}

bool SocketExtensions::IsConnected(int socket) {
  pollfd waiting{socket, POLLIN, 0};
  timespec microsecond{0, 1000};
  int ready = ppoll(&waiting, 1, &microsecond, nullptr);
  if (ready < 0 || (waiting.revents & (POLLERR | POLLNVAL))) return false;
  if (ready == 0) return true;
  int available = 0;
  if (ioctl(socket, FIONREAD, &available) != 0) return false;
  return available > 0;
}

std::shared_ptr<Tcp> Tcp::Create(ActorRefPtr handler) {
  std::shared_ptr<Tcp> tcp(new Tcp());
  tcp->_handler = std::move(handler);
  return tcp;
}

Tcp::~Tcp() = default;

ActorRefPtr Tcp::Handler() const {
  std::lock_guard lock(_refsMutex);
  return _handler;
}

void Tcp::SetHandler(ActorRefPtr handler) {
  std::shared_ptr<ISocketDelegate> delegate;
  {
    std::lock_guard lock(_refsMutex);
    delegate = _delegate;
    if (!delegate) _handler = std::move(handler);
  }
  if (delegate) delegate->SetHandler(std::move(handler));
}

std::shared_ptr<ISocketDelegate> Tcp::Delegate() const {
  std::lock_guard lock(_refsMutex);
  return _delegate;
}

void Tcp::SetDelegate(std::shared_ptr<ISocketDelegate> delegate) {
  ActorRefPtr handler;
  {
    std::lock_guard lock(_refsMutex);
    _delegate = delegate;
    handler = _handler;
  }
  if (delegate) {
    delegate->SetSocket(shared_from_this());
    delegate->SetHandler(handler);
  }
}

std::optional<IPEndPoint> Tcp::EndPoint() const {
  std::lock_guard lock(_refsMutex);
  return _endPoint;
}

void Tcp::SetEndPoint(IPEndPoint endPoint) {
  std::lock_guard lock(_refsMutex);
  _endPoint = std::move(endPoint);
}

ActorRefPtr Tcp::Next() const {
  std::lock_guard lock(_refsMutex);
  if (_delegate) return _delegate;
  return _handler;
}

void Tcp::Start(std::string host, std::int32_t port) {
  {
    std::lock_guard lock(_refsMutex);
    _host = std::move(host);
    _port = port;
  }
  Start();
}

void Tcp::Start(IPEndPoint endPoint) {
  SetEndPoint(std::move(endPoint));
  Start();
}

void Tcp::Start() {
  if (_started.exchange(true) && !_stopOnce) {
    Logger::Warn("TCP Socket:already started");
    return;
  }
  _stopOnce = false;
  _isTerminated = false;
  Clear();
  Freeze(false);

  SocketIo::Target target;
  {
    std::lock_guard lock(_refsMutex);
    target.endPoint = _endPoint;
    target.host = _host;
    target.port = static_cast<std::uint16_t>(_port);
    if (!_endPoint && (_host.empty() || _port <= 0 || _port > 65535)) {
      target.host.clear();
    }
  }
  if (!target.endPoint && target.host.empty()) {
    Logger::Error("TCP Socket:Invalid connection request");
    Deliver(SocketMessages::Box(SocketMessage::Error));
    Stop();
    return;
  }
  SocketIo::Options options;
  options.useV6 = UseV6;
  options.noDelay = NoDelay;
  options.connectTimeout = std::chrono::milliseconds(ConnectionTimeout);
  _io.Start(std::move(target), options, *this, shared_from_this());
}

void Tcp::Stop() {
  if (_stopOnce.exchange(true)) {
    _io.Join();  // stopped already (perhaps by its own thread, still ending)
    return;
  }
  _isTerminated = true;
  Freeze(true);
  _io.Abort();  // first: it also ends a write that blocks while an event is being told
  try {
    {
      std::lock_guard delivering(_deliveryMutex);
      if (ActorRefPtr next = Next())
        next->Tell(shared_from_this(), SocketMessages::Box(SocketMessage::Disconnected));
    }
    if (ActorRefPtr handler = Handler()) {
      handler->Tell(shared_from_this(), SocketMessages::Box(SocketMessage::Closed));
    }
  } catch (const std::exception& e) {
    Logger::Error("TCP Socket:failure while stopping: {0}", e.what());
  }
  _io.Join();  // the socket is closed and its thread gone when Stop returns
}

void Tcp::Deliver(const Msg& message) {
  std::lock_guard delivering(_deliveryMutex);
  if (_isTerminated) return;
  if (ActorRefPtr next = Next()) next->Tell(shared_from_this(), message);
}

void Tcp::Tell(ActorRefPtr sender, Msg message) {
  Match(message)
      .Case<IO::ByteString>([&](const IO::ByteString& bytes) {
        std::shared_ptr<ISocketDelegate> delegate = Delegate();
        if (delegate && sender != delegate) {
          delegate->Tell(shared_from_this(), MakeMsg<ForwardedBytes>(Some(bytes)));
        } else {
          Write(OutgoingFilter ? OutgoingFilter(bytes) : bytes);
        }
      })
      .Case<SocketMessage>([&](SocketMessage event) {
        // Answered whatever the socket's state, as callers of this query expect.
        if (event == SocketMessage::IsConnected && sender) {
          sender->Tell(shared_from_this(), SocketMessages::Box(SocketMessage::Connected));
        }
      });
}

void Tcp::Write(const IO::ByteString& bytes) {
  if (bytes.IsEmpty()) return;
  std::vector<std::uint8_t> flat = bytes.ToArray();
  std::string error;
  if (_io.Send(flat, &error)) return;
  // The failed write has shut the connection down; the I/O thread reports the end and stops
  // the socket, so `Disconnected` reaches the session as for any other drop.
  if (!_isTerminated) Logger::Error("TCP Socket:send failed {0}", error);
}

void Tcp::Fail(const std::string& logLine) {
  Logger::Error("{0}", logLine);
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

void Tcp::OnConnected() {
  std::optional<IPEndPoint> endPoint = EndPoint();
  Logger::Info("TCP connection to {0} success", endPoint ? endPoint->ToString() : std::string());
  try {
    Deliver(SocketMessages::Box(SocketMessage::Connected));
  } catch (const std::exception& e) {
    Fail(FailureText(e));
  }
}

void Tcp::OnReceived(std::span<const std::uint8_t> bytes) {
  try {
    Deliver(ToMsg(IO::ByteString::CopyOf(bytes)));
  } catch (const std::exception& e) {
    // A failure of the stream above the socket (a rejected TLS server, a bad record).
    Fail(FailureText(e));
  }
}

void Tcp::OnConnectFailed(int code, const std::string& message) {
  Logger::Warn("SocketException on start [{0}]: {1}", code, message);
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

void Tcp::OnReceiveFailed(int code, const std::string& message) {
  Logger::Warn("SocketException on start [{0}]: {1}", code, message);
  Deliver(SocketMessages::Box(SocketMessage::Error));
  Stop();
}

void Tcp::OnRemoteClosed() {
  Logger::Info("Socket was closed...");
  Stop();
}

}  // namespace Zuq::Comm
