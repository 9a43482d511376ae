#include "devserver/raw_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Zuq::DevServer {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int16_t kLoginWithServerTime = 5;
constexpr std::int16_t kEnterApi = 4;
constexpr std::int16_t kApiHello = 1;
constexpr std::int16_t kEnterLobby = 3;
constexpr std::int16_t kRtHello = 1;

int ConnectTo(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int e = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0) {
    throw std::runtime_error("cannot resolve " + host + ": " + ::gai_strerror(e));
  }
  int fd = -1;
  int error = 0;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    error = errno;
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    throw std::runtime_error("cannot connect to " + host + ":" + service + ": " +
                             std::strerror(error));
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::runtime_error StepFailed(const std::string& step, std::int16_t status) {
  return std::runtime_error(step + " failed with status " + std::to_string(status));
}

ResponseView Expect(RawClient& client, std::int16_t command, const std::string& step) {
  auto m = client.ReceiveCommand(command);
  if (!m) throw std::runtime_error(step + ": no answer");
  ResponseView r = ParseResponse(*m);
  if (r.status != 0) throw StepFailed(step, r.status);
  return r;
}

}  // namespace

RawClient::RawClient(const std::string& host, std::uint16_t port, const RawTlsOptions* tls)
    : fd_(ConnectTo(host, port)) {
  if (!tls) return;
  ctx_ = SSL_CTX_new(TLS_client_method());
  BIO* bio = BIO_new_mem_buf(tls->root_pem.data(), static_cast<int>(tls->root_pem.size()));
  X509* root = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!ctx_ || !root) {
    if (root) X509_free(root);
    ::close(fd_);
    SSL_CTX_free(ctx_);
    throw std::runtime_error("bad TLS root for the raw client");
  }
  X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx_), root);
  X509_free(root);
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  SSL_set1_host(ssl_, tls->server_name.c_str());
  if (tls->server_name.find(':') == std::string::npos &&
      tls->server_name.find_first_not_of("0123456789.") != std::string::npos) {
    SSL_set_tlsext_host_name(ssl_, tls->server_name.c_str());
  }
  if (SSL_connect(ssl_) != 1) {
    unsigned long e = ERR_get_error();
    char text[256] = {};
    ERR_error_string_n(e, text, sizeof text);
    SSL_free(ssl_);
    SSL_CTX_free(ctx_);
    ::close(fd_);
    throw std::runtime_error(std::string("TLS handshake failed: ") + text);
  }
}

RawClient::~RawClient() {
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  if (fd_ >= 0) ::close(fd_);
}

void RawClient::Send(ByteView raw) {
  std::size_t done = 0;
  while (done < raw.size()) {
    ssize_t n = ssl_ ? SSL_write(ssl_, raw.data() + done, static_cast<int>(raw.size() - done))
                     : ::send(fd_, raw.data() + done, raw.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      if (!ssl_ && errno == EINTR) continue;
      throw std::runtime_error("send failed");
    }
    done += static_cast<std::size_t>(n);
  }
}

void RawClient::SendRequest(std::int16_t command, std::int64_t id, ByteView body) {
  SendMessage(RequestBytes(command, id, body));
}

bool RawClient::ReadSome(Millis timeout, std::string* raw) {
  if (closed_) return false;
  if (!ssl_ || SSL_pending(ssl_) == 0) {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (r <= 0) return false;
  }
  std::uint8_t buf[65536];
  ssize_t n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    if (!ssl_ && n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    closed_ = true;
    return false;
  }
  if (raw) {
    raw->append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  } else {
    reader_.Feed(ByteView(buf, static_cast<std::size_t>(n)));
  }
  return true;
}

std::string RawClient::ReceiveUntilClosed(Millis timeout) {
  auto deadline = Clock::now() + timeout;
  std::string out;
  while (!closed_) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left.count() <= 0) break;
    ReadSome(left, &out);
  }
  return out;
}

std::optional<Bytes> RawClient::Receive(Millis timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (auto m = reader_.Next()) return m;
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left.count() < 0 || !ReadSome(std::max(left, Millis(0)))) {
      if (auto m = reader_.Next()) return m;
      if (closed_ || Clock::now() >= deadline) return std::nullopt;
    }
  }
}

