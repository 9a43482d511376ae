// The network client's push events and its client-to-client messages, against the development
// server over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/network_client.h"
#include "client/peer_message.h"
#include "client/test_support.h"
#include "devserver/server.h"
#include "devserver/wire.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;
using Zuq::DevServer::Bytes;
using Zuq::DevServer::Writer;
namespace P = Protocol;

constexpr std::int16_t kClientBytesToOneClient = 0x0101;
constexpr std::int16_t kBytesToMb = static_cast<std::int16_t>(0xB000);
constexpr std::int16_t kBytesFromMb = static_cast<std::int16_t>(0xB001);
constexpr std::int16_t kClientBytes = 0x0100;
constexpr std::int64_t kAlice = 11;
constexpr std::int64_t kBob = 42;

ServerOptions Options() {
  return LoopbackOptions(
      {Zuq::DevServer::MakeTestAccount(kAlice), Zuq::DevServer::MakeTestAccount(kBob)});
}

Zuq::Engine::WorldOptions RealTime() {
  Zuq::Engine::WorldOptions options;
  options.clock = std::make_unique<Zuq::Engine::SystemClock>();
  return options;
}

// Counts the pushes the API session has handed to the client's handlers, so a test can wait until
// they are queued without running a frame. Installed before the first connection, like the
// client's own wiring, and calling it.
class ArrivalProbe {
 public:
  explicit ArrivalProbe(InternalApi::API& api) {
    // Shared with the fields, which the session may still hold after the test's objects go.
    auto state = state_;
    A::Pushes::ForEach([&]<class Push>() {
      auto& field = api.PushField<Push>();
      field = [state, inner = field](std::shared_ptr<const typename Push::Response> p) {
        inner(std::move(p));
        std::lock_guard guard(state->mutex);
        ++state->count;
        state->changed.notify_all();
      };
    });
  }
  // Waits (bounded, real time) until `count` pushes in all have arrived.
  bool WaitFor(int count) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, kWait, [&] { return state_->count >= count; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One signed-in user: a world of its own with a network client.
struct User {
  Zuq::Engine::World world{RealTime()};
  NetworkClient& client;
  ArrivalProbe probe;
  std::thread::id mainThread = std::this_thread::get_id();

  User(VenueServer& server, std::int64_t uid)
      : client(world.CreateObject("Network").AddComponent<NetworkClient>()), probe(*client.API()) {
    PointAt(client, server, Zuq::DevServer::MakeTestAccount(uid));
  }
};

// Runs frames of every world until `done` holds (bounded, real time).
bool StepUntil(std::initializer_list<User*> users, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (User* user : users) user->world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void SignIn(User& user, std::int32_t area = -1) {
  const auto login = user.client.LoginAsFuture();
  ASSERT_TRUE(StepUntil({&user}, [&] { return login->IsComplete(); }));
  ASSERT_TRUE(login->Response());
  if (area < 0) return;
  const auto room = user.client.EnterRoomAsFuture(area);
  ASSERT_TRUE(StepUntil({&user}, [&] { return room->IsComplete(); }));
  ASSERT_TRUE(room->Response());
}

template <class M>
Bytes Framed(std::uint8_t kind, const M& message) {
  return FramePeerMessage(kind, message.ToByteString());
}

Bytes EchoRequestBytes(std::int64_t id, Bytes bs) {
  return Framed(PeerMessageKind::Request, *P::EchoRequest::Make(id, std::move(bs)));
}
Bytes EchoResponseBytes(std::int64_t id, Bytes bs) {
  return Framed(PeerMessageKind::Response,
                *P::EchoResponse::Make(id, std::int16_t{0}, std::move(bs)));
}

// ---- pushes ----

TEST(NetworkClientPushTest, ElevenPushesQueuedInOneFrameRunInArrivalOrderOnTheMainThread) {
  VenueServer server(Options());
  User alice(server, kAlice);
  SignIn(alice);

  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  auto note = [&](std::string what) {
    seen.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
  };
  auto& c = alice.client;
  A::Pushes::ForEach([&]<class Push>() {
    if constexpr (Push::kRoute == Zuqg::Protocol::PushRoute::Event) {
      c.PushEventOf<Push>().Subscribe([&](auto) { note(std::string(Push::kName)); });
    }
  });
  // The two byte pushes reach the dispatch, which decodes echo responses.
  c.OnEchoResponseReceived = [&](std::int64_t uid, NetworkView* view, auto res) {
    note("echo from " + std::to_string(uid) + (view ? " with a view" : "") + " id " +
         std::to_string(res->Timestamp()));
  };
  c.OnUnhandledDataReceived = [&](auto...) { note("unhandled"); };

  const Bytes echo = EchoResponseBytes(5, {1, 2});
  struct Push {
    std::int16_t command;
    Bytes body;
  };
  const std::vector<Push> pushes = {
      {0x7402, Writer().I64(1000).I32(3).Take()},                              // counter
      {kClientBytes, Writer().I64(kBob).ByteList(echo).Take()},                // from user 42
      {0x7002, Writer().I64(kBob).Text("hi", 240).U8(0).Take()},               // chat
      {static_cast<std::int16_t>(0xF000), Writer().I16(7).I64(100).Take()},    // id notice
      {0x0107, Writer().Text("room-1", 100).I64(kBob).ByteList(echo).Take()},  // meeting room
      {0x7007, Writer().U8(0).I64(1).U8(2).I64(kBob).Text("typed", 240).Take()},
      {kBytesFromMb, Writer().ByteList(EchoResponseBytes(6, {})).Take()},  // from the master bot
      {0x7009, Writer().VLong(0).Take()},                                  // group chat list
      {0x700D, Writer().I64(9).I64(1).U8(0).I64(kBob).Text("group", 240).Take()},
      {static_cast<std::int16_t>(0xF001), Writer().I16(1).Text("notice", 240).Take()},
      {static_cast<std::int16_t>(0xE208), Bytes{}},  // gift, no body
  };
  for (const auto& push : pushes) ASSERT_TRUE(server.Push(kAlice, push.command, push.body));
  ASSERT_TRUE(alice.probe.WaitFor(static_cast<int>(pushes.size())));
  EXPECT_TRUE(seen.empty()) << "nothing runs before the frame step";

  alice.world.Step();
  const std::vector<std::string> expected = {
      "OnHalonsferCountNotification",
      "echo from 42 id 5",
      "OnReceiveChatMessage",
      "OnIdNotification",
      "OnClientBytesFromMeetingRoom",  // an event, not decoded as a client message
      "OnReceiveChatMessageWithType",
      "echo from 0 id 6",
      "OnGroupChatListChangedNotification",
      "OnGroupChatMessage",
      "OnStringNotification",
      "OnGiftReceived",
  };
  EXPECT_EQ(seen, expected);
  for (const auto id : threads) EXPECT_EQ(id, alice.mainThread);
}

// The push table is the only list of pushes: each row found by its command id reaches the
// client's event of the row's name (the fields named in the table, subscribed by name here) or,
// for a Dispatch row, the client-to-client dispatch with the row's sender, and nothing else.
TEST(NetworkClientPushTest, EachRowOfThePushTableTakesItsRouteAndNoOther) {
  Zuq::Engine::World world;
  auto& client = world.CreateObject("Network").AddComponent<NetworkClient>();
  std::vector<std::string> seen;
#define ZQ_SUBSCRIBE(Name, Push, Route) ZQ_SUBSCRIBE_##Route(Name)
#define ZQ_SUBSCRIBE_Event(Name) client.Name.Subscribe([&](auto) { seen.push_back(#Name); });
#define ZQ_SUBSCRIBE_Dispatch(Name)
  ZUQ_API_PUSHES(ZQ_SUBSCRIBE)
#undef ZQ_SUBSCRIBE_Dispatch
#undef ZQ_SUBSCRIBE_Event
#undef ZQ_SUBSCRIBE
  client.OnUnhandledDataReceived = [&](std::int64_t uid, NetworkView*, const auto& bytes) {
    seen.push_back("dispatch " + std::to_string(bytes.size()) + " bytes from " +
                   std::to_string(uid));
  };

  int events = 0;
  A::Pushes::ForEach([&]<class Push>() {
    using Resp = typename Push::Response;
    Zuqg::Protocol::Wire::FieldTypes<Resp> fields;
    auto push = std::apply(
        [](auto&... f) { return Resp::Make(std::int64_t{0}, std::int16_t{0}, std::move(f)...); },
        fields);
    std::string expected(Push::kName);
    if constexpr (Push::kRoute == Zuqg::Protocol::PushRoute::Dispatch) {
      push->Bs = {0x7F};                     // a message kind the client does not know
      expected = "dispatch 1 bytes from 0";  // the master bot
      if constexpr (std::is_same_v<Resp, A::ClientBytesResponse>) {
        push->Uid = kBob;
        expected = "dispatch 1 bytes from 42";
      }
    } else {
      ++events;
    }
    auto deliver = client.API()->RoutePush(push);
    ASSERT_TRUE(deliver) << Push::kName;
    deliver();
    world.Step();
    EXPECT_EQ(seen, std::vector<std::string>{expected}) << Push::kName;
    seen.clear();
  });
  EXPECT_EQ(events, 9);
  EXPECT_FALSE(client.API()->RoutePush(A::CheckAliveResponse::Make(1, 0))) << "a reply is no push";
}

TEST(NetworkClientPushTest, SubscribersPresentAtTheFrameStepGetThePushAndNobodyLater) {
  VenueServer server(Options());
  User alice(server, kAlice);
  SignIn(alice);
  auto& event = alice.client.OnIdNotification;

  // Nobody listens: the push is gone, a later subscriber does not get it.
  ASSERT_TRUE(server.PushIdNotification(kAlice, 1, 10));
  ASSERT_TRUE(alice.probe.WaitFor(1));
  alice.world.Step();

  std::vector<std::pair<char, std::int64_t>> got;
  // Queued before these subscribe: the ones present at the frame step get it, in order.
  ASSERT_TRUE(server.PushIdNotification(kAlice, 2, 20));
  ASSERT_TRUE(alice.probe.WaitFor(2));
  event.Subscribe([&](auto push) { got.emplace_back('a', push->MsgId); });
  const auto gone = event.Subscribe([&](auto push) { got.emplace_back('x', push->MsgId); });
  event.Subscribe([&](auto push) { got.emplace_back('b', push->MsgId); });
  EXPECT_TRUE(event.Unsubscribe(gone));
  alice.world.StepFrames(2);

  std::vector<std::pair<char, std::int64_t>> expected = {{'a', 20}, {'b', 20}};
  EXPECT_EQ(got, expected);

  // The wiring outlives the connection: after a loss and a new login, pushes still arrive.
  bool lost = false;
  alice.client.OnNrtDisconnected.Subscribe([&] { lost = true; });
  ASSERT_TRUE(server.CloseClient(Role::Api, kAlice));
  ASSERT_TRUE(StepUntil({&alice}, [&] { return lost; }));
  SignIn(alice);
  ASSERT_TRUE(server.PushIdNotification(kAlice, 3, 30));
  ASSERT_TRUE(StepUntil({&alice}, [&] { return got.size() == 4; }));
  expected.insert(expected.end(), {{'a', 30}, {'b', 30}});
  EXPECT_EQ(got, expected);
}

TEST(NetworkClientPushTest, TypedLocalChatReachesEveryoneInTheArea) {
  VenueServer server(Options());
  User alice(server, kAlice);
  User bob(server, kBob);
  SignIn(alice, 2);
  SignIn(bob, 2);

  std::vector<std::pair<std::int64_t, std::string>> atAlice, atBob;
  alice.client.OnReceiveChatMessageWithType.Subscribe(
      [&](auto push) { atAlice.emplace_back(push->From, push->Message.Str().value_or("")); });
  bob.client.OnReceiveChatMessageWithType.Subscribe(
      [&](auto push) { atBob.emplace_back(push->From, push->Message.Str().value_or("")); });

  alice.client.API()->LocalChatWithType(123, 4, A::String240(std::string("hello")), nullptr);
  ASSERT_TRUE(StepUntil({&alice, &bob}, [&] { return !atAlice.empty() && !atBob.empty(); }));
  const std::vector<std::pair<std::int64_t, std::string>> expected = {{kAlice, "hello"}};
  EXPECT_EQ(atAlice, expected);
  EXPECT_EQ(atBob, expected);
}

// ---- client-to-client messages ----

TEST(NetworkClientPeerTest, EchoThroughTheMasterBotComesBackToTheCaller) {
  VenueServer server(Options());
  User alice(server, kAlice);
  SignIn(alice, 1);  // area 1 has a master bot

  std::optional<std::tuple<std::int64_t, bool, std::int64_t, Bytes>> got;
  alice.client.OnEchoResponseReceived = [&](std::int64_t uid, NetworkView* view, auto res) {
    got.emplace(uid, view != nullptr, res->Timestamp(), res->Bs);
  };
  alice.client.SendEchoRequestToMasterBot(*P::EchoRequest::Make(77, Bytes{1, 2, 3}));
  ASSERT_TRUE(StepUntil({&alice}, [&] { return got.has_value(); }));
  EXPECT_EQ(*got, std::make_tuple(NetworkClient::MASTER_BOT_UID, false, std::int64_t{77},
                                  Bytes{1, 2, 3}));
  // The request went out as one BytesToMb carrying the framed echo.
  const auto sent = server.recorder().Requests(Role::Api, kBytesToMb);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, Writer().ByteList(EchoRequestBytes(77, {1, 2, 3})).Take());
}

TEST(NetworkClientPeerTest, RequestsAreAnsweredToTheirSender) {
  VenueServer server(Options());
  User alice(server, kAlice);
  User bob(server, kBob);
  SignIn(alice, 2);
  SignIn(bob, 2);

  std::vector<std::int64_t> askedBy;
  alice.client.OnEchoRequestReceived = [&](std::int64_t uid, NetworkView*, auto req) {
    askedBy.push_back(uid);
    return P::EchoResponse::Make(req->Timestamp(), std::int16_t{0}, req->Bs);
  };
  std::optional<std::pair<std::int64_t, Bytes>> answer;
  bob.client.OnEchoResponseReceived = [&](std::int64_t uid, NetworkView*, auto res) {
    answer.emplace(uid, res->Bs);
  };

  // From user 42 (a real client): answered to user 42.
  bob.client.SendEchoRequestToClient(kAlice, *P::EchoRequest::Make(1, Bytes{9}));
  ASSERT_TRUE(StepUntil({&alice, &bob}, [&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::make_pair(kAlice, Bytes{9}));
  const auto replies = server.recorder().Requests(Role::Api, kClientBytesToOneClient);
  ASSERT_EQ(replies.size(), 2u);  // Bob's request, then Alice's answer
  EXPECT_EQ(replies[1].uid, kAlice);
  EXPECT_EQ(replies[1].body, Writer().I64(kBob).ByteList(EchoResponseBytes(1, {9})).Take());

  // From the master bot: answered to the master bot.
  ASSERT_TRUE(
      server.Push(kAlice, kBytesFromMb, Writer().ByteList(EchoRequestBytes(2, {8})).Take()));
  ASSERT_TRUE(StepUntil({&alice}, [&] { return askedBy.size() == 2; }));
  const auto reply = server.recorder().WaitForRequest(Role::Api, kBytesToMb, kWait);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, Writer().ByteList(EchoResponseBytes(2, {8})).Take());
  EXPECT_EQ(askedBy, (std::vector<std::int64_t>{kBob, NetworkClient::MASTER_BOT_UID}));
}

TEST(NetworkClientPeerTest, UnansweredRequestsAndResponsesSendNothingBack) {
  VenueServer server(Options());
  User alice(server, kAlice);
  User bob(server, kBob);
  SignIn(alice, 2);
  SignIn(bob, 2);

  int echoes = 0;
  alice.client.OnEchoRequestReceived = nullptr;  // decoded, then no answer
  alice.client.OnSampleRpc1RequestReceived = [&](std::int64_t, NetworkView*, auto req) {
    EXPECT_EQ(std::make_tuple(req->One, req->Two, req->Three, req->Four),
              std::make_tuple(1, std::int64_t{2}, std::uint8_t{3}, std::int16_t{4}));
    return P::SampleRpc1Response::Make(req->Timestamp(), P::ResultStatus::Denied);
  };
  std::optional<std::int16_t> status;
  bob.client.OnEchoResponseReceived = [&](auto...) { ++echoes; };
  bob.client.OnSampleRpc1ResponseReceived = [&](std::int64_t uid, NetworkView*, auto res) {
    EXPECT_EQ(uid, kAlice);
    status = res->ResultStatus();
  };

  bob.client.SendEchoRequestToClients({kAlice}, *P::EchoRequest::Make(3, Bytes{1}));
  bob.client.SendSampleRpc1RequestToClient(kAlice, *P::SampleRpc1Request::Make(4, 1, 2, 3, 4));
  ASSERT_TRUE(StepUntil({&alice, &bob}, [&] { return status.has_value(); }));
  EXPECT_EQ(*status, P::ResultStatus::Denied);
  bob.world.StepFrames(3);
  EXPECT_EQ(echoes, 0);
  // Alice sent the one answer; Bob sent his two requests and nothing for the answer he got.
  const auto sends = server.recorder().Requests(Role::Api);
  std::vector<std::pair<std::int64_t, std::int16_t>> relays;
  for (const auto& r : sends) {
    if (r.command == kClientBytesToOneClient || r.command == 0x0102)
      relays.emplace_back(r.uid, r.command);
  }
  const std::vector<std::pair<std::int64_t, std::int16_t>> expected = {
      {kBob, 0x0102}, {kBob, kClientBytesToOneClient}, {kAlice, kClientBytesToOneClient}};
  EXPECT_EQ(relays, expected);
}

// Reaches the framing that derived clients use.
struct FramingAccess : NetworkClient {
  using NetworkClientCommon::Serialize;
};

TEST(NetworkClientPeerTest, FramingPutsTheKindByteBeforeTheMessage) {
  const auto response =
      P::EchoResponse::Make(0x0102030405060708, P::ResultStatus::Denied, Bytes{0xAA, 0xBB});
  const Bytes expected = {0x01,                                            // response
                          0x00, 0x40,                                      // Echo
                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // request id
                          0x09, 0x00,                                      // Denied
                          0x82, 0xAA, 0xBB};                               // Bs
  EXPECT_EQ(FramingAccess::Serialize(*response), expected);

  const auto request = P::EchoRequest::Make(1, Bytes{1, 2, 3});
  const Bytes framedRequest = {0x00, 0x00, 0x40, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x83, 1, 2, 3};
  EXPECT_EQ(FramingAccess::Serialize(*request), framedRequest);
}

// What a client without a connection makes of received bytes, fed straight to the dispatch.
struct Receiver {
  Zuq::Engine::World world;
  NetworkClient& client = world.CreateObject("Network").AddComponent<NetworkClient>();
  std::vector<std::string> calls;

  Receiver() {
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    client.OnEchoRequestReceived = [note](std::int64_t uid, NetworkView*, auto req) {
      note("echo request " + std::to_string(uid) + " " + std::to_string(req->Bs.size()));
      return nullptr;
    };
    client.OnEchoResponseReceived = [note](std::int64_t uid, NetworkView*, auto) {
      note("echo response " + std::to_string(uid));
    };
    client.OnSampleRpc1RequestReceived = [note](auto...) {
      note("rpc1 request");
      return nullptr;
    };
    client.OnSampleRpc1ResponseReceived = [note](auto...) { note("rpc1 response"); };
    client.OnSampleRpc2RequestReceived = [note](std::int64_t, NetworkView*, auto req) {
      note("rpc2 request " + req->Name.Str().value_or(""));
      return nullptr;
    };
    client.OnSampleRpc2ResponseReceived = [note](auto...) { note("rpc2 response"); };
    client.OnUnhandledDataReceived = [note](std::int64_t uid, NetworkView*, const Bytes& bs) {
      std::string text = "unhandled " + std::to_string(uid);
      for (auto b : bs) text += " " + std::to_string(b);
      note(text);
    };
  }
};

TEST(NetworkClientPeerTest, DispatchHandsEachMessageToTheHandlerOfItsClass) {
  Receiver r;
  r.client.DispatchMessage(5, {0x02, 0xAA, 0xBB});  // another kind: the same three bytes
  r.client.DispatchMessage(5, EchoRequestBytes(1, {1, 2}));
  r.client.DispatchMessage(0, EchoResponseBytes(1, {}));
  r.client.DispatchMessage(
      5, Framed(0, *P::SampleRpc2Request::Make(3, P::String100("n"), P::String10("s"),
                                               P::SampleType{1, 2})));
  r.client.DispatchMessage(5, Framed(1, *P::SampleRpc1Response::Make(4, std::int16_t{0})));
  r.client.DispatchMessage(5, Framed(1, *P::SampleRpc2Response::Make(4, std::int16_t{0})));
  // Command 0x4003 is no message of ours: nothing at all, not even the unhandled handler.
  r.client.DispatchMessage(5, {0x00, 0x03, 0x40, 1, 0, 0, 0, 0, 0, 0, 0});
  r.client.DispatchMessage(5, {0x01, 0x03, 0x40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<std::string> expected = {
      "unhandled 5 2 170 187", "echo request 5 2", "echo response 0",
      "rpc2 request n",        "rpc1 response",    "rpc2 response",
  };
  EXPECT_EQ(r.calls, expected);
}

TEST(NetworkClientPeerTest, MessagesCutShortAreDroppedAndTheNextOneStillArrives) {
  const Bytes echo = EchoRequestBytes(1, {1, 2, 3});  // 15 bytes
  const Bytes rpc1 = Framed(0, *P::SampleRpc1Request::Make(2, 1, 2, 3, 4));
  const Bytes rpc2 = Framed(0, *P::SampleRpc2Request::Make(3, P::String100("name"),
                                                           P::String10("s"), P::SampleType{1, 2}));
  const Bytes echoResponse = EchoResponseBytes(4, {7});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"kind byte only", {0x00}},
      {"response kind byte only", {0x01}},
      {"half a command id", {0x00, 0x00}},
      {"no request id", {0x00, 0x00, 0x40}},
      {"request id cut", Bytes(echo.begin(), echo.begin() + 7)},
      {"no byte count", Bytes(echo.begin(), echo.begin() + 11)},
      {"bytes cut", Bytes(echo.begin(), echo.end() - 1)},
      {"100 bytes announced, 2 there",
       {0x00, 0x00, 0x40, 1, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x81, 1, 2}},
      {"sample 1 cut", Bytes(rpc1.begin(), rpc1.end() - 1)},
      {"sample 2 cut", Bytes(rpc2.begin(), rpc2.end() - 3)},
      {"response without status", Bytes(echoResponse.begin(), echoResponse.begin() + 12)},
      {"response bytes cut", Bytes(echoResponse.begin(), echoResponse.end() - 1)},
  };
  Receiver r;
  for (const auto& c : cases) {
    r.calls.clear();
    r.client.DispatchMessage(5, c.bytes);
    EXPECT_TRUE(r.calls.empty()) << c.what;
    r.client.DispatchMessage(5, echo);
    EXPECT_EQ(r.calls, std::vector<std::string>{"echo request 5 3"}) << c.what;
  }
}

}  // namespace
}  // namespace ZuqgNetworkClient
