// The API role's answers: one declared entry per request command, with the shape of its answer
// and a small handler over the shared world. Handlers read the request body with a bounds-checked
// reader; a body cut short answers InvalidParameter.
#include <algorithm>

#include "devserver/world.h"

namespace Zuq::DevServer::detail {

namespace {

// Text limits handed to Reader::Text and Writer::Text. A field that is read and passed on uses the
// same constant both times, so relaying does not cut it differently.
constexpr std::size_t kString24 = 24;
constexpr std::size_t kString100 = 100;
constexpr std::size_t kString240 = 240;

constexpr std::int16_t kClientBytesPush = 0x0100;
constexpr std::int16_t kMeetingRoomPush = 0x0107;
constexpr std::int16_t kChatPush = 0x7002;
constexpr std::int16_t kTypedChatPush = 0x7007;
constexpr std::int16_t kGroupChatPush = 0x700D;
constexpr std::int16_t kCounterPush = 0x7402;
// The cast is needed because 0xB001 is above the int16 maximum; it wraps to -20479 with the same
// 16 bits, and those bits are what the command compares and travels as.
constexpr std::int16_t kFromMasterBotPush = static_cast<std::int16_t>(0xB001);
constexpr std::int16_t kIdNotificationPush = static_cast<std::int16_t>(0xF000);

constexpr std::uint8_t kTargetLocal = 1, kTargetParty = 2, kTargetDirect = 3;
constexpr std::int16_t kPeerEcho = 0x4000, kPeerSample1 = 0x4001, kPeerSample2 = 0x4002;

// The int16 base matches the I16 that Notify writes first in its body.
enum Notification : std::int16_t {
  kPartyInvitation = 1,
  kCancelPartyInviting = 2,
  kNewPartyMember = 3,
  kRejectPartyInvitation = 4,
  kLeaveFromParty = 5,
  kPartyStatusChanged = 6,
  kPartyOwnerChanged = 7,
  kBreakupParty = 8,
};

// Entries per page for both follow lists; WriteFollowPage also derives the page count it reports
// from this.
constexpr int kFollowPageSize = 20;

// ---- helpers ----

User& Me(Call& call) {
  // Precondition: the connection has a user, since the pointer is dereferenced unchecked. Code
  // that may run without one has to test call.user() first, as CurrentArea does.
  return *call.user();
}

// Uses find rather than indexing, so asking about an unknown uid answers false and adds no user. A
// zero api_connection means the user is not connected.
bool Online(const World& world, std::int64_t uid) {
  auto it = world.users.find(uid);
  return it != world.users.end() && it->second.api_connection != 0;
}

// The user and everyone online in the user's area (no one else when the user is in no area).
std::vector<std::int64_t> AreaAudience(const World& world, const User& sender) {
  // The sender comes first and is included without an online test, so the sender gets their own
  // message back as a push; the loop skips that uid to avoid sending it twice.
  std::vector<std::int64_t> out{sender.uid};
  if (sender.area == 0) return out;
  for (const auto& [uid, u] : world.users) {
    if (uid != sender.uid && u.area == sender.area && u.api_connection != 0) out.push_back(uid);
  }
  return out;
}

// The body is built once by the caller and the same bytes go to everyone, so it cannot hold
// anything that depends on the recipient.
void PushAll(Call& call, const std::vector<std::int64_t>& uids, std::int16_t command,
             const Writer& body) {
  for (std::int64_t uid : uids) call.Push(uid, command, body.bytes());
}

// The callers here pass a uid as msg_id: the inviter, the member who joined or left, or the party
// owner, depending on nid.
void Notify(Call& call, std::int64_t uid, std::int16_t nid, std::int64_t msg_id) {
  Writer w;
  w.I16(nid).I64(msg_id);
  call.Push(uid, kIdNotificationPush, w.bytes());
}

// The address goes out as raw bytes with no length before it, and the 16-bit port is widened to an
// I32.
void WriteEndPoint(Call& call, std::uint16_t port) {
  call.out.Raw(call.world.options.advertised_address).I32(port);
}

// Stands in for a record the user never uploaded. Only the name varies; the order and width of the
// writes are the record's layout, so a changed call shifts everything after it.
void DefaultBasicInformation2(Writer& w, const User& u) {
  w.U8(0).Text(u.name, kString24).U8(0).U8(128).U8(0).I16(0).I16(0);
  w.U8(0).U8(0).U8(0).U8(0).I16(0).I16(0);
}

// The 37 zero bytes must stay as long as the card UpdateMyProfileCard accepts, because the callers
// write an I32 straight after the card and no length is sent.
void WriteProfileCard(Writer& w, const User& u) {
  if (u.profile_card) {
    w.Raw(*u.profile_card);
  } else {
    w.Raw(Bytes(37, 0));
  }
}

// ---- hello, version, lobby and area servers ----

void Hello(Call& call) {
  // Raw fails on a body shorter than 16 bytes, so a partial token is never looked up.
  ByteView token_bytes = call.body.Raw(16);
  Token token;
  std::copy(token_bytes.begin(), token_bytes.end(), token.begin());
  auto it = call.world.api_tokens.find(token);
  if (it == call.world.api_tokens.end()) {
    call.status = kAuthorizationFailure;
    call.world.Log("api: hello refused (unknown token)");
    return;
  }
  std::int64_t uid = it->second;
  // A connection may greet again with another user's token. The earlier user is then marked as
  // disconnected; otherwise Online would still report them and their pushes would arrive at the
  // new user's connection.
  if (call.connection_uid != 0 && call.connection_uid != uid) {
    call.world.UserFor(call.connection_uid).api_connection = 0;
  }
  call.connection_uid = uid;
  // Both directions are recorded: the connection knows its uid, and the user knows the connection.
  // A later hello from elsewhere simply replaces the user's connection.
  call.world.UserFor(uid).api_connection = call.connection;
  call.world.Log("api: user " + std::to_string(uid) + " greeted");
}

// One layout serves three commands; the flag adds two booleans per area, both taken from the same
// setting.
void WriteAreaInfos(Call& call, bool with_master_bot) {
  const auto& areas = call.world.options.areas;
  call.out.VLong(static_cast<std::int64_t>(areas.size()));
  for (const auto& a : areas) {
    std::int32_t used = call.world.UsersInArea(a.id);
    // The free-seat count is clamped at zero, so an area holding 12 users with 10 seats reports 0
    // and not -2.
    call.out.I32(a.id).I32(std::max(0, a.max_seats - used)).I32(a.max_seats);
    if (with_master_bot) call.out.Bool(a.master_bot).Bool(a.master_bot);
  }
}

void GetAreaList(Call& call) {
  WriteAreaInfos(call, false);
}
void GetAreaWithMasterBotList(Call& call) {
  WriteAreaInfos(call, true);
}
void GetListWithAreaType(Call& call) {
  // The type is read so that a body without it is refused, but it does not filter the list.
  call.body.I16();
  WriteAreaInfos(call, false);
}

// Checks that `area` exists and has a free seat; sets the status when not.
bool AreaOpen(Call& call, std::int32_t area) {
  const AreaConfig* config = call.world.FindArea(area);
  if (!config) {
    call.status = kNoRoom;
    return false;
  }
  // A user who is already in the area passes even when it is full, since that user already holds
  // one of the counted seats and re-entering takes no new one.
  if (Me(call).area != area && call.world.UsersInArea(area) >= config->max_seats) {
    call.status = kNoFreeArea;
    return false;
  }
  return true;
}

// Call only after AreaOpen has agreed, as nothing is checked here. The token is issued for this
// user and this area together, and the answer is the realtime address, port and token in that
// order.
void EnterArea(Call& call, std::int32_t area) {
  User& me = Me(call);
  me.area = area;
  Token token = call.world.IssueRtToken(me.uid, area);
  WriteEndPoint(call, call.world.rt_port);
  call.out.Raw(token);
}

void EnterLobby(Call& call) {
  std::int32_t area = call.body.I32();
  if (AreaOpen(call, area)) EnterArea(call, area);
}

void EnterLobbySomewhere(Call& call) {
  std::int32_t area = call.world.options.default_area;
  // The check comes before the first write, so a refusal leaves the answer body empty. On success
  // the chosen area id precedes what EnterArea writes, because the client did not pick it.
  if (!AreaOpen(call, area)) return;
  call.out.I32(area);
  EnterArea(call, area);
}

// Tolerates a connection without a user and gives 0 for it, the same value that marks a user in no
// area; this lets the failure handlers use it.
std::int32_t CurrentArea(Call& call) {
  return call.user() ? Me(call).area : 0;
}

void ChangeAreaServer(Call& call) {
  std::int32_t area = call.body.I32();
  if (AreaOpen(call, area)) Me(call).area = area;
  // Written on refusal too: a user in area 1 who asks for a full area 2 gets kNoFreeArea with a
  // body that says 1, and so learns where they still are.
  call.out.I32(CurrentArea(call));
}

void ChangeAreaServerFailure(Call& call) {
  call.out.I32(CurrentArea(call));
}

void MoveByChangingAreaServerType(Call& call) {
  std::int16_t type = call.body.I16();
  std::int32_t area = call.body.I32();
  if (AreaOpen(call, area)) Me(call).area = area;
  call.out.I16(type).I32(CurrentArea(call));
}

void MoveByChangingAreaServerTypeFailure(Call& call) {
  // The length is tested first because this must work on a body too short for the normal handler;
  // a missing type is answered as 0 instead of raising another error.
  std::int16_t type = call.body.remaining() >= 2 ? call.body.I16() : 0;
  call.out.I16(type).I32(CurrentArea(call));
}

void GetVersion(Call& call) {
  for (std::int32_t v : call.world.options.version) call.out.I32(v);
}

void GetAreaId(Call& call) {
  std::int64_t uid = call.body.I64();
  auto it = call.world.users.find(uid);
  // An unknown user, one in no area and one who is offline all get the same kNotFound.
  if (it == call.world.users.end() || it->second.area == 0 || it->second.api_connection == 0) {
    call.status = kNotFound;
    return;
  }
  call.out.I32(it->second.area);
}

void SendCurrentFieldArea(Call& call) {
  Me(call).field_area = call.body.I64();
}

// For commands that are accepted without any effect on the world; the body is not looked at.
void Nothing(Call&) {}

// ---- fixed seats ----

void WriteVenue(Call& call, std::int16_t type, std::int32_t area, std::uint8_t venue) {
  // Writes one entry per configured screen, numbered from 1, whether or not anyone has ever sat
  // there, so the answer's length depends only on the options.
  int screens = call.world.options.fixed_seat_screens;
  call.out.VLong(screens);
  for (int s = 1; s <= screens; ++s) {
    auto screen = static_cast<std::uint8_t>(s);
    // One bit per seat, seat n at bit n - 1: seats 1 and 3 taken give 5. The lookup uses find so
    // that viewing a venue does not add empty masks to the world.
    std::uint64_t mask = 0;
    if (auto it = call.world.seats.find({type, area, venue, screen});
        it != call.world.seats.end()) {
      mask = it->second;
    }
    call.out.I16(type).I32(area).U8(venue).U8(screen).I64(static_cast<std::int64_t>(mask));
  }
}

void ReleaseSeat(World& world, User& user) {
  if (!user.seat) return;
  // `s` refers into the optional, so the bit has to be cleared before the reset that ends its
  // lifetime.
  const SeatRef& s = *user.seat;
  world.seats[{s.area_type, s.area_id, s.venue, s.screen}] &= ~(1ull << (s.seat - 1));
  user.seat.reset();
}

void GetFixedSeatVenueStatus(Call& call) {
  std::int16_t type = call.body.I16();
  std::int32_t area = call.body.I32();
  WriteVenue(call, type, area, call.body.U8());
}

// Always asks for area type 0, so seats reserved under another type do not show up in this answer.
void GetFixedSeatListInCurrentArea(Call& call) {
  WriteVenue(call, 0, Me(call).area, call.body.U8());
}

void ReserveFixedSeat(Call& call) {
  // The braces matter: a braced initializer evaluates its elements left to right, so the five
  // reads follow the wire order. Function arguments would give no such guarantee.
  SeatRef want{call.body.I16(), call.body.I32(), call.body.U8(), call.body.U8(), call.body.U8()};
  // The seat range protects the shift below: seat 64 uses bit 63, while 0 or 65 would shift a
  // 64-bit value by an invalid amount.
  if (want.screen < 1 || want.screen > call.world.options.fixed_seat_screens || want.seat < 1 ||
      want.seat > 64) {
    call.status = kInvalidParameter;
    return;
  }
  std::uint64_t& mask = call.world.seats[{want.area_type, want.area_id, want.venue, want.screen}];
  std::uint64_t bit = 1ull << (want.seat - 1);
  User& me = Me(call);
  // All five fields must match, since the same seat number exists on every screen; a set bit
  // together with a match means the caller is re-reserving their own seat, which succeeds.
  bool mine = me.seat && me.seat->area_type == want.area_type && me.seat->area_id == want.area_id &&
              me.seat->venue == want.venue && me.seat->screen == want.screen &&
              me.seat->seat == want.seat;
  if ((mask & bit) && !mine) {
    call.status = kAlreadyExists;
    return;
  }
  // A user holds at most one seat, so the old one is freed first. This happens only after the
  // conflict check, so a refused request leaves the caller where they were. When the old seat is
  // the wanted one, its bit is cleared here and set again on the next line.
  ReleaseSeat(call.world, me);
  call.world.seats[{want.area_type, want.area_id, want.venue, want.screen}] |= bit;
  me.seat = want;
  // The answer is the venue after the change, so it shows both the new seat and, in the same
  // venue, the freed one.
  WriteVenue(call, want.area_type, want.area_id, want.venue);
}

void GetMyFixedSeat(Call& call) {
  User& me = Me(call);
  if (!me.seat) {
    call.status = kNotFound;
    return;
  }
  SeatRef s = *me.seat;
  // The venue's screens come first and the caller's own seat follows; the leading screen count
  // tells a reader where the second part starts.
  WriteVenue(call, s.area_type, s.area_id, s.venue);
  call.out.I16(s.area_type).I32(s.area_id).U8(s.venue).U8(s.screen).U8(s.seat);
}

void CancelFixedSeat(Call& call) {
  User& me = Me(call);
  if (!me.seat) {
    call.status = kNotFound;
    return;
  }
  // A copy and not a reference, because ReleaseSeat resets me.seat and the venue is still needed
  // for the answer.
  SeatRef s = *me.seat;
  ReleaseSeat(call.world, me);
  WriteVenue(call, s.area_type, s.area_id, s.venue);
}

// ---- client bytes, meeting rooms, master bot ----

void ClientBytesToOneClient(Call& call) {
  std::int64_t to = call.body.I64();
  Bytes bs = call.body.ByteList();
  // Tested after the whole body is read, so a malformed request is reported as such even when the
  // recipient is offline.
  if (!Online(call.world, to)) {
    call.status = kNotFound;
    return;
  }
  Writer w;
  w.I64(call.connection_uid).ByteList(bs);
  call.Push(to, kClientBytesPush, w.bytes());
}

void ClientBytesToAnyClients(Call& call) {
  std::vector<std::int64_t> to = call.body.LongList();
  Bytes bs = call.body.ByteList();
  Writer w;
  w.I64(call.connection_uid).ByteList(bs);
  for (std::int64_t uid : to) {
    // Offline recipients are skipped silently; with several targets there is no single status that
    // could describe them.
    if (Online(call.world, uid)) call.Push(uid, kClientBytesPush, w.bytes());
  }
}

void CreateMeetingRoom(Call& call) {
  // The counter only goes up, so the name of a room that has been removed is not given to a new
  // one.
  std::string place = "room-" + std::to_string(call.world.next_meeting_room++);
  call.world.meeting_rooms[place].insert(call.connection_uid);
  call.out.Text(place, kString100);
}

// Sets kNotFound itself, so callers just return on null. The pointer is into the world's map and
// must not be used after that room is erased.
std::set<std::int64_t>* FindRoom(Call& call, const std::string& place) {
  auto it = call.world.meeting_rooms.find(place);
  if (it == call.world.meeting_rooms.end()) {
    call.status = kNotFound;
    return nullptr;
  }
  return &it->second;
}

void EnterMeetingRoom(Call& call) {
  if (auto* room = FindRoom(call, call.body.Text(kString100))) room->insert(call.connection_uid);
}

void LeaveMeetingRoom(Call& call) {
  // Kept in a local because the name is needed twice: to find the room and to erase it once empty.
  std::string place = call.body.Text(kString100);
  auto* room = FindRoom(call, place);
  if (!room) return;
  if (room->erase(call.connection_uid) == 0) call.status = kNotFound;
  // Runs last since it invalidates `room`. A room lives only while it has members; once the last
  // one leaves, its name answers kNotFound.
  if (room->empty()) call.world.meeting_rooms.erase(place);
}

void ClientBytesToMeetingRoom(Call& call) {
  std::string place = call.body.Text(kString100);
  Bytes bs = call.body.ByteList();
  auto* room = FindRoom(call, place);
  if (!room) return;
  // Only members may send to a room; an outsider gets kInvalidRequest, which differs from the
  // kNotFound of a room that does not exist.
  if (!room->contains(call.connection_uid)) {
    call.status = kInvalidRequest;
    return;
  }
  Writer w;
  w.Text(place, kString100).I64(call.connection_uid).ByteList(bs);
  for (std::int64_t uid : *room) {
    // Unlike the chat pushes, the sender does not get a copy, and membership is not filtered by
    // whether the member is online.
    if (uid != call.connection_uid) call.Push(uid, kMeetingRoomPush, w.bytes());
  }
}

void GetMeetingRoomMembers(Call& call) {
  if (auto* room = FindRoom(call, call.body.Text(kString100))) {
    std::vector<std::int64_t> uids(room->begin(), room->end());
    call.out.LongList(uids);
  }
}

// The master bot of the area answers peer requests: an echo with the same bytes, the two sample
// calls with an empty success.
void MasterBotAnswer(Call& call, const Bytes& bs) {
  try {
    // The message inside the byte list has its own head of kind, command and id. The answer
    // repeats command and id, so the client can match it to its request.
    Reader r(bs);
    if (r.U8() != 0) return;  // only requests are answered
    std::int16_t command = r.I16();
    std::int64_t id = r.I64();
    Writer answer;
    answer.U8(1).I16(command).I64(id).I16(0);
    if (command == kPeerEcho) {
      answer.ByteList(r.ByteList());
    } else if (command != kPeerSample1 && command != kPeerSample2) {
      // Returning here discards the half-built answer; an unknown command gets no push at all.
      return;
    }
    Writer push;
    // The answer is wrapped as a byte list, mirroring how the request arrived, and goes only to
    // the caller.
    push.ByteList(answer.bytes());
    call.Push(call.connection_uid, kFromMasterBotPush, push.bytes());
  } catch (const WireError&) {
    // a peer message cut short gets no answer
  }
}

void BytesToMb(Call& call) {
  Bytes bs = call.body.ByteList();
  const AreaConfig* area = call.world.FindArea(Me(call).area);
  // Both a user outside any known area and an area configured without a bot end in kMbNotFound.
  // Once past this, the command succeeds even if the bot stays silent.
  if (!area || !area->master_bot) {
    call.status = kMbNotFound;
    return;
  }
  MasterBotAnswer(call, bs);
}

void LeaveBattle(Call& call) {
  User& me = Me(call);
  me.in_room = false;
  me.area = 0;
  // The user's realtime tokens are all dropped, whichever area they were for, so a later entry
  // needs the new one that EnterArea issues.
  std::erase_if(call.world.rt_tokens, [&](const auto& e) { return e.second.first == me.uid; });
}

// ---- chat ----

std::vector<std::int64_t> WithSender(Call& call, std::vector<std::int64_t> to) {
  // The result starts with the sender, then the requested users in order, without duplicates or
  // anyone offline. For sender 7 and {9, 9, 7, 12} with 12 offline it is {7, 9}. The search is
  // linear, which suits short lists.
  std::vector<std::int64_t> out{call.connection_uid};
  for (std::int64_t uid : to) {
    if (uid != call.connection_uid && Online(call.world, uid) &&
        std::find(out.begin(), out.end(), uid) == out.end()) {
      out.push_back(uid);
    }
  }
  return out;
}

std::vector<std::int64_t> PartyAudience(Call& call) {
  User& me = Me(call);
  auto it = call.world.parties.find(me.party);
  // Without a party the audience is the sender alone, so the chat is echoed back and not refused.
  if (it == call.world.parties.end()) return {me.uid};
  return WithSender(call, it->second.members);
}

// The rest of the body is the message: pushed from the caller to `audience` as a chat.
void PushChat(Call& call, const std::vector<std::int64_t>& audience) {
  const std::string message = call.body.Text(kString240);
  // The sender's uid is taken from the connection and not from the body, so a client cannot speak
  // as someone else.
  Writer w;
  w.I64(call.connection_uid).Text(message, kString240).U8(0);
  PushAll(call, audience, kChatPush, w);
}

void LocalChat(Call& call) {
  PushChat(call, AreaAudience(call.world, Me(call)));
}

void DirectChat(Call& call) {
  // Must be read before PushChat runs, because PushChat takes whatever follows as the message.
  const std::int64_t to = call.body.I64();
  PushChat(call, WithSender(call, {to}));
}

void MultiDirectChat(Call& call) {
  // The list is consumed while the argument is evaluated, before PushChat's own body starts, so
  // the message is still read after it.
  PushChat(call, WithSender(call, call.body.LongList()));
}

// The head every typed chat request starts with.
struct TypedChatHead {
  // Passed back to the recipients unchanged; the server neither checks it nor uses it to order
  // messages.
  std::int64_t clientTime;
  std::uint8_t type;
};

TypedChatHead ReadTypedChatHead(Call& call) {
  // Read into a named local first, which fixes the wire order of the two fields.
  const std::int64_t clientTime = call.body.I64();
  return {clientTime, call.body.U8()};
}

// As PushChat, as the typed chat push of `target`.
void PushTypedChat(Call& call, std::uint8_t target, TypedChatHead head,
                   const std::vector<std::int64_t>& audience) {
  const std::string message = call.body.Text(kString240);
  Writer w;
  w.U8(target)
      .I64(head.clientTime)
      .U8(head.type)
      .I64(call.connection_uid)
      .Text(message, kString240);
  PushAll(call, audience, kTypedChatPush, w);
}

void LocalChatWithType(Call& call) {
  const TypedChatHead head = ReadTypedChatHead(call);
  PushTypedChat(call, kTargetLocal, head, AreaAudience(call.world, Me(call)));
}

void PartyChatWithType(Call& call) {
  const TypedChatHead head = ReadTypedChatHead(call);
  PushTypedChat(call, kTargetParty, head, PartyAudience(call));
}

void DirectChatWithType(Call& call) {
  const TypedChatHead head = ReadTypedChatHead(call);
  // The recipient sits between the head and the message, so this read has to stay between the
  // other two.
  const std::int64_t to = call.body.I64();
  PushTypedChat(call, kTargetDirect, head, WithSender(call, {to}));
}

void GetGroupChatList(Call& call) {
  const auto& names = call.world.group_chat_names;
  call.out.VLong(static_cast<std::int64_t>(names.size()));
  for (const auto& [id, name] : names) call.out.I64(id).Text(name, kString240);
}

void JoinGroupChat(Call& call) {
  std::int64_t id = call.body.I64();
  // try_emplace leaves the name of an existing group alone; joining an id nobody has used creates
  // it, as "group 5" for 5.
  call.world.group_chat_names.try_emplace(id, "group " + std::to_string(id));
  Me(call).group_chats.insert(id);
}

void LeaveGroupChat(Call& call) {
  if (Me(call).group_chats.erase(call.body.I64()) == 0) call.status = kNotFound;
}

void SendGroupChat(Call& call) {
  std::int64_t group = call.body.I64();
  std::int64_t client_time = call.body.I64();
  std::uint8_t type = call.body.U8();
  std::string message = call.body.Text(kString240);
  // Checked after the body is complete and before anything is sent: only members of a group may
  // write to it.
  if (!Me(call).group_chats.contains(group)) {
    call.status = kInvalidRequest;
    return;
  }
  Writer w;
  w.I64(group).I64(client_time).U8(type).I64(call.connection_uid).Text(message, kString240);
  for (const auto& [uid, u] : call.world.users) {
    // The sender is a member and so receives the push as well, the same as in the other chats.
    if (u.api_connection != 0 && u.group_chats.contains(group))
      call.Push(uid, kGroupChatPush, w.bytes());
  }
}

// ---- quiz answers ----

void StoreAnswer(Call& call, std::int64_t qcid, std::int32_t qnum, std::int32_t answer, bool v2) {
  // At most one answer is kept per version, qcid and qnum: an older one is removed and the new one
  // goes to the end, so answering again replaces the choice and also moves it in the list.
  auto& answers = Me(call).quiz_answers;
  std::erase_if(answers,
                [&](const QuizEntry& e) { return e.v2 == v2 && e.qcid == qcid && e.qnum == qnum; });
  answers.push_back({qcid, qnum, static_cast<std::uint8_t>(answer), v2});
}

void SendQuizAnswer(Call& call) {
  // A separate statement, because two reads inside one argument list could run in either order and
  // swap the question with the answer. The 0 stands for the qcid that this version's request does
  // not carry.
  std::int32_t qnum = call.body.I32();
  StoreAnswer(call, 0, qnum, call.body.I32(), false);
}

void CancelQuizAnswer(Call& call) {
  std::int32_t qnum = call.body.I32();
  // Touches only the first version's entries, so a V2 answer with the same number survives.
  // Cancelling a question that was never answered is not an error.
  std::erase_if(Me(call).quiz_answers, [&](const QuizEntry& e) { return !e.v2 && e.qnum == qnum; });
}

void SendQuizV2Answer(Call& call) {
  std::int64_t qcid = call.body.I64();
  std::int32_t qnum = call.body.I32();
  StoreAnswer(call, qcid, qnum, call.body.I32(), true);
}

void WriteAnswers(Call& call, bool v2) {
  // Collected first because the count has to be written ahead of the entries and both versions
  // share one list.
  std::vector<QuizEntry> picked;
  for (const auto& e : Me(call).quiz_answers) {
    if (e.v2 == v2) picked.push_back(e);
  }
  call.out.VLong(static_cast<std::int64_t>(picked.size()));
  for (const auto& e : picked) call.out.I64(e.qcid).I32(e.qnum).U8(e.answer).U8(0).U8(0);
}

void GetMyQuizAnswers(Call& call) {
  WriteAnswers(call, false);
}
void GetMyQuizV2Answers(Call& call) {
  WriteAnswers(call, true);
}

// ---- counter notification group ----

void WriteCounter(Call& call) {
  // The same two fields, in the same order, make up the push in CountUp; keep the two alike.
  call.out.I64(call.world.counter_total).I32(0);
}

void EnterCounterGroup(Call& call) {
  Me(call).in_counter_group = true;
  WriteCounter(call);
}

void LeaveCounterGroup(Call& call) {
  Me(call).in_counter_group = false;
}

void CountUp(Call& call) {
  call.world.counter_total += call.body.I32();
  // Written after the addition, so the caller sees a total that includes their own contribution.
  WriteCounter(call);
  Writer w;
  w.I64(call.world.counter_total).I32(0);
  for (const auto& [uid, u] : call.world.users) {
    // The caller is not skipped: a member of the group who counts up gets both the answer and the
    // push.
    if (u.in_counter_group && u.api_connection != 0) call.Push(uid, kCounterPush, w.bytes());
  }
}

// ---- matching ----

void RequestMatching(Call& call) {
  // Read only so that an empty body is refused. The match is then immediate: the default area with
  // the caller as its sole participant.
  call.body.U8();
  std::int64_t me = call.connection_uid;
  call.out.I32(call.world.options.default_area).LongList(std::span<const std::int64_t>(&me, 1));
}

// ---- user information, profile card and actions ----

void StoreRest(Call& call, std::optional<Bytes>& slot) {
  // The record is kept as opaque bytes and later returned exactly as it came, so its contents are
  // not validated. An empty one is refused as a malformed request, which keeps a set slot from
  // being empty.
  ByteView rest = call.body.rest();
  if (rest.empty()) throw WireError("record missing");
  slot = Bytes(rest.begin(), rest.end());
}

void UpdateMyBasicInformation(Call& call) {
  StoreRest(call, Me(call).basic_information);
}
void UpdateMyBasicInformation2(Call& call) {
  StoreRest(call, Me(call).basic_information2);
}

void UpdateMyProfileCard(Call& call) {
  // Exactly 37 bytes are taken: a shorter body fails before the stored card changes, and bytes
  // after them are ignored.
  ByteView card = call.body.Raw(37);
  Me(call).profile_card = Bytes(card.begin(), card.end());
}

// Reads the uid from the body and looks it up, whether that user is online or not. On null the
// status is already set, so the caller only returns.
User* Asked(Call& call) {
  std::int64_t uid = call.body.I64();
  auto it = call.world.users.find(uid);
  if (it == call.world.users.end()) {
    call.status = kNotFound;
    return nullptr;
  }
  return &it->second;
}

void GetUserBasicInformation(Call& call) {
  User* u = Asked(call);
  if (!u) return;
  // This first record has no default, so a user who exists but never uploaded it also answers
  // kNotFound; the second version falls back to a default instead.
  if (!u->basic_information) {
    call.status = kNotFound;
    return;
  }
  call.out.Raw(*u->basic_information);
}

void GetUserBasicInformation2(Call& call) {
  User* u = Asked(call);
  if (!u) return;
  if (u->basic_information2) {
    call.out.Raw(*u->basic_information2);
  } else {
    DefaultBasicInformation2(call.out, *u);
  }
}

void GetProfileCard(Call& call) {
  User* u = Asked(call);
  if (!u) return;
  WriteProfileCard(call.out, *u);
  call.out.I32(u->badges);
}

void GetProfileCardAndFollowee(Call& call) {
  User* u = Asked(call);
  if (!u) return;
  WriteProfileCard(call.out, *u);
  // The boolean tells whether the caller follows the asked user, not the other way round.
  call.out.I32(u->badges).Bool(Me(call).followees.contains(u->uid));
}

void AddMyBadge(Call& call) {
  // Badges are a bit set and bits are only added: holding 1 and adding 4 gives 5, and adding 4
  // again changes nothing. DeleteMyData is what clears them.
  Me(call).badges |= call.body.I32();
}

void SearchUsers(Call& call) {
  // The pointers stay valid because no user is added or removed before they are written; gathering
  // them first gives the count that must lead the list.
  std::vector<const User*> online;
  for (const auto& [uid, u] : call.world.users) {
    if (u.api_connection != 0) online.push_back(&u);
  }
  call.out.VLong(static_cast<std::int64_t>(online.size()));
  for (const User* u : online) call.out.I64(u->uid).Text(u->name, kString24);
}

void DeleteMyData(Call& call) {
  // Clears only what the user uploaded or chose. The name, area, seat, party and group memberships
  // remain, and so do other users' follows of this user.
  User& me = Me(call);
  me.basic_information.reset();
  me.basic_information2.reset();
  me.profile_card.reset();
  me.badges = 0;
  me.quiz_answers.clear();
  me.followees.clear();
}

// ---- private spaces, gifts ----

void EmptyList(Call& call) {
  call.out.VLong(0);
}

void ItemBoxStatus(Call& call) {
  call.out.U8(0).U8(0);
}

void PickUpGifts(Call& call) {
  // The requested ids are read, so a broken list is refused, but the answer is an empty list
  // whatever they were.
  call.body.LongList();
  EmptyList(call);
}

void ItemBoxDetail(Call& call) {
  call.out.U8(call.body.U8()).VLong(0);
}

// ---- party ----

Party* MyParty(Call& call) {
  // Parties are keyed by their owner's uid, and each member's `party` holds that key, with 0 for
  // none.
  auto it = call.world.parties.find(Me(call).party);
  if (it == call.world.parties.end()) {
    call.status = kNotFound;
    return nullptr;
  }
  return &it->second;
}

// Since a party's key is its owner's uid, comparing it with the caller is the whole test. Call
// MyParty first: a user in no party would otherwise get kInvalidRequest here and not kNotFound.
bool IsOwner(Call& call) {
  if (Me(call).party != call.connection_uid) {
    call.status = kInvalidRequest;
    return false;
  }
  return true;
}

void NotifyMembers(Call& call, const Party& party, std::int16_t nid, std::int64_t msg_id) {
  for (std::int64_t uid : party.members) {
    // The caller learns the result from the status of the answer, so only the others are notified.
    if (uid != call.connection_uid) Notify(call, uid, nid, msg_id);
  }
}

void CreateParty(Call& call) {
  Party party;
  // All four fields are read before the check below, so a short body is reported as malformed even
  // to someone already in a party.
  party.max_members = call.body.U8();
  party.purpose = call.body.U8();
  party.policy = call.body.U8();
  party.hidden = call.body.U8();
  User& me = Me(call);
  if (me.party != 0) {
    call.status = kAlreadyExists;
    return;
  }
  // The owner is the first member. Joining appends, and ChangePartyOwner swaps the new owner to
  // the front, so this order holds for the life of the party.
  party.members = {me.uid};
  call.world.parties[me.uid] = party;
  me.party = me.uid;
}

void InviteToParty(Call& call) {
  std::int64_t guest = call.body.I64();
  if (!MyParty(call) || !IsOwner(call)) return;
  if (!Online(call.world, guest)) {
    call.status = kNotFound;
    return;
  }
  // There is one slot per user, so a newer invitation replaces an older one from another party.
  call.world.UserFor(guest).party_invitation = call.connection_uid;
  Notify(call, guest, kPartyInvitation, call.connection_uid);
}

void AcceptPartyInvitation(Call& call) {
  User& me = Me(call);
  auto it = call.world.parties.find(me.party_invitation);
  // The party may have been broken up since the invitation, which leaves a uid that no longer
  // finds one. A user already in a party is refused in the same way; neither case clears the slot.
  if (it == call.world.parties.end() || me.party != 0) {
    call.status = kNotFound;
    return;
  }
  NotifyMembers(call, it->second, kNewPartyMember, me.uid);
  it->second.members.push_back(me.uid);
  // The key of the party found, which is its owner's uid, as in CreateParty.
  me.party = it->first;
  me.party_invitation = 0;
}

void RejectPartyInvitation(Call& call) {
  User& me = Me(call);
  if (me.party_invitation == 0) {
    call.status = kNotFound;
    return;
  }
  // Goes to the inviter's uid directly, without looking the party up, so declining works even
  // after the party has gone. The slot is cleared afterwards because its value is the address of
  // the notification.
  Notify(call, me.party_invitation, kRejectPartyInvitation, me.uid);
  me.party_invitation = 0;
}

void Disband(Call& call, std::int64_t owner) {
  auto it = call.world.parties.find(owner);
  if (it == call.world.parties.end()) return;
  NotifyMembers(call, it->second, kBreakupParty, owner);
  // Every member, the owner included, is released before the party is erased; a leftover key would
  // make PartyAudience or MyParty search for a party that is gone and block the user from creating
  // one.
  for (std::int64_t uid : it->second.members) call.world.UserFor(uid).party = 0;
  call.world.parties.erase(it);
}

void LeaveFromParty(Call& call) {
  Party* party = MyParty(call);
  if (!party) return;
  User& me = Me(call);
  // A party cannot outlive its owner's departure: it is disbanded and not handed on, so an owner
  // who wants it to continue has to call ChangePartyOwner first.
  if (me.party == me.uid) return Disband(call, me.uid);
  // Removed before the notification, so the list that is walked holds just the people who stay.
  std::erase(party->members, me.uid);
  NotifyMembers(call, *party, kLeaveFromParty, me.uid);
  me.party = 0;
}

void BreakupParty(Call& call) {
  if (MyParty(call) && IsOwner(call)) Disband(call, call.connection_uid);
}

void CancelPartyInviting(Call& call) {
  std::int64_t target = call.body.I64();
  if (!MyParty(call) || !IsOwner(call)) return;
  User& guest = call.world.UserFor(target);
  // The slot may hold an invitation from a different party or none at all; only the caller's own
  // invitation may be withdrawn.
  if (guest.party_invitation != call.connection_uid) {
    call.status = kNotFound;
    return;
  }
  guest.party_invitation = 0;
  Notify(call, target, kCancelPartyInviting, call.connection_uid);
}

void ChangePartyOwner(Call& call) {
  std::int64_t next = call.body.I64();
  Party* party = MyParty(call);
  if (!party || !IsOwner(call)) return;
  // Ownership can only pass to someone already in the party, since the new key must be the uid of
  // a member.
  auto member = std::find(party->members.begin(), party->members.end(), next);
  if (member == party->members.end()) {
    call.status = kNotFound;
    return;
  }
  // Changing the owner means changing the map key, so the party is copied, erased under the old
  // key and inserted under the new one. The copy must come before the erase, which destroys
  // *party.
  Party moved = *party;
  // `member` points into the original list, so its offset is applied to the copy. With {7, 9, 12}
  // and next = 12 the result is {12, 9, 7}.
  std::iter_swap(moved.members.begin(), moved.members.begin() + (member - party->members.begin()));
  call.world.parties.erase(call.connection_uid);
  // All members follow the new key, the former owner too, who stays in the party as an ordinary
  // member.
  for (std::int64_t uid : moved.members) call.world.UserFor(uid).party = next;
  NotifyMembers(call, moved, kPartyOwnerChanged, next);
  // Last, because the loop and the notification above still read `moved`, which is emptied by this
  // move.
  call.world.parties[next] = std::move(moved);
}

void GetPartyInformation(Call& call) {
  Party* party = MyParty(call);
  if (!party) return;
  call.out.U8(party->purpose).U8(party->policy).U8(party->hidden).LongList(party->members);
}

void SetPartyPolicy(Call& call) {
  // Separate declarators are evaluated in order, so the three reads keep the wire order. They come
  // before the ownership check and are applied only after it.
  std::uint8_t purpose = call.body.U8(), policy = call.body.U8(), hidden = call.body.U8();
  Party* party = MyParty(call);
  if (!party || !IsOwner(call)) return;
  party->purpose = purpose;
  party->policy = policy;
  party->hidden = hidden;
  NotifyMembers(call, *party, kPartyStatusChanged, call.connection_uid);
}

void SetPartyHidingStatus(Call& call) {
  std::uint8_t hidden = call.body.U8();
  Party* party = MyParty(call);
  if (!party || !IsOwner(call)) return;
  party->hidden = hidden;
  NotifyMembers(call, *party, kPartyStatusChanged, call.connection_uid);
}

void SearchParties(Call& call) {
  // Four bytes of search terms are required but not applied: the answer holds every party that is
  // not hidden.
  call.body.Raw(4);
  std::vector<std::pair<std::int64_t, const Party*>> shown;
  for (const auto& [owner, party] : call.world.parties) {
    // Pointers into the map are enough, as no party is added or erased before they are written.
    if (!party.hidden) shown.emplace_back(owner, &party);
  }
  call.out.VLong(static_cast<std::int64_t>(shown.size()));
  for (const auto& [owner, party] : shown) {
    call.out.I64(owner)
        .Text(call.world.UserFor(owner).name, kString24)
        .U8(0)
        .U8(party->max_members);
    call.out.U8(static_cast<std::uint8_t>(party->members.size()))
        .U8(party->purpose)
        .U8(party->policy);
  }
}

// ---- follow lists ----

void FollowUser(Call& call) {
  std::int64_t target = call.body.I64();
  // Following oneself and following an unknown uid are refused alike; following the same user
  // twice changes nothing.
  if (target == call.connection_uid || !call.world.users.contains(target)) {
    call.status = kNotFound;
    return;
  }
  Me(call).followees.insert(target);
}

void UnfollowUser(Call& call) {
  if (Me(call).followees.erase(call.body.I64()) == 0) call.status = kNotFound;
}

void WriteFollowPage(Call& call, const std::vector<std::int64_t>& uids) {
  // The page number is read here, for both lists, and counts from 0.
  std::int32_t page = call.body.I32();
  auto total = static_cast<std::int64_t>(uids.size());
  std::int64_t pages = (total + kFollowPageSize - 1) / kFollowPageSize;
  // Traced for 45 users: page 2 starts at 40, ends at 45 and writes 5 of 3 pages' entries. Page 3
  // starts at 60 with last still 45, so the count is clamped from -15 to 0 and the loop does not
  // run. A negative page is treated as page 0.
  std::int64_t first = std::max<std::int64_t>(0, page) * kFollowPageSize;
  std::int64_t last = std::min<std::int64_t>(total, first + kFollowPageSize);
  call.out.VLong(std::max<std::int64_t>(0, last - first));
  for (std::int64_t i = first; i < last; ++i) {
    const User& u = call.world.UserFor(uids[static_cast<std::size_t>(i)]);
    // True only when both follow each other, so in either list one direction already holds and
    // this tests the other.
    bool mutual = u.followees.contains(call.connection_uid) && Me(call).followees.contains(u.uid);
    call.out.I64(u.uid).Text(u.name, kString24).Bool(mutual);
  }
  // The totals cover the whole list and are written even for an empty page, so a client can tell
  // that it has gone past the end.
  call.out.I64(total).I64(pages);
}

void GetFolloweeList(Call& call) {
  const auto& mine = Me(call).followees;
  WriteFollowPage(call, {mine.begin(), mine.end()});
}

void GetFollowerList(Call& call) {
  // No reverse index is kept, so the followers are found by going through all users; offline ones
  // are included.
  std::vector<std::int64_t> followers;
  for (const auto& [uid, u] : call.world.users) {
    if (u.followees.contains(call.connection_uid)) followers.push_back(uid);
  }
  WriteFollowPage(call, followers);
}

constexpr auto E = Shape::ErrorTwin;
// The two rows of this shape are also the ones that name a second handler, for the failure answer,
// because their body is sent in either case.
constexpr auto B = Shape::AlwaysBody;
constexpr auto H = Shape::HeaderOnly;

// Command numbers from 0x8000 up do not fit int16, and without the explicit cast they would be a
// narrowing error inside the table's braces. The bits are kept: 0xE000 becomes -8192.
constexpr std::int16_t Id(int v) {
  return static_cast<std::int16_t>(v);
}

// Every request the API server answers: 86 commands (85 operations and the keep-alive).
constexpr Operation kApiOperations[] = {
    {Id(0x0001), "Hello", H, Hello},
    {Id(0x0002), "GetAreaList", E, GetAreaList},
    {Id(0x0003), "EnterLobby", E, EnterLobby},
    {Id(0x0004), "GetAreaWithMasterBotList", E, GetAreaWithMasterBotList},
    {Id(0x0005), "ChangeAreaServer", B, ChangeAreaServer, ChangeAreaServerFailure},
    {Id(0x0006), "EnterLobbySomewhere", E, EnterLobbySomewhere},
    {Id(0x0007), "GetVersion", E, GetVersion},
    {Id(0x0008), "MoveByChangingAreaServerType", B, MoveByChangingAreaServerType,
     MoveByChangingAreaServerTypeFailure},
    {Id(0x0009), "GetListWithAreaType", E, GetListWithAreaType},
    {Id(0x000A), "GetFixedSeatVenueStatus", E, GetFixedSeatVenueStatus},
    {Id(0x000B), "GetFixedSeatListInCurrentArea", E, GetFixedSeatListInCurrentArea},
    {Id(0x000C), "ReserveFixedSeat", E, ReserveFixedSeat},
    {Id(0x000D), "GetMyFixedSeat", E, GetMyFixedSeat},
    {Id(0x000E), "CancelFixedSeat", E, CancelFixedSeat},
    {Id(0x0090), "CheckAlive", H, Nothing},
    {Id(0x0101), "ClientBytesToOneClient", H, ClientBytesToOneClient},
    {Id(0x0102), "ClientBytesToAnyClients", H, ClientBytesToAnyClients},
    {Id(0x0103), "CreateMeetingRoom", E, CreateMeetingRoom},
    {Id(0x0104), "EnterMeetingRoom", E, EnterMeetingRoom},
    {Id(0x0105), "LeaveMeetingRoom", E, LeaveMeetingRoom},
    {Id(0x0106), "ClientBytesToMeetingRoom", H, ClientBytesToMeetingRoom},
    {Id(0x0108), "GetMeetingRoomMembers", E, GetMeetingRoomMembers},
    {Id(0x1000), "UpdateMyBasicInformation", H, UpdateMyBasicInformation},
    {Id(0x1001), "GetUserBasicInformation", E, GetUserBasicInformation},
    {Id(0x1002), "SearchUsers", E, SearchUsers},
    {Id(0x1003), "GetAreaId", E, GetAreaId},
    {Id(0x1004), "RecordAction", H, Nothing},
    {Id(0x1005), "ReportSuspiciousChat", H, Nothing},
    {Id(0x1006), "UpdateMyBasicInformation2", H, UpdateMyBasicInformation2},
    {Id(0x1007), "GetUserBasicInformation2", E, GetUserBasicInformation2},
    {Id(0x1008), "AddMyBadge", H, AddMyBadge},
    {Id(0x1009), "UpdateMyProfileCard", H, UpdateMyProfileCard},
    {Id(0x100A), "GetProfileCard", E, GetProfileCard},
    {Id(0x100B), "GetProfileCardAndFollowee", E, GetProfileCardAndFollowee},
    {Id(0x100C), "SendCurrentFieldArea", H, SendCurrentFieldArea},
    {Id(0x100D), "DeleteMyData", H, DeleteMyData},
    {Id(0x7000), "LocalChat", H, LocalChat},
    {Id(0x7001), "DirectChat", H, DirectChat},
    {Id(0x7003), "MultiDirectChat", H, MultiDirectChat},
    {Id(0x7004), "LocalChatWithType", H, LocalChatWithType},
    {Id(0x7005), "PartyChatWithType", H, PartyChatWithType},
    {Id(0x7006), "DirectChatWithType", H, DirectChatWithType},
    {Id(0x7008), "GetGroupChatList", E, GetGroupChatList},
    {Id(0x700A), "JoinGroupChat", H, JoinGroupChat},
    {Id(0x700B), "LeaveGroupChat", H, LeaveGroupChat},
    {Id(0x700C), "SendGroupChat", H, SendGroupChat},
    {Id(0x7300), "SendQuizAnswer", H, SendQuizAnswer},
    {Id(0x7301), "CancelQuizAnswer", H, CancelQuizAnswer},
    {Id(0x7302), "GetMyQuizAnswers", E, GetMyQuizAnswers},
    {Id(0x7303), "SendQuizV2Answer", H, SendQuizV2Answer},
    {Id(0x7304), "GetMyQuizV2Answers", E, GetMyQuizV2Answers},
    {Id(0x7400), "EnterHalonsferNotificationGroup", E, EnterCounterGroup},
    {Id(0x7401), "LeaveHalonsferNotificationGroup", H, LeaveCounterGroup},
    {Id(0x7403), "GetHalonsferCount", E, WriteCounter},
    {Id(0x7404), "CountUpHalonsfer", E, CountUp},
    {Id(0xA100), "RequestMatching", E, RequestMatching},
    {Id(0xA103), "CancelMatching", H, Nothing},
    {Id(0xB000), "BytesToMb", E, BytesToMb},
    {Id(0xB002), "LeaveBattle", E, LeaveBattle},
    {Id(0xD100), "GetFolloweeList", E, GetFolloweeList},
    {Id(0xD101), "GetFollowerList", E, GetFollowerList},
    {Id(0xD102), "FollowUser", H, FollowUser},
    {Id(0xD103), "UnfollowUser", H, UnfollowUser},
    {Id(0xE000), "CreateParty", H, CreateParty},
    {Id(0xE001), "InviteToParty", H, InviteToParty},
    {Id(0xE002), "AcceptPartyInvitation", H, AcceptPartyInvitation},
    {Id(0xE003), "RejectPartyInvitation", H, RejectPartyInvitation},
    {Id(0xE004), "LeaveFromParty", H, LeaveFromParty},
    {Id(0xE005), "BreakupParty", H, BreakupParty},
    {Id(0xE006), "CancelPartyInviting", H, CancelPartyInviting},
    {Id(0xE007), "ChangePartyOwner", H, ChangePartyOwner},
    {Id(0xE008), "GetPartyInformation", E, GetPartyInformation},
    {Id(0xE009), "SetPartyPolicy", H, SetPartyPolicy},
    {Id(0xE00A), "SetPartyHidingStatus", H, SetPartyHidingStatus},
    {Id(0xE00B), "SearchParties", E, SearchParties},
    {Id(0xE200), "SendGift", H, Nothing},
    {Id(0xE201), "GetGiftTransmissionHistory", E, EmptyList},
    {Id(0xE202), "GetGiftReceptionHistory", E, EmptyList},
    {Id(0xE203), "GetItemBoxStatus", E, ItemBoxStatus},
    {Id(0xE204), "PickUpUserGift", E, PickUpGifts},
    {Id(0xE205), "PickUpSystemGift", E, PickUpGifts},
    {Id(0xE206), "GetUserItemBoxDetail", E, ItemBoxDetail},
    {Id(0xE207), "GetSystemItemBoxDetail", E, ItemBoxDetail},
    {Id(0xE500), "CreatePrivateSpace", H, Nothing},
    {Id(0xE501), "JoinPrivateSpace", H, Nothing},
    {Id(0xE502), "ExitFromPrivateSpace", H, Nothing},
};

}  // namespace

// The span refers to a constant with static lifetime, so callers may keep it for as long as the
// program runs.
std::span<const Operation> ApiOperations() {
  return kApiOperations;
}

}  // namespace Zuq::DevServer::detail
