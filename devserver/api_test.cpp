// The API role: the shape of every answer, and the operations with state of their own (lobby,
// seats, relays, meeting rooms, the master bot, group chat, records, follows, parties, pushes).
#include <gtest/gtest.h>

#include <set>

#include "devserver/test_support.h"
#include "devserver/world.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;

// Command ids above 0x7FFF do not fit a signed 16-bit value, so the cast wraps them: 0xB000
// (45056) becomes -20480. Without it, an id such as 0xB000 in a braced list of std::int16_t would
// be a narrowing error.
constexpr std::int16_t Id(int v) {
  return static_cast<std::int16_t>(v);
}

Bytes I32s(std::initializer_list<std::int32_t> values) {
  Writer w;
  for (auto v : values) w.I32(v);
  return w.Take();
}

// The fill function runs to its end before Body returns, so callers may capture locals by
// reference in the lambda they pass.
Bytes Body(const std::function<void(Writer&)>& fill) {
  Writer w;
  fill(w);
  return w.Take();
}

// GoogleTest builds a new fixture for each test, so every test starts with its own server and its
// own two users. Areas entered, seats held or groups joined in one test cannot leak into the next.
class ApiTest : public ::testing::Test {
 protected:
  ApiTest() {
    ServerOptions o = TestOptions();
    // The options have to be complete before the server is constructed from them. The version test
    // reads these six numbers back in this order.
    o.version = {1, 2, 1002003, 4, 5, 6};
    server = std::make_unique<VenueServer>(o);
    // The numbers 11 and 12 are the user ids that later show up as targets, senders and members in
    // bodies and pushes.
    a = Greeted(*server, 11);
    b = Greeted(*server, 12);
  }

  // Declared before the users, so it is destroyed after them: members go in reverse order, and the
  // clients are gone before the server is.
  std::unique_ptr<VenueServer> server;
  ApiUser a, b;
};

// The answers' shapes, checked against the decoder's three groups of command ids.
TEST_F(ApiTest, EveryOperationAnswersInTheShapeItsDecoderExpects) {
  // Operations whose answer has a body on success but only a header on failure. A command in
  // neither set is expected to be header only, so a new operation that returns data must be listed
  // here or its shape check fails.
  const std::set<std::int16_t> error_twins = {
      Id(0x0002), Id(0x0003), Id(0x0004), Id(0x0006), Id(0x0007), Id(0x0009), Id(0x000A),
      Id(0x000B), Id(0x000C), Id(0x000D), Id(0x000E), Id(0x0103), Id(0x0104), Id(0x0105),
      Id(0x0108), Id(0x1001), Id(0x1002), Id(0x1003), Id(0x1007), Id(0x100A), Id(0x100B),
      Id(0x7008), Id(0x7302), Id(0x7304), Id(0x7400), Id(0x7403), Id(0x7404), Id(0xA100),
      Id(0xB000), Id(0xB002), Id(0xD100), Id(0xD101), Id(0xE008), Id(0xE00B), Id(0xE201),
      Id(0xE202), Id(0xE203), Id(0xE204), Id(0xE205), Id(0xE206), Id(0xE207)};
  // These two send a body even when the status reports a failure; the lobby test shows it for
  // 0x0008.
  const std::set<std::int16_t> always_body = {Id(0x0005), Id(0x0008)};
  auto table = detail::ApiOperations();
  ASSERT_EQ(table.size(), 86u);  // 85 operations and the keep-alive
  std::set<std::int16_t> seen;
  // Raised before each call, so every request in the loop has an id of its own and an answer
  // cannot be mistaken for the one before it.
  std::int64_t id = 100;
  for (const auto& op : table) {
    // insert() reports false in second when the command is already in the set, which catches two
    // table rows with the same id.
    EXPECT_TRUE(seen.insert(op.command).second) << op.name;
    detail::Shape want = error_twins.contains(op.command)   ? detail::Shape::ErrorTwin
                         : always_body.contains(op.command) ? detail::Shape::AlwaysBody
                                                            : detail::Shape::HeaderOnly;
    EXPECT_EQ(op.shape, want) << op.name;
    if (op.command == 1) continue;  // a second hello would rebind the connection

    // A scripted failure: header only, except for the two commands whose body always comes.
    server->Script(Role::Api, op.command, Reply{.status = 1003});
    ResponseView failed = Call(*a.api, op.command, ++id);
    EXPECT_EQ(failed.id, id) << op.name;
    EXPECT_EQ(failed.status, 1003) << op.name;
    EXPECT_EQ(failed.body.empty(), want != detail::Shape::AlwaysBody) << op.name;

    // An empty body: answered under the same id, never with a body on failure.
    ResponseView plain = Call(*a.api, op.command, ++id);
    EXPECT_EQ(plain.id, id) << op.name;
    if (want == detail::Shape::HeaderOnly ||
        (want == detail::Shape::ErrorTwin && plain.status != 0)) {
      EXPECT_TRUE(plain.body.empty()) << op.name << " status " << plain.status;
    }
  }
}

