#pragma once

// The datagram socket actor, of the same shape as `Tcp`: a `Tell` is handled at once on the
// caller's thread, and a thread of the socket's own receives.
//
// Starting makes a datagram socket (IPv6 in dual-stack mode with `UseV6`) with time-to-live
// `Ttl`. With an end point stored it binds there, raising the port by one after each failed
// bind for up to `BindTryingRange` attempts; without one it binds to any address and a port
// the system picks. Each datagram received is told to the next receiver (the delegate when
// one is set, else the handler) as an `EndPointBytes` of its sender and its bytes.
//
// Told messages: a `ByteString` is sent to the stored end point; an `IPEndPoint` becomes the
// stored end point; an `EndPointBytes` is sent to its own end point; the actor system's poison
// pill marks the socket terminated, so it tells nothing more. `OutgoingFilter` applies to
// every byte string sent and an empty result sends nothing. A send to a missing end point is
// refused with the error line "NULL EndPoint to Send"; an unreachable host is ignored; any
// other send failure (or a send before the socket started) is thrown to the teller as a
// std::system_error.
//
// Ownership: the socket owns its receive thread; `Stop` (or the destructor) ends and joins it
// and closes the OS socket. The thread holds the socket only weakly, so dropping the last
// reference also ends it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "comm/socket_actor.h"

namespace Zuq::Comm {

class Udp : public SocketActor {
 public:
  static std::shared_ptr<Udp> Create(ActorRefPtr handler = nullptr);
  ~Udp() override;

  // Settings, read when the socket starts.
  std::int32_t BindTryingRange = 1000;  // bind attempts at rising ports
  std::uint8_t Ttl = 32;                // time-to-live of every datagram sent

  // The address and port the socket is bound to, once started.
  std::optional<IPEndPoint> LocalEndPoint() const;
  int SocketHandle() const override;

  using ActorRef::Tell;
  void Tell(ActorRefPtr sender, Msg message) override;

 private:
  explicit Udp(ActorRefPtr handler) : SocketActor(std::move(handler)) {}

  const char* Kind() const override { return "UDP"; }
  void InitializeSocket() override;
  void PostStop() override;
  void JoinIo() override;

  // Opens, configures and binds the OS socket; gives 0 or the errno of the failure.
  int OpenSocket(std::string& message);
  static void Receive(const std::weak_ptr<Udp>& weak, int fd, int wake);
  void OnReceiveFailed(int code);
  // False when the receive loop must end.
  bool OnDatagram(const sockaddr* from, socklen_t length, std::span<const std::uint8_t> bytes);
  void SendTo(const IPEndPoint* to, const IO::ByteString& bytes);
  void CloseSocket();
  // Prints one datagram to the console, for looking at traffic by hand.
  void PrintDatagram(const IPEndPoint& from, const IO::ByteString& bytes) const;

  mutable std::mutex fdMutex_;  // guards the four fields below for short steps
  int fd_ = -1;
  int wake_ = -1;  // eventfd that ends the receive thread
  int family_ = AF_INET;
  std::optional<IPEndPoint> local_;

  std::mutex threadMutex_;  // guards thread_ between Start, Join and the destructor
  std::thread thread_;
  std::atomic<std::thread::id> ioThreadId_{};
};

}  // namespace Zuq::Comm
