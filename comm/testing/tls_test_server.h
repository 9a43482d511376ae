#pragma once

// A TLS echo server on 127.0.0.1 for tests, run on a thread of its own: it accepts one
// connection, records what the client offered, completes the handshake with the given leaf and
// chain, optionally sends a greeting, then echoes every application byte back.

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/testing/test_pki.h"

namespace Zuq::Comm::Testing {

class TlsTestServer {
 public:
  struct Options {
    Identity leaf;
    std::vector<Certificate> intermediates;  // sent after the leaf
    std::string greeting;                    // sent right after the handshake when not empty
  };

  // What the server saw of one connection.
  struct Seen {
    std::vector<std::uint8_t> firstBytes;  // the first 5 bytes on the wire
    std::vector<int> offeredExtensions;    // extension types in the ClientHello
    std::string serverName;                // SNI, empty when none was sent
    bool handshakeCompleted = false;
    std::string failure;  // OpenSSL's reason when the handshake failed
  };

  explicit TlsTestServer(Options options);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // Waits until the handshake has succeeded or failed (or the time is up: nullopt).
  std::optional<Seen> WaitForHandshake(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until at least `count` application bytes arrived; gives what arrived.
  std::string WaitForReceived(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  void Run();
  void Serve(int connection);
  static int OnClientHello(SSL* ssl, int* alert, void* self);

  Options options_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> connection_{-1};
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  bool handshakeDone_ = false;
  Seen seen_;
  std::string received_;

  std::thread thread_;  // last: starts after every field above is ready
};

}  // namespace Zuq::Comm::Testing
