#pragma once

// Plain TCP servers on the loopback interface for socket tests, driven from the test's own
// thread with bounded waits.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zuq::Comm::Testing {

// A listener on 127.0.0.1 (or ::1) at a free port; accepts one connection at a time.
class LoopbackServer {
 public:
  explicit LoopbackServer(bool v6 = false);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t Port() const { return port_; }
  const char* Address() const { return v6_ ? "::1" : "127.0.0.1"; }

  // Waits for the next connection; false when none came in time.
  bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Reads until `count` bytes arrived, the peer closed or the time is up; gives what arrived.
  std::vector<std::uint8_t> Read(std::size_t count,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits for bytes and gives those of one read (empty when the peer closed or time is up).
  std::vector<std::uint8_t> ReadSome(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Reads until the peer closes (or the time is up).
  std::vector<std::uint8_t> ReadToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Write(const std::vector<std::uint8_t>& bytes);
  // Closes the accepted connection in order (FIN) or by reset (RST).
  void Close();
  void Reset();

 private:
  bool v6_;
  int listener_ = -1;
  int connection_ = -1;
  std::uint16_t port_ = 0;
};

// A listener whose accept queue is full, so a further connect to it stays pending.
class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  std::uint16_t Port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  std::uint16_t port_ = 0;
};

// A listening socket on 127.0.0.1 (or ::1) at a free port, written to `port`; raises
// std::runtime_error when it cannot listen.
int ListenOnLoopback(bool v6, int backlog, std::uint16_t& port);

// A loopback port with nothing listening on it.
std::uint16_t ClosedPort();

}  // namespace Zuq::Comm::Testing
