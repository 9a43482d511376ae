#pragma once

// An HTTP/1.1 server on 127.0.0.1 for tests, plain or over TLS with a leaf of the test PKI. It
// runs on one thread of its own (started by the constructor, joined by the destructor), serves
// one connection at a time and answers each request from a table of routes by path (the query is
// ignored; an unknown path answers 404). Every answer closes its connection.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/testing/test_pki.h"

namespace Zuq::Engine::Testing {

struct HttpTestRoute {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides length and close
  // Hold the connection without answering until the client closes it.
  bool stall = false;
  // Send the head (with the whole body's length) and only this many body bytes, then hold the
  // connection until the client closes it.
  std::optional<std::size_t> sendOnly;

  static HttpTestRoute Body(std::string body, int status = 200) {
    HttpTestRoute r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static HttpTestRoute Stall() {
    HttpTestRoute r;
    r.stall = true;
    return r;
  }
  static HttpTestRoute Partial(std::string body, std::size_t sent) {
    HttpTestRoute r = Body(std::move(body));
    r.sendOnly = sent;
    return r;
  }
};

class HttpTestServer {
 public:
  struct Options {
    std::optional<Zuq::Comm::Testing::Identity> leaf;  // TLS when set
    std::vector<Zuq::Comm::Certificate> intermediates;
  };

  HttpTestServer();
  explicit HttpTestServer(Options options);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  void Route(std::string path, HttpTestRoute route);
  // A redirect from `path` to `location` (a path of this server or a whole URL).
  void Redirect(std::string path, std::string location);

  std::uint16_t Port() const { return port_; }
  // "http://127.0.0.1:P" or "https://127.0.0.1:P" followed by `pathAndQuery`.
  std::string Url(std::string_view pathAndQuery) const;

  // The request targets seen so far (path and query), in order.
  std::vector<std::string> Requests() const;
  // Waits until a held connection (stall or sendOnly) was closed by the client.
  bool WaitForClientClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until `count` requests arrived.
  bool WaitForRequests(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  class Connection;
  void Run();
  void Serve(int socket);

  Options options_;
  void* context_ = nullptr;  // SSL_CTX*
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable changed_;
  std::map<std::string, HttpTestRoute> routes_;
  std::vector<std::string> requests_;
  int clientClosed_ = 0;

  std::thread thread_;  // last: starts once every field above is ready
};

// Writes certificates as a PEM file (a CA file for the HTTP client).
void WritePemFile(const std::filesystem::path& path,
                  const std::vector<Zuq::Comm::Certificate>& certificates);

}  // namespace Zuq::Engine::Testing