TEST_F(ApiTest, LobbyHandsOutTheRealtimeEndPointAndAFreshToken) {
  ResponseView entered = Call(*a.api, 0x0003, 2, I32s({2}));
  ASSERT_EQ(entered.status, 0);
  // Four address bytes and a four-byte port make 8, followed by a 16-byte token. The token is
  // therefore read from the end of the body, which also works when more fields come first.
  ASSERT_EQ(entered.body.size(), 8u + 16u);
  Reader r(entered.body);
  ByteView address = r.Raw(4);
  EXPECT_EQ(Bytes(address.begin(), address.end()), (Bytes{127, 0, 0, 1}));
  EXPECT_EQ(r.I32(), server->port(Role::Realtime));
  Bytes first_token(entered.body.end() - 16, entered.body.end());
  // Entering the same area again must still give a new token.
  ResponseView again = Call(*a.api, 0x0003, 3, I32s({2}));
  EXPECT_NE(Bytes(again.body.end() - 16, again.body.end()), first_token);

  ResponseView somewhere = Call(*a.api, 0x0006, 4);
  ASSERT_EQ(somewhere.status, 0);
  ASSERT_EQ(somewhere.body.size(), 4u + 8u + 16u);
  EXPECT_EQ(Reader(somewhere.body).I32(), 1);  // the area comes first

  EXPECT_EQ(Call(*a.api, 0x0003, 5, I32s({99})).status, 401);  // no such area
  // A third user is needed to go past the limit of area 3, which a and b fill first.
  ApiUser c = Greeted(*server, 13);
  ASSERT_EQ(Call(*a.api, 0x0003, 6, I32s({3})).status, 0);  // area 3 holds two
  ASSERT_EQ(Call(*b.api, 0x0003, 7, I32s({3})).status, 0);
  ResponseView full = Call(*c.api, 0x0003, 8, I32s({3}));
  EXPECT_EQ(full.status, 2001);
  EXPECT_TRUE(full.body.empty());

  // A failed move still names the area the user is on.
  ResponseView move = Call(*a.api, 0x0008, 9, Body([](Writer& w) { w.I16(101).I32(77); }));
  EXPECT_EQ(move.status, 401);
  EXPECT_EQ(move.body, Cat({Le16(101), I32s({3})}));
  EXPECT_EQ(Call(*a.api, 0x0005, 10, I32s({1})).body, I32s({1}));
  ResponseView area_of_b = Call(*a.api, 0x1003, 11, Le64(12));
  EXPECT_EQ(area_of_b.body, I32s({3}));
}

