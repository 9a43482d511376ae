#include "comm/testing/tls_test_server.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Zuq::Comm::Testing {

TlsTestServer::TlsTestServer(Options options) : _options(std::move(options)) {
  // OpenSSL writes to the socket itself; a client that hung up must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  _context = SSL_CTX_new(TLS_server_method());
  if (_context == nullptr ||
      SSL_CTX_use_certificate(_context, _options.leaf.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(_context, _options.leaf.key.get()) != 1) {
    throw std::runtime_error("TLS test server: " + TakeOpenSslErrors());
  }
  for (const Certificate& intermediate : _options.intermediates) {
    SSL_CTX_add1_chain_cert(_context, intermediate.get());
  }
  SSL_CTX_set_client_hello_cb(_context, &TlsTestServer::OnClientHello, this);

  _listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(_listener, 1) != 0 ||
      getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("TLS test server: cannot listen");
  }
  _port = ntohs(address.sin_port);
  _thread = std::thread([this] { Run(); });
}

TlsTestServer::~TlsTestServer() {
  _stopping = true;
  int connection = _connection.load();
  if (connection >= 0) shutdown(connection, SHUT_RDWR);
  _thread.join();
  close(_listener);
  SSL_CTX_free(_context);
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
    name.assign(reinterpret_cast<const char*>(sni + 5), sniLength - 5);
  }
  std::lock_guard lock(server->_mutex);
  server->_seen.offeredExtensions = std::move(offered);
  server->_seen.serverName = std::move(name);
  return SSL_CLIENT_HELLO_SUCCESS;
}

void TlsTestServer::Run() {
  pollfd waiting{_listener, POLLIN, 0};
  while (!_stopping) {
    if (poll(&waiting, 1, 50) == 1) {
      int connection = accept(_listener, nullptr, nullptr);
      if (connection < 0) continue;
      _connection = connection;
      if (_stopping) shutdown(connection, SHUT_RDWR);
      Serve(connection);
      _connection = -1;
      close(connection);
      return;
    }
  }
}

void TlsTestServer::Serve(int connection) {
  std::vector<std::uint8_t> first(5);
  ssize_t peeked = recv(connection, first.data(), first.size(), MSG_PEEK | MSG_WAITALL);
  first.resize(peeked > 0 ? static_cast<std::size_t>(peeked) : 0);

  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(_context), SSL_free);
  SSL_set_fd(ssl.get(), connection);
  bool accepted = SSL_accept(ssl.get()) == 1;
  {
    std::lock_guard lock(_mutex);
    _seen.firstBytes = std::move(first);
    _seen.handshakeCompleted = accepted;
    if (!accepted) _seen.failure = TakeOpenSslErrors();
    _handshakeDone = true;
  }
  _changed.notify_all();
  if (!accepted) return;

  if (!_options.greeting.empty()) {
    SSL_write(ssl.get(), _options.greeting.data(), static_cast<int>(_options.greeting.size()));
  }
  char buffer[4096];
  for (;;) {
    int read = SSL_read(ssl.get(), buffer, sizeof buffer);
    if (read <= 0) break;
    {
      std::lock_guard lock(_mutex);
      _received.append(buffer, static_cast<std::size_t>(read));
    }
    _changed.notify_all();
    if (SSL_write(ssl.get(), buffer, read) <= 0) break;
  }
  ERR_clear_error();
}

std::optional<TlsTestServer::Seen> TlsTestServer::WaitForHandshake(
    std::chrono::milliseconds timeout) {
  std::unique_lock lock(_mutex);
  if (!_changed.wait_for(lock, timeout, [&] { return _handshakeDone; })) return std::nullopt;
  return _seen;
}

std::string TlsTestServer::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(_mutex);
  _changed.wait_for(lock, timeout, [&] { return _received.size() >= count; });
  return _received;
}

}  // namespace Zuq::Comm::Testing
