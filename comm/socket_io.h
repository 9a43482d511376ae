#pragma once

// The operating-system side of one TCP connection attempt: a thread of its own resolves the
// target, connects without blocking (within a time-out, abortable at any moment) and then
// receives, reporting each event to a listener. Sending is safe from any thread: each buffer
// is written whole under one lock, so writes from several threads never interleave.
//
// Ownership: the I/O thread alone closes the socket; `Abort` only shuts it down, which wakes
// the thread, so a descriptor is never closed while another thread may still use it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "comm/ip_end_point.h"

namespace Zuq::Comm {

class SocketIo {
 public:
  // Called on the I/O thread. After OnConnectFailed, OnReceiveFailed or OnRemoteClosed the
  // thread ends; after `Abort` nothing more is reported.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnConnected() = 0;
    virtual void OnReceived(std::span<const std::uint8_t> bytes) = 0;
    virtual void OnConnectFailed(int code, const std::string& message) = 0;
    virtual void OnReceiveFailed(int code, const std::string& message) = 0;
    virtual void OnRemoteClosed() = 0;
  };

  struct Target {
    std::optional<IPEndPoint> endPoint;  // used when set, else host and port
    std::string host;
    std::uint16_t port = 0;
  };

  struct Options {
    bool useV6 = false;  // an IPv6 socket in dual-stack mode
    bool noDelay = true;
    std::chrono::milliseconds connectTimeout{10000};
  };

  static constexpr std::size_t kBufferSize = 65535;

  SocketIo() = default;
  ~SocketIo();
  SocketIo(const SocketIo&) = delete;
  SocketIo& operator=(const SocketIo&) = delete;

  // Starts the I/O thread; `keepAlive` (the listener's owner) is held by the thread while it
  // runs. A previous attempt must have been aborted or have ended.
  void Start(Target target, Options options, Listener& listener, std::shared_ptr<void> keepAlive);
  // Writes all of `bytes`. False when not connected, or when the write failed: the connection
  // is then shut down, so the I/O thread reports its end. `error` gets the reason.
  bool Send(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  // Ends the attempt promptly, whether it is resolving, connecting or receiving; idempotent.
  void Abort();
  // Waits until the I/O thread has ended (at once when called on that thread itself, which
  // ends right after). The caller must hold nothing the I/O thread may wait for.
  void Join();
  // The socket's descriptor while the attempt holds one, else -1.
  int Handle() const;

 private:
  void Run(Target target, Options options, Listener& listener);
  // Connects the socket; gives 0 or the errno of the last failure (-1 when aborted).
  int Connect(const Target& target, const Options& options, std::string& message);
  int ConnectOne(const IPEndPoint& endPoint, const Options& options,
                 std::chrono::steady_clock::time_point deadline);
  void CloseSocket();
  bool Aborted();

  std::mutex sendMutex_;        // held for a whole write; taken before fdMutex_
  mutable std::mutex fdMutex_;  // guards fd_, wake_ and aborted_ for short steps only
  int fd_ = -1;
  int wake_ = -1;  // eventfd that Abort signals to end a pending connect
  bool aborted_ = false;
  bool connected_ = false;  // under sendMutex_
  std::mutex threadMutex_;  // guards thread_ between Start, Join and the destructor
  std::thread thread_;
  std::atomic<std::thread::id> ioThreadId_{};
};

}  // namespace Zuq::Comm
