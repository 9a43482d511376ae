#include "comm/socket_actor.h"

#include <netdb.h>

#include <typeinfo>

#include "comm/logger.h"
#include "comm/object.h"

namespace Zuq::Comm {

Either<SocketError, Option<IPEndPoint>> SocketActor::GetHostAddress(const std::string& host,
                                                                    std::int32_t port) {
  return GetHostAddressTypeOf(host, port, AF_INET);
}

Either<SocketError, Option<IPEndPoint>> SocketActor::GetHostAddressV6(const std::string& host,
                                                                      std::int32_t port) {
  return GetHostAddressTypeOf(host, port, AF_INET6);
}

Either<SocketError, Option<IPEndPoint>> SocketActor::GetHostAddressTypeOf(const std::string& host,
                                                                          std::int32_t port,
                                                                          int family) {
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

std::string SocketActor::FailureText(const std::exception& e) {
  return TypeName(typeid(e)) + ": " + e.what();
}

ActorRefPtr SocketActor::Handler() const {
  std::lock_guard lock(refsMutex_);
  return handler_;
}

void SocketActor::SetHandler(ActorRefPtr handler) {
  std::shared_ptr<ISocketDelegate> delegate;
  {
    std::lock_guard lock(refsMutex_);
    delegate = delegate_;
    if (!delegate) handler_ = std::move(handler);
  }
  if (delegate) delegate->SetHandler(std::move(handler));
}

std::shared_ptr<ISocketDelegate> SocketActor::Delegate() const {
  std::lock_guard lock(refsMutex_);
  return delegate_;
}

void SocketActor::SetDelegate(std::shared_ptr<ISocketDelegate> delegate) {
  ActorRefPtr handler;
  {
    std::lock_guard lock(refsMutex_);
    delegate_ = delegate;
    handler = handler_;
  }
  if (delegate) {
    delegate->SetSocket(shared_from_this());
    delegate->SetHandler(handler);
  }
}

std::optional<IPEndPoint> SocketActor::Sender() const {
  std::lock_guard lock(refsMutex_);
  return sender_;
}

void SocketActor::NoteRead() {
  std::lock_guard lock(refsMutex_);
  if (!sender_) sender_ = IPEndPoint::Parse(UseV6 ? "::" : "0.0.0.0", 0);
}

std::optional<IPEndPoint> SocketActor::EndPoint() const {
  std::lock_guard lock(refsMutex_);
  return endPoint_;
}

void SocketActor::SetEndPoint(IPEndPoint endPoint) {
  std::lock_guard lock(refsMutex_);
  endPoint_ = std::move(endPoint);
}

SocketActor::Target SocketActor::StoredTarget() const {
  std::lock_guard lock(refsMutex_);
  return {endPoint_, host_, port_};
}

ActorRefPtr SocketActor::Next() const {
  std::lock_guard lock(refsMutex_);
  if (delegate_) return delegate_;
  return handler_;
}

void SocketActor::Start(std::string host, std::int32_t port) {
  {
    std::lock_guard lock(refsMutex_);
    host_ = std::move(host);
    port_ = port;
  }
  Start();
}

void SocketActor::Start(IPEndPoint endPoint) {
  SetEndPoint(std::move(endPoint));
  Start();
}

void SocketActor::Start() {
  if (started_.exchange(true) && !stopOnce_) {
    Logger::Warn("{0} Socket:already started", Kind());
    return;
  }
  stopOnce_ = false;
  isTerminated_ = false;
  Clear();
  Freeze(false);
  InitializeSocket();
}

void SocketActor::Stop() {
  if (stopOnce_.exchange(true)) {
    JoinIo();  // stopped already (perhaps by its own thread, still ending)
    return;
  }
  isTerminated_ = true;
  Freeze(true);
  try {
    PostStop();
    if (ActorRefPtr handler = Handler()) {
      handler->Tell(shared_from_this(), SocketMessages::Box(SocketMessage::Closed));
    }
  } catch (const std::exception& e) {
    Logger::Error("{0} Socket:failure while stopping: {1}", Kind(), e.what());
  }
  JoinIo();  // the socket is closed and its thread gone when Stop returns
}

void SocketActor::Deliver(const Msg& message) {
  std::lock_guard delivering(deliveryMutex_);
  if (isTerminated_) return;
  if (ActorRefPtr next = Next()) next->Tell(shared_from_this(), message);
}

void SocketActor::DeliverDisconnected() {
  std::lock_guard delivering(deliveryMutex_);
  if (ActorRefPtr next = Next()) {
    next->Tell(shared_from_this(), SocketMessages::Box(SocketMessage::Disconnected));
  }
}

IO::ByteString SocketActor::Filtered(const IO::ByteString& bytes) const {
  return OutgoingFilter ? OutgoingFilter(bytes) : bytes;
}

}  // namespace Zuq::Comm
