// Internal to the development server: the state its roles share (users, tokens, rooms) and the
// declared tables of the operations each role answers. Not for tests; they use server.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devserver/server.h"
#include "devserver/wire.h"

namespace Zuq::DevServer::detail {

// Result statuses the server answers with.
inline constexpr std::int16_t kNoRoom = 401;
inline constexpr std::int16_t kApiVersionUnmatched = 501;
inline constexpr std::int16_t kAuthorizationFailure = 503;
inline constexpr std::int16_t kAlreadyExists = 1002;
inline constexpr std::int16_t kNotFound = 1003;
inline constexpr std::int16_t kInvalidParameter = 1004;
inline constexpr std::int16_t kInvalidRequest = 1006;
inline constexpr std::int16_t kNoFreeArea = 2001;
inline constexpr std::int16_t kMbNotFound = 2002;

// What an answer carries after its header, by the rule of the peer's decoder for that command.
enum class Shape : std::uint8_t {
  ErrorTwin,   // the body only with status 0; a failure is header only
  AlwaysBody,  // the body whatever the status
  HeaderOnly,  // never a body
};

struct QuizEntry {
  std::int64_t qcid = 0;
  std::int32_t qnum = 0;
  std::uint8_t answer = 0;
  bool v2 = false;
};

struct SeatRef {
  std::int16_t area_type = 0;
  std::int32_t area_id = 0;
  std::uint8_t venue = 0, screen = 0, seat = 0;
};

struct User {
  std::int64_t uid = 0;
  std::string name;
  std::uint64_t api_connection = 0;  // 0: none
  std::uint64_t rt_connection = 0;
  std::int32_t area = 0;  // the area entered through the lobby, 0: none
  bool in_room = false;   // listed in the real-time frames of its area

  std::optional<Bytes> basic_information;   // the older appearance record, as sent
  std::optional<Bytes> basic_information2;  // the current appearance record, as sent
  std::optional<Bytes> profile_card;        // 37 bytes, as sent
  std::int32_t badges = 0;
  std::int64_t field_area = 0;
  std::vector<QuizEntry> quiz_answers;
  std::set<std::int64_t> followees;
  std::set<std::int64_t> group_chats;
  std::optional<SeatRef> seat;
  std::int64_t party = 0;             // owner uid of the party the user is in, 0: none
  std::int64_t party_invitation = 0;  // owner uid of a pending invitation
  bool in_counter_group = false;

  // Real-time state.
  Bytes position = Bytes(30, 0);  // the last PlayerPosition received, as sent
  float x = 0, y = 0, z = 0;
  std::deque<RtFrame> rt_script;
};

struct Party {
  std::vector<std::int64_t> members;  // the owner first
  std::uint8_t max_members = 4, purpose = 0, policy = 0, hidden = 0;
};

using SeatKey = std::tuple<std::int16_t, std::int32_t, std::uint8_t, std::uint8_t>;

struct World {
  const ServerOptions& options;
  std::uint16_t api_port = 0;
  std::uint16_t rt_port = 0;
  std::vector<Account> accounts;
  std::map<std::int64_t, User> users;
  std::map<Token, std::int64_t> api_tokens;                          // one live token per user
  std::map<Token, std::pair<std::int64_t, std::int32_t>> rt_tokens;  // uid, area
  std::map<std::string, std::set<std::int64_t>> meeting_rooms;
  int next_meeting_room = 1;
  std::map<std::int64_t, std::string> group_chat_names{{1, "lobby"}};
  std::map<SeatKey, std::uint64_t> seats;
  std::map<std::int64_t, Party> parties;  // by owner uid
  std::int64_t counter_total = 0;
  std::uint64_t sign_ins = 0;

  explicit World(const ServerOptions& o) : options(o) {}
  User& UserFor(std::int64_t uid);
  const Account* FindAccount(ByteView guid, ByteView key) const;
  Token IssueApiToken(std::int64_t uid);
  Token IssueRtToken(std::int64_t uid, std::int32_t area);
  const AreaConfig* FindArea(std::int32_t id) const;
  std::int32_t UsersInArea(std::int32_t area) const;
  void Log(std::string_view line) const {
    if (options.log) options.log(line);
  }
};

// One request being answered.
struct Call {
  Call(World& w, std::uint64_t conn, std::int64_t& conn_uid, std::int16_t cmd,
       std::int64_t request_id, ByteView request_body)
      : world(w),
        connection(conn),
        connection_uid(conn_uid),
        command(cmd),
        id(request_id),
        body(request_body) {}

  World& world;
  std::uint64_t connection = 0;
  std::int64_t& connection_uid;  // the user the connection is bound to, 0: none
  std::int16_t command = 0;
  std::int64_t id = 0;
  Reader body;
  std::int16_t status = 0;
  Writer out;
  std::vector<std::pair<std::int64_t, Bytes>> pushes;  // (uid, message), sent after the answer

  User* user() { return connection_uid ? &world.UserFor(connection_uid) : nullptr; }
  void Push(std::int64_t uid, std::int16_t command, ByteView body);
};

struct Operation {
  std::int16_t command;
  const char* name;
  Shape shape;
  void (*handle)(Call&);
  void (*error_body)(Call&) = nullptr;  // the body of a failure, for AlwaysBody commands
};

std::span<const Operation> LoginOperations();
std::span<const Operation> ApiOperations();
const Operation* FindOperation(std::span<const Operation> table, std::int16_t command);

// The header of an answer or push: command id, timestamp, result status.
Bytes ResponseHeader(std::int16_t command, std::int64_t timestamp, std::int16_t status);

// The peer's half-precision widening without special cases, and the standard narrowing with
// round-to-nearest-even that the server uses for the offsets of nearby users.
std::uint16_t FloatToHalf(float value);

}  // namespace Zuq::DevServer::detail
