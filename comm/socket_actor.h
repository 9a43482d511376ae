#pragma once

// What the socket actors (`Tcp`, `Udp`) share: the handler and optional delegate that receive
// the socket's events, the stored target, the settings every socket reads when it starts, and
// the start and stop sequence. A `Tell` is handled at once on the caller's thread.
//
// Stopping runs once: the socket is marked terminated, its mailbox frozen, the kind's own
// post-stop step runs (ending its I/O), the handler is told `Closed`, and the socket's I/O
// thread is joined (at once when the socket is stopped from that thread, which ends right
// after; a later `Stop` or the destructor joins it then).

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "comm/actor.h"
#include "comm/byte_string.h"
#include "comm/either.h"
#include "comm/ip_end_point.h"
#include "comm/option.h"
#include "comm/socket_io.h"
#include "comm/socket_message.h"

namespace Zuq::Comm {

// Sits between a socket and its handler: the socket tells it every event and the handler's
// plaintext (as `ForwardedBytes`); it tells the socket the bytes to write.
class ISocketDelegate : public ActorRef {
 public:
  virtual ActorRefPtr Handler() const = 0;
  virtual void SetHandler(ActorRefPtr handler) = 0;
  virtual ActorRefPtr Socket() const = 0;
  // Held weakly: the socket owns its delegate.
  virtual void SetSocket(const ActorRefPtr& socket) = 0;
};

// A failure of the operating system's socket layer: its error code and text.
struct SocketError {
  int Code = 0;
  std::string Message;
};

class SocketActor : public ContextActorRef {
 public:
  // The first IPv4 (or IPv6) address of a host name as an end point with `port`: none when the
  // host has no address of that family, a socket error (also logged as a warning) when the
  // name does not resolve.
  static Either<SocketError, Option<IPEndPoint>> GetHostAddress(const std::string& host,
                                                                std::int32_t port);
  static Either<SocketError, Option<IPEndPoint>> GetHostAddressV6(const std::string& host,
                                                                  std::int32_t port);
  // `family` AF_UNSPEC: the first address of any family.
  static Either<SocketError, Option<IPEndPoint>> GetHostAddressTypeOf(const std::string& host,
                                                                      std::int32_t port,
                                                                      int family);

  using Filter = std::function<IO::ByteString(const IO::ByteString&)>;

  static constexpr std::size_t BUFFER_SIZE = SocketIo::kBufferSize;

  // Settings, read when the socket starts.
  bool UseV6 = false;     // an IPv6 socket in dual-stack mode
  Filter OutgoingFilter;  // applied to every byte string sent

  ActorRefPtr Handler() const;
  // With a delegate in place, sets the delegate's handler instead.
  void SetHandler(ActorRefPtr handler);
  std::shared_ptr<ISocketDelegate> Delegate() const;
  // Points the delegate's socket at this one and its handler at this socket's handler.
  void SetDelegate(std::shared_ptr<ISocketDelegate> delegate);
  std::optional<IPEndPoint> EndPoint() const;
  void SetEndPoint(IPEndPoint endPoint);
  bool IsTerminated() const { return isTerminated_.load(); }
  // The operating system's socket, -1 before the socket starts and after it ends.
  virtual int SocketHandle() const = 0;
  // The end point reads come from: made on the first read as the any address of the socket's
  // family with port 0; none before.
  std::optional<IPEndPoint> Sender() const;

  // Starts with the given target (or the stored one). A stopped socket may start again with a
  // fresh OS socket; a running one ignores the call with a warning.
  void Start(std::string host, std::int32_t port);
  void Start(IPEndPoint endPoint);
  void Start();
  void Begin(std::string host, std::int32_t port) { Start(std::move(host), port); }
  void Begin(IPEndPoint endPoint) { Start(std::move(endPoint)); }
  void Begin() { Start(); }

  // Stops once (see above). Call it holding nothing that a receiver of the socket's events
  // takes.
  void Stop();

  using ActorRef::Tell;

 protected:
  explicit SocketActor(ActorRefPtr handler) : handler_(std::move(handler)) {}

  // "TCP" or "UDP", for log lines.
  virtual const char* Kind() const = 0;
  // Opens the OS socket and begins its I/O; the mailbox is open and the marks cleared.
  virtual void InitializeSocket() = 0;
  // Ends the socket's I/O promptly and tells what the kind tells on a stop.
  virtual void PostStop() = 0;
  // Waits until the socket's I/O thread has ended (at once on that thread itself).
  virtual void JoinIo() = 0;

  struct Target {
    std::optional<IPEndPoint> endPoint;
    std::string host;
    std::int32_t port = 0;
  };
  Target StoredTarget() const;

  ActorRefPtr Next() const;
  // Tells the next receiver `message` with this socket as sender, unless it is terminated.
  void Deliver(const Msg& message);
  // Tells the next receiver `Disconnected`; nothing reaches it after that.
  void DeliverDisconnected();
  IO::ByteString Filtered(const IO::ByteString& bytes) const;
  // Makes `Sender` on the first read; for the kind's receive step.
  void NoteRead();
  // "<failure type>: <message>", naming the kind of failure as the log line must.
  static std::string FailureText(const std::exception& e);

  std::atomic<bool> isTerminated_{false};

 private:
  mutable std::mutex refsMutex_;  // guards the fields below up to port_
  ActorRefPtr handler_;
  std::shared_ptr<ISocketDelegate> delegate_;
  std::optional<IPEndPoint> endPoint_;
  std::string host_;
  std::int32_t port_ = 0;
  std::optional<IPEndPoint> sender_;

  std::atomic<bool> started_{false};
  std::atomic<bool> stopOnce_{false};
  // Held while an event is told, so nothing reaches the next receiver after `Disconnected`;
  // re-entrant because a receiver may stop the socket from inside an event.
  std::recursive_mutex deliveryMutex_;
};

}  // namespace Zuq::Comm