TEST_F(ApiTest, VersionAndAreaListsComeFromTheOptions) {
  EXPECT_EQ(Call(*a.api, 0x0007, 2).body, I32s({1, 2, 1002003, 4, 5, 6}));
  // Entering an area is what makes a user count there. User b only asks for the list and has
  // entered none, so area 1 shows 1000 - 1 = 999.
  ASSERT_EQ(Call(*a.api, 0x0003, 3, I32s({1})).status, 0);
  ResponseView list = Call(*b.api, 0x0002, 4);
  Reader r(list.body);
  ASSERT_EQ(r.VLong(), 3);
  EXPECT_EQ(r.I32(), 1);
  EXPECT_EQ(r.I32(), 999);  // one user in area 1
  EXPECT_EQ(r.I32(), 1000);
  ResponseView bots = Call(*b.api, 0x0004, 5);
  // One count byte and three entries of 14 bytes, 43 bytes in all.
  EXPECT_EQ(bots.body.size(), 1u + 3u * 14u);
}

TEST_F(ApiTest, FixedSeatsAreReservedOnceAndReleased) {
  // The last byte is the seat number, counted from 1; the fields before it say where the seat is
  // and come back unchanged in the answer.
  Bytes seat12 = Body([](Writer& w) { w.I16(0).I32(2).U8(1).U8(3).U8(12); });
  ResponseView reserved = Call(*a.api, 0x000C, 2, seat12);
  ASSERT_EQ(reserved.status, 0);
  Reader r(reserved.body);
  ASSERT_EQ(r.VLong(), 3);  // one entry per screen
  // An entry takes 2 + 4 + 1 + 1 + 8 = 16 bytes. Skipping two of them leads to the third, the one
  // that matches the request.
  r.Raw(2 * 16);
  EXPECT_EQ(r.I16(), 0);
  EXPECT_EQ(r.I32(), 2);
  EXPECT_EQ(r.U8(), 1);
  EXPECT_EQ(r.U8(), 3);
  // Seats are reported as a bit mask with seat 1 in bit 0, so seat 12 sets bit 11, which is 2048.
  EXPECT_EQ(r.I64(), 1 << 11);

  ResponseView taken = Call(*b.api, 0x000C, 3, seat12);
  EXPECT_EQ(taken.status, 1002);
  EXPECT_TRUE(taken.body.empty());
  ResponseView mine = Call(*a.api, 0x000D, 4);
  // The reservation is the last 9 bytes: 2 + 4 for the first two fields, then three single bytes
  // ending in the seat number.
  EXPECT_EQ(Bytes(mine.body.end() - 9, mine.body.end()),
            Cat({Le16(0), I32s({2}), Bytes{1, 3, 12}}));
  EXPECT_EQ(Call(*b.api, 0x000D, 5).status, 1003);
  ASSERT_EQ(Call(*a.api, 0x000E, 6).status, 0);
  // The same request that got 1002 while a held the seat now succeeds, which proves that the
  // release freed it for others.
  EXPECT_EQ(Call(*b.api, 0x000C, 7, seat12).status, 0);
}

TEST_F(ApiTest, ClientBytesReachTheTargetWithTheSender) {
  Bytes bs = {0x00, 0xAA};
  ResponseView sent = Call(*a.api, 0x0101, 2, Body([&](Writer& w) { w.I64(12).ByteList(bs); }));
  EXPECT_EQ(sent.status, 0);
  auto push = b.api->ReceiveCommand(0x0100, 3s);
  ASSERT_TRUE(push);
  // The whole frame is compared: command, a zero timestamp, a zero status, then the sender's id
  // and the byte list. A short list starts with 0x80 plus its length, hence 0x82 for two bytes.
  EXPECT_EQ(*push, Cat({Le16(0x0100), Le64(0), Le16(0), Le64(11), Bytes{0x82, 0x00, 0xAA}}));
  EXPECT_EQ(Call(*a.api, 0x0101, 3, Body([&](Writer& w) { w.I64(55).ByteList(bs); })).status, 1003);

  // The list names the sender, 12, as well, and the loop below expects a copy for both users: a
  // sender is not left out of its own list.
  std::vector<std::int64_t> to = {11, 12};
  EXPECT_EQ(Call(*b.api, 0x0102, 4, Body([&](Writer& w) { w.LongList(to).ByteList(bs); })).status,
            0);
  for (RawClient* c : {a.api.get(), b.api.get()}) {
    auto p = c->ReceiveCommand(0x0100, 3s);
    ASSERT_TRUE(p);
    EXPECT_EQ(Reader(ParseResponse(*p).body).I64(), 12);
  }
}

