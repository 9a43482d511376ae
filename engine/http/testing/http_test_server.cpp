/*
 * Runs a small HTTP/1.1 server for tests on a thread of its own, over plain sockets or OpenSSL.
 * The constructor sets up the TLS context and the listener, then starts the thread; Run accepts a
 * connection and hands it to Serve, which reads a request head, logs its target, copies the
 * matching route and answers or holds the connection. Routes, logged requests and the count of
 * clients that hung up are shared with the test's threads under mutex_, and changed_ wakes the
 * waiting methods. The stopping_ flag ends the loops that wait in short polls.
 */
#include "engine/http/testing/http_test_server.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "comm/cert_store.h"
#include "comm/testing/loopback_server.h"

namespace Zuq::Engine::Testing {

namespace {

// Bounds how long an idle wait takes to notice stopping_: the loops look at the flag again after
// at most this long.
constexpr int kPollMilliseconds = 20;

// A status outside the table still gives a well-formed status line: 503 is sent as "HTTP/1.1 503
// Status".
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

// One accepted socket, plain or TLS; reads wait in short polls so a stopping server ends them.
class HttpTestServer::Connection {
 public:
  // A null context means plain HTTP. The connection owns the socket from here on and closes it in
  // its destructor.
  Connection(int socket, SSL_CTX* context, const std::atomic<bool>& stopping)
      : socket_(socket), stopping_(stopping) {
    if (context) {
      ssl_ = SSL_new(context);
      SSL_set_fd(ssl_, socket_);
    }
  }
  ~Connection() {
    // The close notice is sent only after a finished handshake, since OpenSSL treats SSL_shutdown
    // before that as an error. The socket is closed last because the SSL object still writes to
    // it, and SSL_set_fd leaves closing it to the caller.
    if (ssl_) {
      if (handshaken_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    close(socket_);
  }

  bool Handshake() {
    if (!ssl_) return true;
    handshaken_ = SSL_accept(ssl_) == 1;
    return handshaken_;
  }

  // Reads some bytes; empty when the peer closed (or the server stops).
  std::string ReadSome() {
    char buffer[4096];
    while (!stopping_) {
      // Bytes that OpenSSL has already decrypted are invisible to poll on the socket, so they are
      // read at once; polling first could wait for data that has already arrived.
      if (!(ssl_ && SSL_pending(ssl_) > 0)) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, kPollMilliseconds) <= 0) continue;
      }
      int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                   : static_cast<int>(read(socket_, buffer, sizeof buffer));
      // A read error counts as a closed peer too.
      if (n <= 0) return {};
      return std::string(buffer, static_cast<std::size_t>(n));
    }
    return {};
  }

  // Loops because a send may take only part of the bytes. A failed write drops the rest silently,
  // as when the client has hung up.
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      int n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                   : static_cast<int>(send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int socket_;
  const std::atomic<bool>& stopping_;
  SSL* ssl_ = nullptr;
  bool handshaken_ = false;
};

HttpTestServer::HttpTestServer() : HttpTestServer(Options{}) {}

HttpTestServer::HttpTestServer(Options options) : options_(std::move(options)) {
  // Applies to the whole process. Plain sends pass MSG_NOSIGNAL, but SSL_write has no such flag,
  // and a client hanging up would otherwise kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  if (options_.leaf) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate(context, options_.leaf->certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context, options_.leaf->key.get()) != 1) {
      throw std::runtime_error("HTTP test server: " + Zuq::Comm::TakeOpenSslErrors());
    }
    for (const auto& intermediate : options_.intermediates) {
      // add1 takes its own reference, so options_ keeps its certificates.
      SSL_CTX_add1_chain_cert(context, intermediate.get());
    }
    context_ = context;
  }
  listener_ = Zuq::Comm::Testing::ListenOnLoopback(false, 8, port_);
  thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
  // The flag must be set before the join, or Run would not return. The listener and the context
  // are released only after the join, because the thread uses both until then.
  stopping_ = true;
  thread_.join();
  close(listener_);
  if (context_) SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

void HttpTestServer::Route(std::string path, HttpTestRoute route) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier route of the same path; a request already being served keeps the copy it
  // took.
  routes_[std::move(path)] = std::move(route);
}