std::optional<Bytes> RawClient::ReceiveCommand(std::int16_t command, Millis timeout,
                                               std::size_t skip) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    auto m = Receive(std::max(left, Millis(0)));
    if (!m) return std::nullopt;
    if (m->size() >= skip + 2 &&
        static_cast<std::int16_t>((*m)[skip] | ((*m)[skip + 1] << 8)) == command) {
      return m;
    }
  }
}

std::vector<Bytes> RawClient::Drain() {
  std::vector<Bytes> out;
  while (ReadSome(Millis(0))) {
    while (auto m = reader_.Next()) out.push_back(std::move(*m));
  }
  while (auto m = reader_.Next()) out.push_back(std::move(*m));
  return out;
}

bool RawClient::WaitClosed(Millis timeout) {
  auto deadline = Clock::now() + timeout;
  while (!closed_) {
    auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    try {
      ReadSome(left);
      while (reader_.Next()) {
      }
    } catch (const FrameError&) {
      // a refused frame on the way to the close is not what is waited for
    }
  }
  return true;
}

ResponseView ParseResponse(const Bytes& message) {
  Reader reader(message);
  ResponseView r;
  r.command = reader.I16();
  r.id = reader.I64();
  r.status = reader.I16();
  ByteView rest = reader.rest();
  r.body.assign(rest.begin(), rest.end());
  return r;
}

Bytes RequestBytes(std::int16_t command, std::int64_t id, ByteView body) {
  Writer w;
  w.I16(command).I64(id).Raw(body);
  return w.Take();
}

SignedIn RawSignIn(VenueServer& server, const Account& account) {
  RawClient login(server.host(), server.port(Role::Login));
  Writer body;
  body.Raw(account.guid).Raw(account.key).I16(1).Text("JP", 2).Text("ja", 2);
  login.SendRequest(kLoginWithServerTime, 1, body.bytes());
  SignedIn out;
  ResponseView r = Expect(login, kLoginWithServerTime, "login");
  Reader rb(r.body);
  out.uid = rb.I64();
  out.server_time_ms = rb.I64();
  login.SendRequest(kEnterApi, 2);
  ResponseView e = Expect(login, kEnterApi, "enter api");
  Reader eb(e.body);
  eb.Raw(4);
  out.api_port = static_cast<std::uint16_t>(eb.I32());
  ByteView token = eb.Raw(16);
  std::copy(token.begin(), token.end(), out.api_token.begin());
  return out;
}

std::unique_ptr<RawClient> RawApiSession(VenueServer& server, const Account& account,
                                         SignedIn* signed_in) {
  SignedIn s = RawSignIn(server, account);
  auto api = std::make_unique<RawClient>(server.host(), s.api_port);
  api->SendRequest(kApiHello, 1, s.api_token);
  Expect(*api, kApiHello, "api hello");
  if (signed_in) *signed_in = s;
  return api;
}

RoomTicket RawEnterLobby(RawClient& api, std::int32_t area, std::int64_t request_id) {
  Writer body;
  body.I32(area);
  api.SendRequest(kEnterLobby, request_id, body.bytes());
  ResponseView r = Expect(api, kEnterLobby, "enter lobby");
  Reader rb(r.body);
  RoomTicket t;
  t.area = area;
  rb.Raw(4);
  t.port = static_cast<std::uint16_t>(rb.I32());
  ByteView token = rb.Raw(16);
  std::copy(token.begin(), token.end(), t.token.begin());
  return t;
}

std::unique_ptr<RawClient> RawRealtimeSession(VenueServer& server, const RoomTicket& ticket) {
  auto rt = std::make_unique<RawClient>(server.host(), ticket.port);
  rt->SendRequest(kRtHello, 1, ticket.token);
  auto frame = rt->ReceiveCommand(kRtHello, std::chrono::milliseconds(5000), 1);
  if (!frame) throw std::runtime_error("real-time hello: no answer");
  Reader r(*frame);
  r.Raw(11);
  if (std::int16_t status = r.I16(); status != 0) throw StepFailed("real-time hello", status);
  return rt;
}

Bytes PositionPacket(std::int64_t id, float x, float y, float z, std::int16_t direction,
                     std::int16_t user_state, std::int16_t counter, std::int16_t state) {
  Writer w;
  w.I16(0).I64(id).F32(x).F32(y).F32(z).I16(direction).I16(user_state).I16(counter).I16(state);
  w.Raw(Bytes(10, 0));
  return w.Take();
}

}  // namespace Zuq::DevServer