TEST_F(ApiTest, MeetingRoomsRelayToTheOtherMembers) {
  ResponseView created = Call(*a.api, 0x0103, 2);
  ASSERT_EQ(created.status, 0);
  // The server chooses the name of the room, so the test has to take it from the answer and reuse
  // it in every later request.
  std::string place = Reader(created.body).Text(100);
  Bytes place_body = Body([&](Writer& w) { w.Text(place, 100); });
  EXPECT_EQ(Call(*b.api, 0x0104, 3, place_body).status, 0);
  EXPECT_EQ(Call(*b.api, 0x0104, 4, Body([](Writer& w) { w.Text("nowhere", 100); })).status, 1003);
  ResponseView members = Call(*b.api, 0x0108, 5, place_body);
  // The count byte 0x82 stands for two members, with the creator first and the one who joined
  // after.
  EXPECT_EQ(members.body, Cat({Bytes{0x82}, Le64(11), Le64(12)}));

  EXPECT_EQ(Call(*a.api, 0x0106, 6, Body([&](Writer& w) {
              w.Text(place, 100).ByteList(Bytes{7});
            })).status,
            0);
  auto push = b.api->ReceiveCommand(0x0107, 3s);
  ASSERT_TRUE(push);
  ResponseView relayed = ParseResponse(*push);
  Reader r(relayed.body);
  EXPECT_EQ(r.Text(100), place);  // the place comes before the sender
  EXPECT_EQ(r.I64(), 11);
  EXPECT_EQ(r.ByteList(), Bytes{7});
  EXPECT_EQ(Call(*a.api, 0x0105, 7, place_body).status, 0);
  // The first call took a out of the room, so leaving again is refused with 1003.
  EXPECT_EQ(Call(*a.api, 0x0105, 8, place_body).status, 1003);
}

TEST_F(ApiTest, TheMasterBotEchoesAPeerRequest) {
  ASSERT_EQ(Call(*a.api, 0x0003, 2, I32s({1})).status, 0);  // area 1 has a master bot
  // The inner message is 1 + 2 + 8 bytes followed by a list of one length byte and three data
  // bytes, 15 in total.
  Bytes echo = Cat({Bytes{0x00}, Le16(0x4000), Le64(42), Bytes{0x83, 1, 2, 3}});
  ASSERT_EQ(echo.size(), 15u);
  ResponseView sent = Call(*a.api, Id(0xB000), 3, Body([&](Writer& w) { w.ByteList(echo); }));
  EXPECT_EQ(sent.status, 0);
  auto push = a.api->ReceiveCommand(Id(0xB001), 3s);
  ASSERT_TRUE(push);
  // The answer keeps 0x4000, 42 and the data, changes the first byte from 0 to 1 and adds two zero
  // bytes before the data. That makes 17 bytes, so the length byte in front of it is 0x91.
  Bytes answer = Cat({Bytes{0x01}, Le16(0x4000), Le64(42), Le16(0), Bytes{0x83, 1, 2, 3}});
  EXPECT_EQ(ParseResponse(*push).body,
            Cat({Bytes{static_cast<std::uint8_t>(0x80 | answer.size())}, answer}));

  ASSERT_EQ(Call(*b.api, 0x0003, 4, I32s({2})).status, 0);  // area 2 has none
  ResponseView none = Call(*b.api, Id(0xB000), 5, Body([&](Writer& w) { w.ByteList(echo); }));
  EXPECT_EQ(none.status, 2002);
  EXPECT_TRUE(none.body.empty());
}

