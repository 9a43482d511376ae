#pragma once

// The TCP socket actor of every server connection: a reference that opens a connection,
// writes the byte strings told to it and tells its handler (or its delegate, the TLS adapter)
// what arrives and what happens to the socket. A `Tell` is handled at once on the caller's
// thread; connecting and receiving run on the socket's own I/O thread.
//
// Events told to the next receiver (the delegate when one is set, else the handler), with the
// socket as sender: `Connected` when the connect completes, each received chunk as a
// `ByteString`, `Error` on a failed connect or receive, `Disconnected` when the socket stops.
// The handler then gets `Closed`. Every path to stopped (remote close, error, `Stop`) tells
// `Disconnected` and then `Closed` exactly once, on the thread that stopped the socket.

#include <atomic>
#include <cstdint>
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

class Tcp : public ContextActorRef, private SocketIo::Listener {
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

  // Always made shared: the I/O thread keeps the socket alive while it runs.
  static std::shared_ptr<Tcp> Create(ActorRefPtr handler = nullptr);
  ~Tcp() override;

  // Settings, read when the socket starts.
  bool NoDelay = true;                     // Nagle's algorithm off
  std::int32_t ConnectionTimeout = 10000;  // milliseconds a connect may take
  bool UseV6 = false;                      // an IPv6 socket in dual-stack mode
  Filter OutgoingFilter;                   // applied to every byte string written

  ActorRefPtr Handler() const;
  // With a delegate in place, sets the delegate's handler instead.
  void SetHandler(ActorRefPtr handler);
  std::shared_ptr<ISocketDelegate> Delegate() const;
  // Points the delegate's socket at this one and its handler at this socket's handler.
  void SetDelegate(std::shared_ptr<ISocketDelegate> delegate);
  std::optional<IPEndPoint> EndPoint() const;
  void SetEndPoint(IPEndPoint endPoint);
  bool IsTerminated() const { return _isTerminated.load(); }

  // Connects to the given target (or the stored one). A stopped socket may start again with a
  // fresh connection; a running one ignores the call with a warning.
  void Start(std::string host, std::int32_t port);
  void Start(IPEndPoint endPoint);
  void Start();
  void Begin(std::string host, std::int32_t port) { Start(std::move(host), port); }
  void Begin(IPEndPoint endPoint) { Start(std::move(endPoint)); }
  void Begin() { Start(); }

  // Stops once: aborts the connect or the receive, tells the next receiver `Disconnected`,
  // then the handler `Closed`, and (unless called on the socket's own I/O thread) waits for
  // that thread to end. Call it holding nothing that a receiver of the socket's events takes.
  void Stop();

  using ActorRef::Tell;
  // A `ByteString` from anyone but the delegate goes to the delegate as `ForwardedBytes` when
  // one is set; otherwise it is filtered and written. `IsConnected` is answered `Connected`.
  void Tell(ActorRefPtr sender, Msg message) override;

 private:
  Tcp() = default;

  ActorRefPtr Next() const;
  void Deliver(const Msg& message);
  void Write(const IO::ByteString& bytes);
  void Fail(const std::string& logLine);

  void OnConnected() override;
  void OnReceived(std::span<const std::uint8_t> bytes) override;
  void OnConnectFailed(int code, const std::string& message) override;
  void OnReceiveFailed(int code, const std::string& message) override;
  void OnRemoteClosed() override;

  mutable std::mutex _refsMutex;  // guards the three fields below
  ActorRefPtr _handler;
  std::shared_ptr<ISocketDelegate> _delegate;
  std::optional<IPEndPoint> _endPoint;
  std::string _host;
  std::int32_t _port = 0;

  std::atomic<bool> _isTerminated{false};
  std::atomic<bool> _started{false};
  std::atomic<bool> _stopOnce{false};
  // Held while an event is told, so nothing reaches the next receiver after `Disconnected`;
  // re-entrant because a receiver may stop the socket from inside an event.
  std::recursive_mutex _deliveryMutex;
  SocketIo _io;
};

struct SocketExtensions {
  // False when a 1 microsecond poll finds the socket readable with no byte to read (the peer
  // has closed) or the poll fails; true otherwise.
  static bool IsConnected(int socket);
};

}  // namespace Zuq::Comm
