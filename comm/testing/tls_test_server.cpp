#include "comm/testing/tls_test_server.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Zuq::Comm::Testing {

TlsTestServer::TlsTestServer(Options options) : options_(std::move(options)) {
  // OpenSSL writes to the socket itself; a client that hung up must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  context_ = SSL_CTX_new(TLS_server_method());
  // Tests serve weak certificates on purpose, for the client to refuse.
  if (context_ != nullptr) SSL_CTX_set_security_level(context_, 0);
  if (context_ == nullptr ||
      SSL_CTX_use_certificate(context_, options_.leaf.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context_, options_.leaf.key.get()) != 1) {
    throw std::runtime_error("TLS test server: " + TakeOpenSslErrors());
  }
  for (const Certificate& intermediate : options_.intermediates) {
    // The add1 form takes its own reference, so the one in options_ stays valid.
    SSL_CTX_add1_chain_cert(context_, intermediate.get());
  }
  // The context keeps this pointer for the callback, so the server must stay at the same address
  // while the thread runs.
  SSL_CTX_set_client_hello_cb(context_, &TlsTestServer::OnClientHello, this);

  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 1) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("TLS test server: cannot listen");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because Run uses the listener and the context at once, and so that a throw above
  // leaves no thread behind.
  thread_ = std::thread([this] { Run(); });
}

// The order matters: the flag ends the accept loop, the shutdown wakes a Serve blocked on the
// socket, and only after the join may the listener and context go, since the thread uses both.
TlsTestServer::~TlsTestServer() {
  stopping_ = true;
  int connection = connection_.load();
  if (connection >= 0) shutdown(connection, SHUT_RDWR);
  thread_.join();
  close(listener_);
  SSL_CTX_free(context_);
}

int TlsTestServer::OnClientHello(SSL* ssl, int*, void* self) {
  auto* server = static_cast<TlsTestServer*>(self);
  int* types = nullptr;
  std::size_t count = 0;
  std::vector<int> offered;
  if (SSL_client_hello_get1_extensions_present(ssl, &types, &count) == 1) {
    offered.assign(types, types + count);
    OPENSSL_free(types);
  }
  std::string name;
  const unsigned char* sni = nullptr;
  std::size_t sniLength = 0;
  // server_name extension: list length (2), name type (1), name length (2), name.
  if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_server_name, &sni, &sniLength) == 1 &&
      sniLength > 5) {
    // For "localhost" the extension has 14 bytes: 5 in front of the name and 9 of the name itself.
    name.assign(reinterpret_cast<const char*>(sni + 5), sniLength - 5);
  }
  std::lock_guard lock(server->mutex_);
  server->seen_.offeredExtensions = std::move(offered);
  server->seen_.serverName = std::move(name);
  return SSL_CLIENT_HELLO_SUCCESS;
}

void TlsTestServer::Run() {
  pollfd waiting{listener_, POLLIN, 0};
  while (!stopping_) {
    // The 50 ms limit lets the loop notice stopping_ when no client ever connects.
    if (poll(&waiting, 1, 50) == 1) {
      int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      connection_ = connection;
      // Covers a destructor that ran its check before connection_ was stored: it saw -1 and shut
      // nothing down, so this thread must do it or Serve could block the join.
      if (stopping_) shutdown(connection, SHUT_RDWR);
      Serve(connection);
      connection_ = -1;
      close(connection);
      return;
    }
  }
}

void TlsTestServer::Serve(int connection) {
  std::vector<std::uint8_t> first(5);
  // MSG_PEEK leaves the bytes in the socket, so the handshake reads them again. Fewer than 5 are
  // kept when the client ends early.
  ssize_t peeked = recv(connection, first.data(), first.size(), MSG_PEEK | MSG_WAITALL);
  first.resize(peeked > 0 ? static_cast<std::size_t>(peeked) : 0);

  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context_), SSL_free);
  SSL_set_fd(ssl.get(), connection);
  // Must be called without mutex_ held, because OnClientHello locks it on this same thread during
  // the call.
  bool accepted = SSL_accept(ssl.get()) == 1;
  {
    std::lock_guard lock(mutex_);
    seen_.firstBytes = std::move(first);
    seen_.handshakeCompleted = accepted;
    if (!accepted) seen_.failure = TakeOpenSslErrors();
    // Set after failed handshakes too, and under the same lock as the results, so a waiter gets a
    // full record; WaitForHandshake gives nullopt only when time runs out.
    handshakeDone_ = true;
  }
  changed_.notify_all();
  if (!accepted) return;

  if (!options_.greeting.empty()) {
    SSL_write(ssl.get(), options_.greeting.data(), static_cast<int>(options_.greeting.size()));
  }
  char buffer[4096];
  for (;;) {
    int read = SSL_read(ssl.get(), buffer, sizeof buffer);
    if (read <= 0) break;
    {
      // Recorded before the echo goes out, so a client that has its echo back can rely on the
      // bytes being in received_.
      std::lock_guard lock(mutex_);
      received_.append(buffer, static_cast<std::size_t>(read));
    }
    changed_.notify_all();
    if (SSL_write(ssl.get(), buffer, read) <= 0) break;
  }
  ERR_clear_error();
}

std::optional<TlsTestServer::Seen> TlsTestServer::WaitForHandshake(
    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [&] { return handshakeDone_; })) return std::nullopt;
  return seen_;
}

std::string TlsTestServer::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The result of the wait is not used: on a timeout the caller gets the shorter text that did
  // arrive, and otherwise possibly more than count. With a count of 5, "hel" keeps it waiting and
  // a following "lo" ends it.
  changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
  return received_;
}

}  // namespace Zuq::Comm::Testing