TEST_F(ApiTest, ChatReachesItsChannel) {
  auto typed = [](std::int64_t to) {
    return Body([&](Writer& w) { w.I64(5).U8(0).I64(to).Text("hi", 240); });
  };
  ASSERT_EQ(Call(*a.api, 0x7006, 2, typed(12)).status, 0);
  // The sender gets a copy of its own direct message, so both clients must see the push.
  for (RawClient* c : {a.api.get(), b.api.get()}) {
    auto p = c->ReceiveCommand(0x7007, 3s);
    ASSERT_TRUE(p);
    EXPECT_EQ(ParseResponse(*p).body[0], 3);  // direct
  }
  Bytes group = Le64(5);
  // Both users join group 5 before anything is sent, since the push is expected at each of them.
  ASSERT_EQ(Call(*a.api, 0x700A, 3, group).status, 0);
  ASSERT_EQ(Call(*b.api, 0x700A, 4, group).status, 0);
  ASSERT_EQ(Call(*b.api, 0x700C, 5, Body([](Writer& w) {
              w.I64(5).I64(9).U8(2).Text("yo", 240);
            })).status,
            0);
  // The server inserts the sender's id, 12, between the request's leading fields and its text; the
  // rest is passed on as sent.
  Bytes push_body = Cat({Le64(5), Le64(9), Bytes{2}, Le64(12), Bytes{0x82, 'y', 'o'}});
  for (RawClient* c : {a.api.get(), b.api.get()}) {
    auto p = c->ReceiveCommand(0x700D, 3s);
    ASSERT_TRUE(p);
    EXPECT_EQ(ParseResponse(*p).body, push_body);
  }
  ResponseView list = Call(*a.api, 0x7008, 6);
  EXPECT_EQ(Reader(list.body).VLong(), 2);  // the built-in lobby chat and group 5

  // The refusals the chat window shows come from a scripted status; nothing is pushed then.
  server->Script(Role::Api, 0x7004, Reply{.status = 2300});
  EXPECT_EQ(Call(*a.api, 0x7004, 7, Body([](Writer& w) { w.I64(1).U8(0).Text("ng", 240); })).status,
            2300);
  // Frames arrive in order, so a chat push caused by the refused message would be received before
  // this answer. Receive takes whatever comes next, which is why it is used here to show that
  // nothing was pushed.
  a.api->SendRequest(0x0090, 8);
  auto next = a.api->Receive(3s);
  ASSERT_TRUE(next);
  EXPECT_EQ(ParseResponse(*next).command, 0x0090);
}

