// The real-time role: frames with the receiver's own position and its nearby users, scripted
// state bytes and frames, and the local chat two users in one area share.
#include <gtest/gtest.h>

#include <cmath>

#include "devserver/test_support.h"

namespace Zuq::DevServer {
namespace {

using namespace testing;

// The peer's widening of a half: every exponent as a normal number.
float Widen(std::uint16_t v) {
  std::uint32_t bits = (static_cast<std::uint32_t>(v & 0x8000) << 16) | ((v & 0x7FFFu) << 13);
  return std::bit_cast<float>(bits + 0x38000000u);
}

struct Nearby {
  std::int64_t uid;
  float dx, dy, dz;
  std::int16_t direction, user_state;
};

struct Frame {
  std::uint8_t state = 0;
  std::int16_t command = 0;
  std::int16_t number = 0;
  Bytes own;
  std::optional<std::vector<Nearby>> users;  // none: the frame ended after the own position
};

Frame ParseTick(const Bytes& bytes) {
  Reader r(bytes);
  Frame f;
  f.state = r.U8();
  f.command = r.I16();
  r.I64();
  f.number = r.I16();
  ByteView own = r.Raw(30);
  f.own.assign(own.begin(), own.end());
  if (r.remaining() == 0) return f;
  f.users.emplace();
  for (int n = r.U8(); n > 0; --n) {
    Nearby u;
    u.uid = r.I64();
    u.dx = Widen(static_cast<std::uint16_t>(r.I16()));
    u.dy = Widen(static_cast<std::uint16_t>(r.I16()));
    u.dz = Widen(static_cast<std::uint16_t>(r.I16()));
    u.direction = r.I16();
    u.user_state = r.I16();
    r.Raw(10);
    f.users->push_back(u);
  }
  EXPECT_EQ(r.remaining(), 0u);
  return f;
}

// One user in a room: the greeted API connection and the greeted real-time connection.
struct InRoom {
  std::int64_t uid;
  std::unique_ptr<RawClient> api;
  std::unique_ptr<RawClient> rt;
};

class RealtimeTest : public ::testing::Test {
 protected:
  InRoom Enter(std::int64_t uid, std::int32_t area = 1) {
    auto api = RawApiSession(server, TestAccount(uid));
    RoomTicket ticket = RawEnterLobby(*api, area, 2);
    auto rt = RawRealtimeSession(server, ticket);
    return {uid, std::move(api), std::move(rt)};
  }

  // Sends a position and waits until the server holds it.
  void Move(InRoom& u, float x, float y, float z, std::int16_t direction = 0) {
    std::size_t before = server.recorder().Requests(Role::Realtime, 0).size();
    u.rt->SendMessage(PositionPacket(next_id++, x, y, z, direction, 1));
    ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, 0, 3s, before));
  }

  Frame NextTick(InRoom& u) {
    auto m = u.rt->Receive(3s);
    if (!m) throw std::runtime_error("no frame");
    return ParseTick(*m);
  }

  VenueServer server{TestOptions()};
  std::int64_t next_id = 100;
};

