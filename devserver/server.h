// The development venue server: the server side of the login, API and real-time protocols on
// loopback, in one object, so the network client can be tested end to end on one machine.
//
// One event-loop thread, owned and joined by the VenueServer, serves every socket of the three
// roles and runs the real-time tick. All control calls below are thread-safe.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/pki.h"
#include "devserver/recorder.h"
#include "devserver/web.h"
#include "devserver/wire.h"

namespace Zuq::DevServer {

using Token = std::array<std::uint8_t, 16>;

// Which loopback addresses the roles listen on. V6 is the "IPv6 only" mode. The end points the
// login and lobby answers hand out are IPv4 bytes (`advertised_address`), so a client tested in
// IPv6-only mode names the server through its host-name format ("::1" or "localhost").
enum class Bind : std::uint8_t { V4, V6, Both };

struct Account {
  Token guid{};
  Token key{};
  std::int64_t uid = 0;
  std::string display_name;
};

// An account with a GUID and key made from `uid`, for tests that need several distinct ones.
Account MakeTestAccount(std::int64_t uid, std::string display_name = {});

struct AreaConfig {
  std::int32_t id = 0;
  std::int32_t max_seats = 100;
  bool master_bot = false;
};

struct ServerOptions {
  Bind bind = Bind::V4;
  std::uint16_t login_port = 0;  // 0: an ephemeral port
  std::uint16_t api_port = 0;
  std::uint16_t rt_port = 0;
  bool login_tls = false;
  bool api_tls = false;
  bool rt_tls = false;
  PkiOptions pki;
  std::string root_pem_path;  // when set, the generated root is written there as PEM

  std::vector<Account> accounts;
  std::optional<std::int64_t> server_time_ms{};  // the login's server time; none: the wall clock
  std::array<std::uint8_t, 4> advertised_address{127, 0, 0, 1};  // end points handed out

  std::chrono::milliseconds tick{200};  // real-time frame period; 0: only TickNow() sends frames
  std::chrono::milliseconds api_heartbeat{0};  // unsolicited keep-alive answers; 0: none
  std::uint8_t rt_state = 3;                   // state byte of frames (Running)
  float rt_radius = 200.0f;                    // nearby rule, in server-space units
  bool rt_ack_positions = false;               // acknowledge each position packet
  // Keep what the server sees in its recorder, for tests that read it. Off by default: the
  // record grows with every request, which a long run cannot afford.
  bool record = false;
  bool record_positions = true;  // with `record`: keep position packets too

  std::vector<AreaConfig> areas{{1, 100, true}, {2, 100, false}, {3, 100, false}};
  std::int32_t default_area = 1;          // chosen by EnterLobbySomewhere and matching
  std::array<std::int32_t, 6> version{};  // body of GetVersion
  int fixed_seat_screens = 3;             // screens per fixed-seat venue

  std::function<void(std::string_view)> log;  // one line per connection and sign-in