TEST_F(ApiTest, RecordsAreStoredPerUserWithDefaults) {
  ResponseView info = Call(*b.api, 0x1007, 2, Le64(11));
  ASSERT_EQ(info.status, 0);
  // A user who has stored nothing still gets a record, with a default name. One leading byte, one
  // length byte and 15 trailing bytes make the 17; the name adds 8.
  EXPECT_EQ(info.body.size(), 17u + std::string("player11").size());
  Bytes mine = Body([](Writer& w) { w.U8(2).Text("abc", 24).Raw(Bytes(15, 1)); });
  ASSERT_EQ(Call(*a.api, 0x1006, 3, mine).status, 0);
  EXPECT_EQ(Call(*b.api, 0x1007, 4, Le64(11)).body, mine);
  EXPECT_EQ(Call(*b.api, 0x1001, 5, Le64(11)).status, 1003);  // no older record
  EXPECT_EQ(Call(*b.api, 0x100A, 6, Le64(77)).status, 1003);  // no such user

  Bytes card(37, 0);
  // One byte other than zero makes the stored card distinguishable from a blank one.
  card[2] = 9;
  ASSERT_EQ(Call(*a.api, 0x1009, 7, card).status, 0);
  ASSERT_EQ(Call(*a.api, 0x1008, 8, I32s({0x5})).status, 0);
  // The second call adds to the first instead of replacing it: 0x5 and 0x12 share no bits and end
  // up as 0x17, which follows the 37 card bytes in the answer.
  ASSERT_EQ(Call(*a.api, 0x1008, 9, I32s({0x12})).status, 0);
  EXPECT_EQ(Call(*b.api, 0x100A, 10, Le64(11)).body, Cat({card, I32s({0x17})}));

  ASSERT_EQ(Call(*b.api, Id(0xD102), 11, Le64(11)).status, 0);
  // The last byte is 1 because b, who asks, has just followed user 11.
  EXPECT_EQ(Call(*b.api, 0x100B, 12, Le64(11)).body.back(), 1);
  ResponseView followers = Call(*a.api, Id(0xD101), 13, I32s({0}));
  EXPECT_EQ(followers.body,
            Cat({Bytes{0x81}, Le64(12), Bytes{0x88}, Bytes{'p', 'l', 'a', 'y', 'e', 'r', '1', '2'},
                 Bytes{0}, Le64(1), Le64(1)}));
  // User a follows nobody, so the list is a bare count byte of 0x80 and both trailing numbers are
  // zero.
  ResponseView empty = Call(*a.api, Id(0xD100), 14, I32s({0}));
  EXPECT_EQ(empty.body, Cat({Bytes{0x80}, Le64(0), Le64(0)}));
}

TEST_F(ApiTest, QuizAnswersAreKeptAndWithdrawn) {
  ASSERT_EQ(Call(*a.api, 0x7300, 2, I32s({1, 3})).status, 0);
  ASSERT_EQ(Call(*a.api, 0x7300, 3, I32s({2, 1})).status, 0);
  ASSERT_EQ(Call(*a.api, 0x7301, 4, I32s({1})).status, 0);
  ASSERT_EQ(Call(*a.api, 0x7303, 5, Cat({Le64(8), I32s({0, 2})})).status, 0);
  // The answer 3 to question 1 was withdrawn, which leaves question 2 with its answer 1 in the
  // first of three bytes. The zero id marks entries stored through 0x7300, which sends none; those
  // from 0x7303 keep the id they were sent with, here 8.
  EXPECT_EQ(Call(*a.api, 0x7302, 6).body, Cat({Bytes{0x81}, Le64(0), I32s({2}), Bytes{1, 0, 0}}));
  EXPECT_EQ(Call(*a.api, 0x7304, 7).body, Cat({Bytes{0x81}, Le64(8), I32s({0}), Bytes{2, 0, 0}}));
}

TEST_F(ApiTest, PartyInvitationsArriveAsIdNotificationsAndPartyChatStaysInside) {
  ApiUser c = Greeted(*server, 13);
  ASSERT_EQ(Call(*a.api, Id(0xE000), 2, Bytes{4, 1, 2, 0}).status, 0);
  ASSERT_EQ(Call(*a.api, Id(0xE001), 3, Le64(12)).status, 0);
  auto invitation = b.api->ReceiveCommand(Id(0xF000), 3s);
  ASSERT_TRUE(invitation);
  EXPECT_EQ(ParseResponse(*invitation).body, Cat({Le16(1), Le64(11)}));
  ASSERT_EQ(Call(*b.api, Id(0xE002), 4).status, 0);
  auto joined = a.api->ReceiveCommand(Id(0xF000), 3s);
  ASSERT_TRUE(joined);
  EXPECT_EQ(ParseResponse(*joined).body, Cat({Le16(3), Le64(12)}));
  // The last three bytes of the creation request come back ahead of the member list; its leading 4
  // is not part of this answer.
  EXPECT_EQ(Call(*a.api, Id(0xE008), 5).body, Cat({Bytes{1, 2, 0, 0x82}, Le64(11), Le64(12)}));

  ASSERT_EQ(Call(*b.api, 0x7005, 6, Body([](Writer& w) { w.I64(1).U8(0).Text("p", 240); })).status,
            0);
  for (RawClient* member : {a.api.get(), b.api.get()}) {
    auto p = member->ReceiveCommand(0x7007, 3s);
    ASSERT_TRUE(p);
    EXPECT_EQ(ParseResponse(*p).body[0], 2);  // party
  }
  // Asked only after both members have received the message, so a copy meant for c would already
  // be ahead of this answer.
  c.api->SendRequest(0x0090, 7);
  EXPECT_EQ(ParseResponse(*c.api->Receive(3s)).command, 0x0090);  // nothing reached the outsider

  ASSERT_EQ(Call(*a.api, Id(0xE005), 8).status, 0);
  auto breakup = b.api->ReceiveCommand(Id(0xF000), 3s);
  ASSERT_TRUE(breakup);
  EXPECT_EQ(Reader(ParseResponse(*breakup).body).I16(), 8);
  EXPECT_EQ(Call(*b.api, Id(0xE008), 9).status, 1003);
}

