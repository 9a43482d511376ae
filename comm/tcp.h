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

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "comm/socket_actor.h"
#include "comm/socket_io.h"

namespace Zuq::Comm {

class Tcp : public SocketActor, private SocketIo::Listener {
 public:
  // Always made shared: the I/O thread keeps the socket alive while it runs.
  static std::shared_ptr<Tcp> Create(ActorRefPtr handler = nullptr);
  ~Tcp() override;

  // Settings, read when the socket starts.
  bool NoDelay = true;                     // Nagle's algorithm off
  std::int32_t ConnectionTimeout = 10000;  // milliseconds a connect may take

  using ActorRef::Tell;
  // A `ByteString` from anyone but the delegate goes to the delegate as `ForwardedBytes` when
  // one is set; otherwise it is filtered and written. A pair of end point and byte string is
  // filtered and written to the connection. `IsConnected` is answered `Connected`.
  void Tell(ActorRefPtr sender, Msg message) override;

  int SocketHandle() const override { return io_.Handle(); }

 private:
  explicit Tcp(ActorRefPtr handler) : SocketActor(std::move(handler)) {}

  const char* Kind() const override { return "TCP"; }
  void InitializeSocket() override;
  void PostStop() override;
  void JoinIo() override { io_.Join(); }

  void Write(const IO::ByteString& bytes);
  void Fail(const std::string& logLine);

  void OnConnected() override;
  void OnReceived(std::span<const std::uint8_t> bytes) override;
  void OnConnectFailed(int code, const std::string& message) override;
  void OnReceiveFailed(int code, const std::string& message) override;
  void OnRemoteClosed() override;

  SocketIo io_;
};

struct SocketExtensions {
  // False when a 1 microsecond poll finds the socket readable with no byte to read (the peer
  // has closed) or the poll fails; true otherwise.
  static bool IsConnected(int socket);
};

}  // namespace Zuq::Comm