void HttpTestServer::Redirect(std::string path, std::string location) {
  HttpTestRoute route;
  route.status = 302;
  route.headers.emplace_back("Location", std::move(location));
  Route(std::move(path), std::move(route));
}

std::string HttpTestServer::Url(std::string_view pathAndQuery) const {
  return std::string(options_.leaf ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(pathAndQuery);
}

std::vector<std::string> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool HttpTestServer::WaitForClientClosed(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The count is not reset, so once one held connection was closed by its client, later calls
  // return true at once.
  return changed_.wait_for(lock, timeout, [&] { return clientClosed_ > 0; });
}

bool HttpTestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Counts from the start of the server, not from this call.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void HttpTestServer::Run() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, kPollMilliseconds) <= 0) continue;
    int socket = accept(listener_, nullptr, nullptr);
    // Serve runs on this same thread, so a held connection keeps later clients waiting until it
    // ends.
    if (socket >= 0) Serve(socket);
  }
}

void HttpTestServer::Serve(int socket) {
  Connection connection(socket, static_cast<SSL_CTX*>(context_), stopping_);
  if (!connection.Handshake()) return;
  std::string head;
  // Reads up to the blank line that ends the head; a request body is not waited for.
  while (head.find("\r\n\r\n") == std::string::npos) {
    std::string more = connection.ReadSome();
    if (more.empty()) return;
    head += more;
  }
  // "GET /path?query HTTP/1.1"
  std::size_t start = head.find(' ') + 1;
  // For "GET /a?x=1 HTTP/1.1" start is 4, target is "/a?x=1" and path is "/a".
  std::string target = head.substr(start, head.find(' ', start) - start);
  std::string path = target.substr(0, target.find('?'));
  HttpTestRoute route;
  {
    // The request is logged before its answer is sent, so a client that has its answer finds the
    // request in Requests(). The route is copied so that the slow sending happens without the
    // lock.
    std::lock_guard lock(mutex_);
    requests_.push_back(target);
    auto it = routes_.find(path);
    if (it == routes_.end()) {
      route.status = 404;
      route.body = "no route";
    } else {
      route = it->second;
    }
  }
  changed_.notify_all();

  if (!route.stall) {
    std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) +
                           "\r\nContent-Length: " + std::to_string(route.body.size()) +
                           "\r\nConnection: close\r\n";
    for (const auto& [name, value] : route.headers) response += name + ": " + value + "\r\n";
    response += "\r\n";
    // The length header above names the whole body even when less is sent: Partial("hello", 2)
    // announces 5 bytes and sends "he", which leaves the client waiting for 3 more.
    std::size_t bodyBytes = route.sendOnly.value_or(route.body.size());
    response += route.body.substr(0, bodyBytes);
    connection.Write(response);
    if (!route.sendOnly) return;
  }
  // Hold the connection until the client hangs up.
  while (!stopping_ && !connection.ReadSome().empty()) {
  }
  // A wait ended by the stopping server is not a client hanging up, so it is not counted.
  if (stopping_) return;
  {
    std::lock_guard lock(mutex_);
    ++clientClosed_;
  }
  changed_.notify_all();
}

void WritePemFile(const std::filesystem::path& path,
                  const std::vector<Zuq::Comm::Certificate>& certificates) {
  // Opening with "w" replaces an existing file, and the unique_ptr closes it on the throwing path
  // as well.
  std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(path.c_str(), "w"), &BIO_free);
  if (!file) throw std::runtime_error("cannot write " + path.string());
  for (const auto& certificate : certificates) {
    if (PEM_write_bio_X509(file.get(), certificate.get()) != 1) {
      throw std::runtime_error("cannot write a certificate to " + path.string());
    }
  }
}

}  // namespace Zuq::Engine::Testing