TEST_F(ApiTest, InjectedPushesCarryTheChosenHeader) {
  ASSERT_TRUE(server->PushIdNotification(11, 100, 0x6));
  auto id = a.api->Receive(3s);
  ASSERT_TRUE(id);
  // The value 0x6 is sent as eight bytes after the two-byte kind, and the push has a zero
  // timestamp unless one is given.
  EXPECT_EQ(*id, Cat({Le16(Id(0xF000)), Le64(0), Le16(0), Le16(100), Le64(6)}));
  ASSERT_TRUE(server->PushStringNotification(11, 1, "maintenance"));
  auto text = a.api->Receive(3s);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      ParseResponse(*text).body,
      Cat({Le16(1), Bytes{0x8B}, Bytes{'m', 'a', 'i', 'n', 't', 'e', 'n', 'a', 'n', 'c', 'e'}}));
  // A push may carry a chosen timestamp, such as the id of a request still pending.
  ASSERT_TRUE(server->Push(11, Id(0xE208), {}, 42, 0));
  auto gift = a.api->Receive(3s);
  ASSERT_TRUE(gift);
  // With an empty body the frame is just the 12-byte header: two bytes of command, eight of
  // timestamp and two of status.
  EXPECT_EQ(*gift, Cat({Le16(Id(0xE208)), Le64(42), Le16(0)}));
  // User 77 has no connection, and the push reports that by returning false.
  EXPECT_FALSE(server->Push(77, Id(0xE208), {}));
}

TEST_F(ApiTest, CounterGroupMembersSeeTheCount) {
  EXPECT_EQ(Call(*a.api, 0x7400, 2).body, Cat({Le64(0), I32s({0})}));
  // The sender reads the new total, 0 + 5, in its own answer, while a, who joined through 0x7400,
  // learns it from a push with the same body.
  EXPECT_EQ(Call(*b.api, 0x7404, 3, I32s({5})).body, Cat({Le64(5), I32s({0})}));
  auto push = a.api->ReceiveCommand(0x7402, 3s);
  ASSERT_TRUE(push);
  EXPECT_EQ(ParseResponse(*push).body, Cat({Le64(5), I32s({0})}));
}

TEST_F(ApiTest, HeartbeatKeepsIdleClientsBusyWhenAsked) {
  // The interval is an option read from what the server is constructed with, so this test needs a
  // second server instead of the fixture's.
  ServerOptions o = TestOptions();
  o.api_heartbeat = 20ms;
  VenueServer beating(o);
  auto api = RawApiSession(beating, TestAccount(11));
  // No request is sent first, so the frame that arrives must be the heartbeat: a bare header with
  // zero timestamp and status. Two seconds leave room for about a hundred beats.
  auto first = api->Receive(2s);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, Cat({Le16(0x0090), Le64(0), Le16(0)}));
}

}  // namespace
}  // namespace Zuq::DevServer