TEST_F(RealtimeTest, TwoUsersInOneAreaSeeEachOtherAndShareLocalChat) {
  InRoom a = Enter(11);
  InRoom b = Enter(12);
  Move(a, 10, 0, 5, 90);
  Move(b, 12, 1, 4, 180);
  server.TickNow();

  Frame fa = NextTick(a);
  EXPECT_EQ(fa.state, 3);
  EXPECT_EQ(fa.command, 0);
  Bytes sent = PositionPacket(0, 10, 0, 5, 90, 1);
  EXPECT_EQ(fa.own, Bytes(sent.begin() + 10, sent.end()));
  ASSERT_TRUE(fa.users);
  ASSERT_EQ(fa.users->size(), 1u);  // the receiver itself is not listed
  EXPECT_EQ((*fa.users)[0].uid, 12);
  EXPECT_FLOAT_EQ((*fa.users)[0].dx, 2.0f);
  EXPECT_FLOAT_EQ((*fa.users)[0].dy, 1.0f);
  EXPECT_FLOAT_EQ((*fa.users)[0].dz, -1.0f);
  EXPECT_EQ((*fa.users)[0].direction, 180);
  EXPECT_EQ((*fa.users)[0].user_state, 1);

  Frame fb = NextTick(b);
  ASSERT_TRUE(fb.users);
  ASSERT_EQ(fb.users->size(), 1u);
  EXPECT_EQ((*fb.users)[0].uid, 11);
  EXPECT_FLOAT_EQ((*fb.users)[0].dx, -2.0f);

  // Local chat from A reaches A and B as the typed chat push, sender included.
  Writer chat;
  chat.I64(638'000'000'000'000'000).U8(4).Text("hello", 240);
  ResponseView reply = Call(*a.api, 0x7004, 7, chat.bytes());
  EXPECT_EQ(reply.status, 0);
  Bytes expected_push =
      Cat({Le16(0x7007), Le64(0), Le16(0), Bytes{1}, Le64(638'000'000'000'000'000), Bytes{4},
           Le64(11), Bytes{0x85, 'h', 'e', 'l', 'l', 'o'}});
  for (RawClient* c : {a.api.get(), b.api.get()}) {
    auto push = c->ReceiveCommand(0x7007, 3s);
    ASSERT_TRUE(push);
    EXPECT_EQ(*push, expected_push);
  }
}

TEST_F(RealtimeTest, OtherAreasAndFarIsolationOffsetsStayApart) {
  InRoom a = Enter(11, 1);
  InRoom near = Enter(12, 1);
  InRoom elsewhere = Enter(13, 2);
  Move(a, 0, 0, 0);
  Move(near, 5, 0, 0);
  Move(elsewhere, 1, 0, 0);
  server.TickNow();
  Frame f = NextTick(a);
  ASSERT_TRUE(f.users);
  ASSERT_EQ(f.users->size(), 1u);
  EXPECT_EQ((*f.users)[0].uid, 12);

  Move(near, 10000, 0, 0);  // another isolation offset: far outside the nearby radius
  server.TickNow();
  f = NextTick(a);
  ASSERT_TRUE(f.users);
  EXPECT_TRUE(f.users->empty());
}

TEST_F(RealtimeTest, LeavingTheBattleOrClosingDropsTheUserFromFrames) {
  InRoom a = Enter(11);
  InRoom b = Enter(12);
  InRoom c = Enter(13);
  server.TickNow();
  ASSERT_EQ(NextTick(a).users->size(), 2u);
  ASSERT_EQ(NextTick(b).users->size(), 2u);
  EXPECT_EQ(Call(*b.api, static_cast<std::int16_t>(0xB002), 9).status, 0);
  c.rt.reset();
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Realtime, EventKind::Closed, 3s));
  server.TickNow();
  EXPECT_TRUE(NextTick(a).users->empty());
  EXPECT_FALSE(b.rt->Receive(100ms));  // out of the room: no frames
}

TEST_F(RealtimeTest, ScriptedStatesAndFramesComeOncePerTickThenTheDefaultsReturn) {
  InRoom a = Enter(11);
  Move(a, 1, 2, 3);
  server.ScriptRtStates(11, {3, 2, 5});
  RtUser u12{.uid = 12, .x = 2, .y = 2, .z = 3, .direction = 7};
  RtUser u13{.uid = 13, .x = 1, .y = 2, .z = 4};
  RtFrame first;
  first.users = std::vector<RtUser>{u12, u13};
  RtFrame empty;
  empty.users = std::vector<RtUser>{};
  RtFrame unknown;
  unknown.command = 0x0033;
  server.ScriptRtFrames(11, {first, empty, unknown});
  std::vector<std::uint8_t> states;
  for (int i = 0; i < 7; ++i) server.TickNow();
  for (int i = 0; i < 7; ++i) {
    auto m = a.rt->Receive(3s);
    ASSERT_TRUE(m);
    states.push_back((*m)[0]);
    if (i == 3) {
      Frame f = ParseTick(*m);
      ASSERT_EQ(f.users->size(), 2u);
      EXPECT_EQ((*f.users)[0].uid, 12);
      EXPECT_FLOAT_EQ((*f.users)[0].dx, 1.0f);
      EXPECT_EQ((*f.users)[0].direction, 7);
      EXPECT_FLOAT_EQ((*f.users)[1].dz, 1.0f);
    }
    if (i == 4) {
      EXPECT_TRUE(ParseTick(*m).users->empty());
    }
    if (i == 5) {
      // An unknown command id carries no request id; the position part follows it.
      Reader r(*m);
      r.U8();
      EXPECT_EQ(r.I16(), 0x0033);
      r.I16();
      EXPECT_EQ(r.remaining(), 30u + 1u);
    }
  }
  // The scripts run in the order they were queued; frames scripted without a state, and the
  // frames after the scripts, keep the default state (Running, 3).
  EXPECT_EQ(states, (std::vector<std::uint8_t>{3, 2, 5, 3, 3, 3, 3}));
}