  // The HTTPS role (Role::Web), always TLS on the server's certificates. Its requests are
  // recorded with the target (path and query) in the record's note; log lines never carry a
  // token.
  bool web = false;
  std::uint16_t web_port = 0;
  std::vector<WebToken> web_tokens;              // the account service's tokens
  Bytes common_key;                              // the 32-byte key records are encrypted with
  std::map<std::string, std::string> documents;  // path -> body, answered 200
  std::string content_dir;                       // files served by their path below it
};

// How a scripted reply misbehaves.
enum class Fault : std::uint8_t {
  None,
  NoAnswer,          // never answer
  Hold,              // keep the answer until ReleaseHeld()
  Close,             // close the connection instead of answering
  CloseAfterAnswer,  // answer, then close
  BadChecksum,       // answer with a wrong outer checksum
  TooLong,           // answer with an outer length of 5001
  UnknownCommand,    // answer under a command id no decoder knows
};

// A scripted answer to the next request(s) of one command on one role. Unset fields keep the
// server's own answer.
struct Reply {
  std::optional<std::int16_t> status{};
  std::optional<Bytes> body{};            // replaces everything after the response header
  std::optional<std::int16_t> command{};  // answer under another command id (a wrong class)
  Fault fault = Fault::None;
  std::chrono::milliseconds delay{0};  // answer late
  int copies = 1;                      // 2: a duplicate answer
  int times = 1;                       // requests it answers; 0: every one from now on
};

// Misbehaviour of every new connection of a role.
struct ConnectionFaults {
  bool close_on_accept = false;
  int close_after_replies = -1;  // close after the k-th answer; -1: never
  int stop_reading_after = -1;   // stop reading after k requests (0: read nothing); -1: never
};

struct RtUser {
  std::int64_t uid = 0;
  float x = 0, y = 0, z = 0;  // server-space position; sent as an offset from the receiver
  std::int16_t direction = 0;
  std::int16_t user_state = 0;
  std::array<std::uint8_t, 10> ex{};
};

enum class RtCut : std::uint8_t { None, BeforeOwnPosition, AfterOwnPosition, InsideUsers };

// One scripted real-time frame for one receiver. Unset fields keep the server's own frame.
struct RtFrame {
  std::optional<std::uint8_t> state{};
  std::optional<std::vector<RtUser>> users{};  // replaces the nearby users
  std::optional<std::int16_t> command{};       // command id in place of the tick's 0
  RtCut cut = RtCut::None;
};

struct ServerStats {
  std::uint64_t connections_accepted = 0;
  std::uint64_t open_connections = 0;
  std::uint64_t rt_frames_sent = 0;
  std::uint64_t rt_positions_received = 0;
  std::uint64_t frame_errors = 0;
  std::uint64_t sign_ins = 0;
};

class VenueServer {
 public:
  // Binds the listeners and starts the loop thread; throws when a port cannot be bound.
  explicit VenueServer(ServerOptions options = {});
  ~VenueServer();
  VenueServer(const VenueServer&) = delete;
  VenueServer& operator=(const VenueServer&) = delete;

  // Closes every socket and joins the loop thread. Idempotent.
  void Stop();

  std::uint16_t port(Role role) const;
  // The loopback address text clients should connect to ("127.0.0.1", or "::1" in v6-only mode).
  std::string host() const;
  // The certificates of the TLS roles; none when no role uses TLS.
  const TestPki* pki() const;
  Recorder& recorder();
  ServerStats stats() const;

  void AddAccount(const Account& account);
  void AddWebToken(WebToken token);
  // The record answered for `token` in place of the one built from its account.
  void SetWebRecord(const std::string& token, std::string record);
  void RegisterDocument(std::string path, std::string body);

  // Scripts the answer to the next request(s) of `command` on `role` (queued in order). On
  // Role::Web the command is 0 and a script answers the next request of any path: `status` is
  // the HTTP status, `body` the body; NoAnswer holds the connection silent, Close closes it.
  void Script(Role role, std::int16_t command, Reply reply);
  void ClearScripts();
  void SetConnectionFaults(Role role, ConnectionFaults faults);
  // Sends the answers kept by Fault::Hold, in arrival order or reversed.
  void ReleaseHeld(bool reverse = false);

  // Pushes a message to the API connection of `uid`: the response header (command, timestamp,
  // status) and `body`. False when the user has no API connection.
  bool Push(std::int64_t uid, std::int16_t command, ByteView body, std::int64_t timestamp = 0,
            std::int16_t status = 0);
  bool PushIdNotification(std::int64_t uid, std::int16_t nid, std::int64_t msg_id);
  bool PushStringNotification(std::int64_t uid, std::int16_t msg_type, std::string_view text);

  // Real-time frames the next ticks send to `uid`: one per tick, in the order queued by either
  // call, after the frames already queued.
  void ScriptRtFrames(std::int64_t uid, std::vector<RtFrame> frames);
  void ScriptRtStates(std::int64_t uid, const std::vector<std::uint8_t>& states);
  // Sends one real-time frame to every active client now.
  void TickNow();

  // Closes the connection of `uid` on `role`; false when there is none.
  bool CloseClient(Role role, std::int64_t uid);
  // Stops (or resumes) reading the connection of `uid` on `role`.
  bool SetReading(Role role, std::int64_t uid, bool reading);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Zuq::DevServer
