// A plain socket client for tests of the development server and of anything that speaks its
// protocols: sends framed requests, reads framed messages with a deadline. Blocking and
// single-threaded; one per connection.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "devserver/server.h"
#include "devserver/wire.h"

namespace Zuq::DevServer {

struct RawTlsOptions {
  std::string root_pem;                   // the only trusted root
  std::string server_name = "localhost";  // checked against the leaf; also sent as SNI
};

class RawClient {
 public:
  using Millis = std::chrono::milliseconds;

  // Connects to `host`:`port`, with TLS when `tls` is given; throws on failure.
  RawClient(const std::string& host, std::uint16_t port, const RawTlsOptions* tls = nullptr);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void Send(ByteView raw);  // bytes as they are
  void SendMessage(ByteView message) { Send(FrameMessage(message)); }
  void SendRequest(std::int16_t command, std::int64_t id, ByteView body = {});

  // The next message, or none when the deadline passes or the server closed. A frame the
  // client's side would refuse throws FrameError.
  std::optional<Bytes> Receive(Millis timeout = Millis(5000));
  // The next message whose command id (its first two bytes, after `skip` leading bytes) is
  // `command`, dropping others on the way.
  std::optional<Bytes> ReceiveCommand(std::int16_t command, Millis timeout = Millis(5000),
                                      std::size_t skip = 0);
  // Reads without blocking whatever has arrived; returns the complete messages.
  std::vector<Bytes> Drain();
  // Every byte until the server closes (or the deadline passes), unframed: for the HTTPS role.
  std::string ReceiveUntilClosed(Millis timeout = Millis(5000));
  // True once the server has closed the connection (what it still sent is dropped).
  bool WaitClosed(Millis timeout = Millis(5000));
  bool closed() const { return closed_; }
  int fd() const { return fd_; }

 private:
  bool ReadSome(Millis timeout, std::string* raw = nullptr);

  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  FrameReader reader_;
  bool closed_ = false;
};

// The header fields of an answer or push.
struct ResponseView {
  std::int16_t command = 0;
  std::int64_t id = 0;
  std::int16_t status = 0;
  Bytes body;  // what follows the header
};
// Splits an answer into header and body; throws WireError when it is shorter than a header.
ResponseView ParseResponse(const Bytes& message);

// A request as it goes out: command, id, then the body.
Bytes RequestBytes(std::int16_t command, std::int64_t id, ByteView body = {});

// The road into the world over raw sockets, each step throwing std::runtime_error when the
// server does not answer as a successful one would.
struct SignedIn {
  std::int64_t uid = 0;
  std::int64_t server_time_ms = 0;
  Token api_token{};
  std::uint16_t api_port = 0;
};
SignedIn RawSignIn(VenueServer& server, const Account& account);
// Login, then greets the API server; the returned client is the greeted API connection.
std::unique_ptr<RawClient> RawApiSession(VenueServer& server, const Account& account,
                                         SignedIn* signed_in = nullptr);
struct RoomTicket {
  std::int32_t area = 0;
  Token token{};
  std::uint16_t port = 0;
};
// Sends EnterLobby for `area` on a greeted API connection.
RoomTicket RawEnterLobby(RawClient& api, std::int32_t area, std::int64_t request_id);
// Connects to the real-time role and greets it; returns the connection after the hello frame.
std::unique_ptr<RawClient> RawRealtimeSession(VenueServer& server, const RoomTicket& ticket);
// The 40-byte position packet: command 0, id, then the 30-byte position record.
Bytes PositionPacket(std::int64_t id, float x, float y, float z, std::int16_t direction = 0,
                     std::int16_t user_state = 0, std::int16_t counter = 0, std::int16_t state = 0);

}  // namespace Zuq::DevServer