TEST_F(RealtimeTest, CutFramesEndWhereTheScriptSays) {
  InRoom a = Enter(11);
  InRoom b = Enter(12);
  struct Case {
    RtCut cut;
    std::size_t size;
  };
  const Case cases[] = {
      {RtCut::BeforeOwnPosition, 11 + 2 + 10},
      {RtCut::AfterOwnPosition, 11 + 2 + 30},
      {RtCut::InsideUsers, 11 + 2 + 30 + 1 + 8},
      {RtCut::None, 11 + 2 + 30 + 1 + 28},
  };
  for (const auto& c : cases) {
    RtFrame f;
    f.cut = c.cut;
    server.ScriptRtFrames(11, {f});
    server.TickNow();
    auto m = a.rt->Receive(3s);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size(), c.size) << static_cast<int>(c.cut);
  }
}

TEST_F(RealtimeTest, AtMostOneHundredSeventySixUsersNearestFirst) {
  InRoom a = Enter(11);
  Move(a, 0, 0, 0);
  std::vector<RtUser> crowd;
  for (int i = 0; i < 200; ++i) {
    crowd.push_back(RtUser{.uid = 1000 + i, .x = static_cast<float>(200 - i) * 0.5f});
  }
  RtFrame f;
  f.users = crowd;
  server.ScriptRtFrames(11, {f});
  server.TickNow();
  auto m = a.rt->Receive(3s);
  ASSERT_TRUE(m);
  // 44 bytes of header and own position, 28 per user: the body stays within the frame limit.
  EXPECT_EQ(m->size(), 44u + 176u * 28u);
  EXPECT_LE(FrameMessage(*m).size() - 2 - 2, 5000u);
  Frame parsed = ParseTick(*m);
  EXPECT_EQ(parsed.users->size(), 176u);

  // Computed lists are capped the same way and keep the nearest.
  std::vector<InRoom> others;
  for (int i = 0; i < 180; ++i) {
    server.AddAccount(TestAccount(2000 + i));
    others.push_back(Enter(2000 + i));
    Move(others.back(), static_cast<float>(180 - i) * 0.5f, 0, 0);
  }
  server.TickNow();
  Frame computed = NextTick(a);
  ASSERT_EQ(computed.users->size(), 176u);
  EXPECT_EQ(computed.users->front().uid, 2179);
  EXPECT_FLOAT_EQ(computed.users->front().dx, 0.5f);
  EXPECT_EQ(computed.users->back().uid, 2004);
}

TEST_F(RealtimeTest, AcknowledgesPositionsWhenAsked) {
  ServerOptions o = TestOptions();
  o.rt_ack_positions = true;
  VenueServer acking(o);
  auto api = RawApiSession(acking, TestAccount(11));
  auto rt = RawRealtimeSession(acking, RawEnterLobby(*api, 1, 2));
  rt->SendMessage(PositionPacket(55, 1, 2, 3));
  auto ack = rt->Receive(3s);
  ASSERT_TRUE(ack);
  Reader r(*ack);
  EXPECT_EQ(r.U8(), 3);
  EXPECT_EQ(r.I16(), 0);
  EXPECT_EQ(r.I64(), 55);
  r.I16();
  r.Raw(30);
  EXPECT_EQ(r.remaining(), 0u);  // no count byte: the peer makes no position update from it
}

TEST_F(RealtimeTest, ARepeatedHelloOnAnActiveConnectionCarriesThePositionPart) {
  auto api = RawApiSession(server, TestAccount(11));
  RoomTicket ticket = RawEnterLobby(*api, 1, 2);
  auto rt = RawRealtimeSession(server, ticket);
  rt->SendRequest(1, 3, ticket.token);
  auto frame = rt->Receive(3s);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->size(), 13u + 2u + 30u + 1u);
}

TEST_F(RealtimeTest, TicksOfItsOwn) {
  ServerOptions o = TestOptions();
  o.tick = 20ms;
  VenueServer ticking(o);
  auto api = RawApiSession(ticking, TestAccount(11));
  auto rt = RawRealtimeSession(ticking, RawEnterLobby(*api, 1, 2));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rt->Receive(2s)) << i;
}

}  // namespace
}  // namespace Zuq::DevServer
