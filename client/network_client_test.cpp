#include "client/network_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/test_support.h"
#include "devserver/server.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;

constexpr std::int16_t kHello = 0x0001;
constexpr std::int16_t kLoginWithServerTime = 5;
const Zuq::DevServer::Account& kAccount = DefaultAccount();

ServerOptions Options() {
  return LoopbackOptions({kAccount});
}

TEST(NetworkClientTest, LoginCompletesOnTheMainThreadWithTheClockSet) {
  constexpr std::int64_t kServerTimeMs = 1'700'000'000'000;  // years from the wall clock
  ServerOptions options = Options();
  options.server_time_ms = kServerTimeMs;
  VenueServer server(options);
  ClientWorld w(server);
  const auto asked = std::chrono::steady_clock::now();
  std::optional<std::thread::id> callbackThread;
  bool clockSetFirst = false;
  Session::ResponsePtr response;
  w.client.Login(std::function<void(NetworkClient::LoginResult)>([&](auto result) {
    callbackThread = std::this_thread::get_id();
    clockSetFirst = w.client.NetworkClock().has_value();
    response = result.Response;
  }));
  ASSERT_TRUE(w.StepUntil([&] { return callbackThread.has_value(); }));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->ResultStatus(), 0);
  EXPECT_EQ(*callbackThread, w.mainThread);
  EXPECT_TRUE(clockSetFirst);
  EXPECT_EQ(w.client.UserId(), 42);
  EXPECT_FALSE(w.client.UseIpv6());

  // The clock follows the server's time from the login on: the server's stamp plus the engine's
  // real time since the clock was set, which cannot exceed the time since the login was asked
  // for (give or take the clock's truncation to whole milliseconds), however slow the machine.
  ASSERT_TRUE(w.client.NetworkClock());
  w.world.Step();
  const auto elapsed = std::chrono::steady_clock::now() - asked;
  const auto ahead = w.client.NetworkClock()->Current() -
                     (CustomClock::UnixEpoch + std::chrono::milliseconds(kServerTimeMs));
  EXPECT_GE(ahead, -std::chrono::milliseconds(1));
  EXPECT_LE(ahead, elapsed + std::chrono::milliseconds(1));
  // And it runs on with the frames.
  const auto first = w.client.NetworkClock()->Current();
  EXPECT_TRUE(w.StepUntil(
      [&] { return w.client.NetworkClock()->Current() - first >= std::chrono::milliseconds(20); }));
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Request, kHello), 1u);
}

TEST(NetworkClientTest, TheClockShiftLastsUntilTheNextLogin) {
  VenueServer server(Options());
  ClientWorld w(server);
  EXPECT_FALSE(w.client.SetNetworkClockOffset(std::chrono::hours(2)));
  EXPECT_FALSE(w.client.NetworkClock());
  const auto login = [&] {
    const auto future = w.client.LoginAsFuture2();
    ASSERT_TRUE(w.StepUntil([&] { return future->IsComplete(); }));
    ASSERT_TRUE(w.client.NetworkClock());
  };
  login();
  const auto before = w.client.NetworkClock()->Current();
  ASSERT_TRUE(w.client.SetNetworkClockOffset(std::chrono::hours(2)));
  EXPECT_EQ(w.client.NetworkClock()->Offset(), std::chrono::hours(2));
  const auto shift = w.client.NetworkClock()->Current() - before;
  EXPECT_GE(shift, std::chrono::hours(2));
  EXPECT_LT(shift, std::chrono::hours(2) + kWait);
  login();
  EXPECT_EQ(w.client.NetworkClock()->Offset(), CustomClock::Ticks{0});
}

TEST(NetworkClientTest, FailuresNameTheFailingStep) {
  VenueServer server(Options());
  struct Case {
    Role role;
    std::int16_t command;
    std::int16_t status;
  };
  for (const Case c :
       {Case{Role::Login, kLoginWithServerTime, 503}, Case{Role::Api, kHello, 1003}}) {
    server.Script(c.role, c.command, Reply{.status = c.status, .times = 2});
    ClientWorld w(server);
    const auto future = w.client.LoginAsFuture2();
    const auto asBool = w.client.LoginAsFuture();
    ASSERT_TRUE(w.StepUntil([&] { return future->IsComplete() && asBool->IsComplete(); }));
    ASSERT_TRUE(future->Response().Response);
    EXPECT_EQ(future->Response().Response->ResultStatus(), c.status);
    EXPECT_FALSE(asBool->Response());
  }
}

TEST(NetworkClientTest, LossOfTheApiConnectionRaisesTheEventOnceOnTheMainThread) {
  VenueServer server(Options());
  ClientWorld w(server);
  int raised = 0;
  std::thread::id raisedOn;
  w.client.OnNrtDisconnected.Subscribe([&] {
    ++raised;
    raisedOn = std::this_thread::get_id();
  });
  // Two logins arm the handler twice; one loss still raises the event once.
  for (int i = 0; i < 2; ++i) {
    const auto future = w.client.LoginAsFuture2();
    ASSERT_TRUE(w.StepUntil([&] { return future->IsComplete(); }));
  }
  ASSERT_TRUE(server.CloseClient(Role::Api, 42));
  ASSERT_TRUE(w.StepUntil([&] { return raised > 0; }));
  w.world.StepFrames(5);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(raisedOn, w.mainThread);
}

TEST(NetworkClientTest, WrongCredentialLengthThrowsToTheCaller) {
  VenueServer server(Options());
  ClientWorld w(server);
  w.client.Key.resize(15);
  EXPECT_THROW(w.client.LoginAsFuture2(), std::invalid_argument);
}

TEST(NetworkClientTest, ShutdownOfANeverSignedInClientCompletes) {
  VenueServer server(Options());
  ClientWorld w(server);
  const auto future = w.client.ShutdownAsFuture();
  ASSERT_TRUE(w.StepUntil([&] { return future->IsComplete(); }));
}

}  // namespace
}  // namespace ZuqgNetworkClient

namespace ZuqgNetworkClient {
namespace {

constexpr std::int16_t kPosition = 0;

struct RoomWorld {
  std::shared_ptr<Zuq::Comm::FakeClock> timerClock = std::make_shared<Zuq::Comm::FakeClock>();
  std::shared_ptr<Zuq::Comm::TimerService> timers =
      std::make_shared<Zuq::Comm::TimerService>(timerClock);
  VenueServer& server;
  ClientWorld w;

  explicit RoomWorld(VenueServer& s) : server(s), w(s, NetworkClientOptions{.timers = timers}) {}

  bool SignIn() {
    const auto login = w.client.LoginAsFuture2();
    return w.StepUntil([&] { return login->IsComplete(); }) &&
           Zuqg::Protocol::ResponseExtensions::IsSuccess(login->Response().Response);
  }
  // Advances the position timer's clock and waits for the n-th position packet (from 0).
  bool Tick(std::size_t nth) {
    timerClock->Advance(std::chrono::milliseconds(200));
    timers->Sync();
    return server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, nth).has_value();
  }
};

ServerOptions RoomOptions() {
  ServerOptions options = Options();
  options.areas = {{1, 100, false}, {7, 100, false}};
  return options;
}

Zuqg::Protocol::Multi::PlayerPosition PositionOf(const Zuq::DevServer::Record& record) {
  Zuq::Comm::IO::ByteStringReader reader(
      Zuq::Comm::IO::ByteString(std::vector<std::uint8_t>(record.body.begin(), record.body.end())));
  return Zuqg::Protocol::Multi::PlayerPosition::Read(reader);
}

TEST(NetworkClientRoomTest, EntersTheRoomAndSendsItsPositionAtOnceThenEveryPeriod) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  bool activatedOnMain = false;
  r.w.client.GetNetworkPlayer().OnUpdate = [&](NetworkPlayer& player) {
    activatedOnMain = player.IsActive() && std::this_thread::get_id() == r.w.mainThread;
  };
  r.w.client.GetNetworkPlayer().Position({1, 2, 3});
  r.w.client.PositionOffset({100, 0, 0});
  const auto room = r.w.client.EnterRoomAsFuture2(7);
  ASSERT_TRUE(r.w.StepUntil([&] { return room->IsComplete(); }));
  ASSERT_TRUE(room->Response().Response);
  EXPECT_EQ(room->Response().Response->ResultStatus(), 0);
  EXPECT_EQ(room->Response().AreaId, 7);
  EXPECT_TRUE(activatedOnMain);
  EXPECT_EQ(r.w.client.GetNetworkPlayer().UserId(), 42);

  // The first packet goes out with the hello's answer: zero position, counter 0.
  const auto first = server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body.size(), 30u);
  EXPECT_EQ(PositionOf(*first).Position, (Zuqg::Protocol::Multi::Float3{0, 0, 0}));
  EXPECT_EQ(PositionOf(*first).Timestamp, 0);

  // Then one per 200 ms of the timer's clock, nothing in between.
  r.timerClock->Advance(std::chrono::milliseconds(199));
  r.timers->Sync();
  ASSERT_TRUE(r.Tick(1));
  EXPECT_EQ(server.recorder().Count(Role::Realtime, EventKind::Request, kPosition), 2u);
  // Running frames end the zero-position lock; later packets carry position plus offset.
  for (int i = 0; i < 3; ++i) server.TickNow();
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (r.w.client.IsZeroPositionForced() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(r.w.client.IsZeroPositionForced());
  bool moved = false;
  for (std::size_t n = 2; n < 12 && !moved; ++n) {
    ASSERT_TRUE(r.Tick(n));
    const auto packet = server.recorder().Requests(Role::Realtime, kPosition).at(n);
    moved = PositionOf(packet).Position == Zuqg::Protocol::Multi::Float3{101, 2, 3};
    EXPECT_EQ(PositionOf(packet).Timestamp, static_cast<std::int16_t>(n));
  }
  EXPECT_TRUE(moved);
}

// Two seconds of the timer's clock in small steps give one packet per period, from the period set
// before the room was entered.
TEST(NetworkClientRoomTest, PositionTimerSendsOnePacketPerPeriodOverTwoSeconds) {
  struct Case {
    std::int32_t interval;
    std::size_t inTwoSeconds;
  };
  for (const Case c : {Case{200, 10}, Case{500, 4}}) {
    SCOPED_TRACE(c.interval);
    VenueServer server(RoomOptions());
    RoomWorld r(server);
    ASSERT_TRUE(r.SignIn());
    r.w.client.updateIntervalInMilliseconds = c.interval;
    const auto room = r.w.client.EnterRoomAsFuture2(7);
    ASSERT_TRUE(r.w.StepUntil([&] { return room->IsComplete(); }));
    ASSERT_TRUE(Zuqg::Protocol::ResponseExtensions::IsSuccess(room->Response().Response));
    ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 0));
    for (int ms = 0; ms < 2000; ms += 20) {
      r.timerClock->Advance(std::chrono::milliseconds(20));
      r.timers->Sync();
    }
    // One period more sends a marker, told apart by its direction. The packets of one
    // connection arrive in order, so the marker's place counts what the two seconds sent.
    r.w.client.GetNetworkPlayer().Direction(77);
    r.timerClock->Advance(std::chrono::milliseconds(c.interval));
    r.timers->Sync();
    const std::size_t marker = c.inTwoSeconds + 1;  // after the hello's packet
    ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, marker));
    const auto packets = server.recorder().Requests(Role::Realtime, kPosition);
    EXPECT_EQ(PositionOf(packets.at(marker)).Direction, 77);
    EXPECT_EQ(PositionOf(packets.at(marker - 1)).Direction, 0);
  }
}

TEST(NetworkClientRoomTest, ViewsFollowTheFramesAndGoWithTheConnection) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  const auto room = r.w.client.EnterRoomAsFuture2(7);
  ASSERT_TRUE(r.w.StepUntil([&] { return room->IsComplete(); }));
  ASSERT_TRUE(Zuqg::Protocol::ResponseExtensions::IsSuccess(room->Response().Response));

  std::vector<std::string> journal;
  r.w.client.OnNetworkViewCreated.Subscribe([&](NetworkView& view) {
    journal.push_back("created " + std::to_string(view.UserId()));
    view.Attach(&r.w.world.CreateObject("Character"));
    view.OnUpdate = [&](NetworkView& v) {
      journal.push_back("updated " + std::to_string(v.UserId()));
    };
    view.OnDeactivated = [&](NetworkView& v) {
      journal.push_back("deactivated " + std::to_string(v.UserId()));
    };
  });
  int lost = 0;
  r.w.client.OnRtDisconnected.Subscribe([&] { ++lost; });
  using Zuq::DevServer::RtFrame;
  using Zuq::DevServer::RtUser;
  server.ScriptRtFrames(42,
                        {RtFrame{.users = std::vector<RtUser>{{.uid = 11}, {.uid = 12, .x = 2}}},
                         RtFrame{.users = std::vector<RtUser>{{.uid = 12, .x = 3}, {.uid = 13}}}});
  server.TickNow();
  ASSERT_TRUE(r.w.StepUntil([&] { return r.w.client.GetNetworkView(12) != nullptr; }));
  server.TickNow();
  ASSERT_TRUE(r.w.StepUntil([&] { return r.w.client.GetNetworkView(13) != nullptr; }));
  EXPECT_EQ(r.w.client.GetNetworkView(11), nullptr);
  EXPECT_EQ(r.w.client.OthersUserIdList(), (std::vector<std::int64_t>{12, 13}));
  EXPECT_NEAR(r.w.client.GetNetworkView(12)->GetUserPosition().Position.X, 3, 0.01);
  EXPECT_EQ(journal, (std::vector<std::string>{"created 11", "created 12", "updated 12",
                                               "created 13", "deactivated 11", "deactivated 11"}));

  ASSERT_TRUE(server.CloseClient(Role::Realtime, 42));
  ASSERT_TRUE(r.w.StepUntil([&] { return lost > 0; }));
  r.w.world.StepFrames(3);
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(r.w.client.OthersUserIdList().empty());
  EXPECT_FALSE(r.w.client.GetNetworkPlayer().IsActive());
}

TEST(NetworkClientRoomTest, ZeroPositionLockCountsRunningFramesAndResetsOnOthers) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  const auto room = r.w.client.EnterRoomAsFuture2(7);
  ASSERT_TRUE(r.w.StepUntil([&] { return room->IsComplete(); }));
  const auto& rt = *r.w.client.RtPacketProcessor();
  EXPECT_TRUE(rt.IsZeroPositionForced());
  // PrivateSpace counts like Running (2 -> 1), GetSet sets the counter to 0, the next Running
  // frame ends the lock.
  server.ScriptRtStates(42, {5, 2, 3});
  struct Step {
    std::int16_t state;
    bool forced;
  };
  for (const Step step : {Step{5, true}, Step{2, true}, Step{3, false}}) {
    server.TickNow();
    ASSERT_TRUE(WaitUntil([&] { return rt.ServerState() == step.state; })) << step.state;
    ASSERT_TRUE(WaitUntil([&] { return rt.IsZeroPositionForced() == step.forced; })) << step.state;
  }
}

TEST(NetworkClientRoomTest, FrameEndingAfterTheOwnPositionChangesNoView) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  const auto room = r.w.client.EnterRoomAsFuture2(7);
  ASSERT_TRUE(r.w.StepUntil([&] { return room->IsComplete(); }));
  std::vector<std::string> journal;
  r.w.client.OnNetworkViewCreated.Subscribe([&](NetworkView& view) {
    journal.push_back("created");
    view.OnUpdate = [&](NetworkView&) { journal.push_back("updated"); };
    view.OnDeactivated = [&](NetworkView&) { journal.push_back("deactivated"); };
  });
  using Zuq::DevServer::RtCut;
  using Zuq::DevServer::RtFrame;
  using Zuq::DevServer::RtUser;
  server.ScriptRtFrames(42, {RtFrame{.users = std::vector<RtUser>{{.uid = 11}}},
                             RtFrame{.cut = RtCut::AfterOwnPosition},
                             RtFrame{.users = std::vector<RtUser>{{.uid = 11}}},
                             RtFrame{.users = std::vector<RtUser>{}}});
  server.TickNow();
  ASSERT_TRUE(r.w.StepUntil([&] { return journal.size() >= 1; }));
  server.TickNow();  // cut short: no update at all, not an empty one
  for (std::size_t expected : {2u, 3u}) {
    server.TickNow();
    ASSERT_TRUE(r.w.StepUntil([&] { return journal.size() >= expected; }));
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"created", "updated", "deactivated"}));
  EXPECT_TRUE(r.w.client.OthersUserIdList().empty());
}

TEST(NetworkClientRoomTest, RefusedLobbyFailsWithAreaZero) {
  VenueServer server(RoomOptions());
  server.Script(Role::Api, 0x0003, Reply{.status = 401});
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  const auto room = r.w.client.EnterRoomAsFuture2(7);
  ASSERT_TRUE(r.w.StepUntil([&] { return room->IsComplete(); }));
  ASSERT_TRUE(room->Response().Response);
  EXPECT_EQ(room->Response().Response->ResultStatus(), 401);
  EXPECT_EQ(room->Response().AreaId, 0);
}

}  // namespace
}  // namespace ZuqgNetworkClient

// Leaving, matching, the own player and views as attachments, the update interval, the spare
// login session and destruction.
namespace ZuqgNetworkClient {
namespace {

constexpr std::int16_t kEnterLobby = 0x0003;
constexpr std::int16_t kCheckAlive = 0x0090;
constexpr std::int16_t kRequestMatching = static_cast<std::int16_t>(0xA100);
constexpr std::int16_t kLeaveBattle = static_cast<std::int16_t>(0xB002);
using Zuqg::Protocol::ResponseExtensions;

bool EnterRoom(RoomWorld& r, std::int32_t area) {
  const auto room = r.w.client.EnterRoomAsFuture2(area);
  return r.w.StepUntil([&] { return room->IsComplete(); }) &&
         ResponseExtensions::IsSuccess(room->Response().Response);
}

// Signs in, enters the area and waits for the position packet that goes out with the hello.
bool InRoom(RoomWorld& r, std::int32_t area) {
  return r.SignIn() && EnterRoom(r, area) &&
         r.server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 0).has_value();
}

// The index of the first record of `kind` on `role` from `from` on, or none.
std::optional<std::size_t> IndexOf(const std::vector<Zuq::DevServer::Record>& records, Role role,
                                   EventKind kind, std::optional<std::int16_t> command = {}) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    if (record.role == role && record.kind == kind && (!command || record.command == *command)) {
      return i;
    }
  }
  return std::nullopt;
}

TEST(NetworkClientLeaveTest, LeaveRoomAnswersTheServerAndClosesTheRoomAtOnce) {
  struct Case {
    const char* name;
    Reply reply;
    bool expected;
  };
  for (const Case& c : {Case{"held answer", Reply{.fault = Fault::Hold}, true},
                        Case{"refused", Reply{.status = 2001}, false},
                        Case{"connection lost", Reply{.fault = Fault::Close}, false}}) {
    SCOPED_TRACE(c.name);
    VenueServer server(RoomOptions());
    server.Script(Role::Api, kLeaveBattle, c.reply);
    RoomWorld r(server);
    ASSERT_TRUE(r.SignIn());
    ASSERT_TRUE(EnterRoom(r, 7));
    int lost = 0;
    r.w.client.OnRtDisconnected.Subscribe([&] { ++lost; });

    const auto left = r.w.client.LeaveRoomAsFuture();
    // The real-time connection goes without waiting for the API server's answer.
    ASSERT_TRUE(server.recorder().WaitForEvent(Role::Realtime, EventKind::Closed, kWait));
    ASSERT_TRUE(r.w.StepUntil([&] { return lost > 0; }));
    EXPECT_FALSE(r.w.client.GetNetworkPlayer().IsActive());
    if (c.reply.fault == Fault::Hold) {
      EXPECT_FALSE(left->IsComplete());
      // Only a request the server has read can be held, and so released.
      ASSERT_TRUE(server.recorder().WaitForRequest(Role::Api, kLeaveBattle, kWait));
      server.ReleaseHeld();
    }
    ASSERT_TRUE(r.w.StepUntil([&] { return left->IsComplete(); }));
    EXPECT_EQ(left->Response(), c.expected);
    r.w.world.StepFrames(3);
    EXPECT_EQ(lost, 1);
  }
}

// A routine resumed by the shutdown must never meet one of that shutdown's drops afterwards:
// both drop events run on the main thread before the future completes there.
TEST(NetworkClientLeaveTest, ShutdownCompletesOnTheMainThreadAfterBothDropEvents) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  ASSERT_TRUE(EnterRoom(r, 7));
  std::shared_ptr<util::FutureWithoutResponse> shutdown;
  std::vector<std::string> seen;
  const auto note = [&](const char* what) {
    seen.push_back(std::string(what) + (shutdown->IsComplete() ? " after" : " before"));
  };
  r.w.client.OnNrtDisconnected.Subscribe([&] { note("nrt"); });
  r.w.client.OnRtDisconnected.Subscribe([&] { note("rt"); });

  shutdown = r.w.client.ShutdownAsFuture();
  // However long the dispatcher threads take, the completion waits for a frame step.
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Realtime, EventKind::Closed, kWait));
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Api, EventKind::Closed, kWait));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(shutdown->IsComplete());
  ASSERT_TRUE(r.w.StepUntil([&] { return shutdown->IsComplete(); }));
  r.w.world.StepFrames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"nrt before", "rt before"}));
}

TEST(NetworkClientLeaveTest, TheNextRoomCanBeEnteredAsSoonAsTheLeaveCompletes) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  int lost = 0;
  r.w.client.OnRtDisconnected.Subscribe([&] { ++lost; });
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(EnterRoom(r, 7)) << round;
    int lostWhenLeft = -1;
    bool left = false;
    r.w.client.LeaveRoom([&](bool ok) {
      left = ok;
      lostWhenLeft = lost;
    });
    ASSERT_TRUE(r.w.StepUntil([&] { return lostWhenLeft >= 0; }));
    EXPECT_TRUE(left);
    EXPECT_EQ(lostWhenLeft, round);  // the room was gone before the callback
  }
}

// Holds the end of a session's connection on its dispatcher, after the handlers subscribed before
// it and before the session's disconnection completes, until released (at the latest when the hold
// goes).
class EndHold {
 public:
  explicit EndHold(util::Event<>& ended)
      : ended_(ended), token_(ended.Subscribe([state = state_] { state->Hold(); })) {}
  ~EndHold() {
    Release();
    ended_.Unsubscribe(token_);
  }
  EndHold(const EndHold&) = delete;
  EndHold& operator=(const EndHold&) = delete;

  bool WaitUntilHeld() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, kWait, [&] { return state_->held; });
  }
  void Release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    void Hold() {
      std::unique_lock lock(mutex);
      held = true;
      changed.notify_all();
      changed.wait_for(lock, kWait, [&] { return released; });
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  util::Event<>& ended_;
  util::Event<>::Token token_;
};

// The real-time connection's end is held back until well after the API server's answer has
// reached the main thread: the callback waits for that end, then runs on the main thread.
TEST(NetworkClientLeaveTest, TheCallbackWaitsForTheRealTimeConnectionToEndAfterTheAnswer) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  ASSERT_TRUE(EnterRoom(r, 7));
  int lost = 0;
  r.w.client.OnRtDisconnected.Subscribe([&] { ++lost; });
  EndHold hold(r.w.client.RtPacketProcessor()->OnDisconnected);

  std::optional<bool> left;
  std::thread::id leftOn;
  r.w.client.LeaveRoom([&](bool ok) {
    left = ok;
    leftOn = std::this_thread::get_id();
  });
  // A request sent after the leave is answered after it, so once its answer has run on the main
  // thread, the leave's answer has too.
  const auto areas = r.w.client.GetAreaListAsFuture();
  ASSERT_TRUE(r.w.StepUntil([&] { return areas->IsComplete(); }));
  ASSERT_TRUE(hold.WaitUntilHeld());
  r.w.world.StepFrames(3);
  EXPECT_FALSE(left.has_value()) << "the callback ran before the real-time connection was down";

  hold.Release();
  ASSERT_TRUE(r.w.StepUntil([&] { return left.has_value(); }));
  EXPECT_TRUE(*left);
  EXPECT_EQ(leftOn, r.w.mainThread);
  EXPECT_EQ(lost, 1);
}

TEST(NetworkClientLeaveTest, LeaveRoomWithoutTheApiServerAnswersFalse) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  int lost = 0;
  r.w.client.OnRtDisconnected.Subscribe([&] { ++lost; });
  const auto left = r.w.client.LeaveRoomAsFuture();
  ASSERT_TRUE(r.w.StepUntil([&] { return left->IsComplete(); }));
  EXPECT_FALSE(left->Response());
  EXPECT_EQ(lost, 0);  // there was no room to lose
}

TEST(NetworkClientMatchTest, MatchingEntersTheAnsweredAreaOrFails) {
  {
    VenueServer server(RoomOptions());  // matches into its default area, 1
    RoomWorld r(server);
    ASSERT_TRUE(r.SignIn());
    const auto matched = r.w.client.MakeMatchAsFuture(3);
    ASSERT_TRUE(r.w.StepUntil([&] { return matched->IsComplete(); }));
    EXPECT_TRUE(matched->Response());
    const auto match = server.recorder().Requests(Role::Api, kRequestMatching);
    ASSERT_EQ(match.size(), 1u);
    EXPECT_EQ(match[0].body, (Zuq::DevServer::Bytes{3}));
    const auto lobby = server.recorder().Requests(Role::Api, kEnterLobby);
    ASSERT_EQ(lobby.size(), 1u);
    EXPECT_EQ(lobby[0].body, (Zuq::DevServer::Bytes{1, 0, 0, 0}));
    EXPECT_TRUE(r.w.client.GetNetworkPlayer().IsActive());
  }
  for (const Reply& reply : {Reply{.status = 3}, Reply{.fault = Fault::Close}}) {
    VenueServer server(RoomOptions());
    server.Script(Role::Api, kRequestMatching, reply);
    RoomWorld r(server);
    ASSERT_TRUE(r.SignIn());
    const auto matched = r.w.client.MakeMatchAsFuture(3);
    ASSERT_TRUE(r.w.StepUntil([&] { return matched->IsComplete(); }));
    EXPECT_FALSE(matched->Response());
    EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Request, kEnterLobby), 0u);
  }
}

TEST(NetworkClientAttachmentTest, OwnIdFindsThePlayerOthersTheirViewsEvenAfterTheLoss) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  ASSERT_TRUE(EnterRoom(r, 7));
  using Zuq::DevServer::RtFrame;
  using Zuq::DevServer::RtUser;
  server.ScriptRtFrames(42, {RtFrame{.users = std::vector<RtUser>{{.uid = 11}, {.uid = 12}}}});
  server.TickNow();
  ASSERT_TRUE(r.w.StepUntil([&] { return r.w.client.GetNetworkView(12) != nullptr; }));

  NetworkClient& client = r.w.client;
  EXPECT_EQ(client.GetNetworkAttachment(42), &client.GetNetworkPlayer());
  EXPECT_EQ(client.GetNetworkAttachment(11), client.GetNetworkView(11));
  EXPECT_EQ(client.GetNetworkAttachment(99), nullptr);
  EXPECT_EQ(client.GetNetworkAttachment(42)->GetNetworkClient(), &client);
  EXPECT_EQ(client.GetNetworkAttachment(11)->Client(), &client);
  std::vector<std::int64_t> seen;
  for (const NetworkView& view : client.NetworkViews()) seen.push_back(view.UserId());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{11, 12}));
  EXPECT_EQ(client.GetUserIdList(), seen);

  int lost = 0;
  client.OnRtDisconnected.Subscribe([&] { ++lost; });
  ASSERT_TRUE(server.CloseClient(Role::Realtime, 42));
  ASSERT_TRUE(r.w.StepUntil([&] { return lost > 0; }));
  EXPECT_EQ(client.GetNetworkAttachment(11), nullptr);
  EXPECT_EQ(client.GetNetworkAttachment(42), &client.GetNetworkPlayer());
  EXPECT_TRUE(client.NetworkViews().empty());
}

TEST(NetworkClientAttachmentTest, ReplacingTheActivePlayerHandsTheRoomToTheNewOne) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  std::vector<std::string> journal;
  const auto old = std::make_shared<NetworkPlayer>();
  r.w.client.SetNetworkPlayer(old);  // not in a room: nothing to hand over
  EXPECT_FALSE(old->IsActive());
  ASSERT_TRUE(r.SignIn());
  ASSERT_TRUE(EnterRoom(r, 7));
  ASSERT_TRUE(old->IsActive());
  old->OnUpdate = [&](NetworkPlayer& p) {
    journal.push_back(std::string("old ") + (p.IsActive() ? "active" : "inactive"));
  };
  auto replacement = std::make_shared<NetworkPlayer>();
  replacement->OnUpdate = [&](NetworkPlayer& p) {
    journal.push_back(std::string("new ") + (p.IsActive() ? "active" : "inactive"));
  };
  replacement->UserState(7);
  r.w.client.SetNetworkPlayer(replacement);
  EXPECT_EQ(journal, (std::vector<std::string>{"old inactive", "new active"}));
  EXPECT_EQ(old->Client(), nullptr);
  EXPECT_EQ(replacement->Client(), &r.w.client);
  EXPECT_EQ(replacement->UserId(), 42);
  EXPECT_EQ(&r.w.client.GetNetworkPlayer(), replacement.get());
  EXPECT_THROW(r.w.client.SetNetworkPlayer(nullptr), std::invalid_argument);

  // The position timer reads the new player from its next tick on.
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 0));
  ASSERT_TRUE(r.Tick(1));
  EXPECT_EQ(PositionOf(server.recorder().Requests(Role::Realtime, kPosition).at(1)).UserState, 7);
}

// After the real-time hello the first and the second Running frame keep the zero position; the
// third ends the lock, and the next packet carries the local position plus the offset. Each frame
// lists a user of its own, whose view shows that the frame has been read.
TEST(NetworkClientRoomTest, ZeroPositionHoldsForTwoRunningFramesAndEndsAtTheThird) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  r.w.client.GetNetworkPlayer().Position({1, 2, 3});
  r.w.client.PositionOffset({100, 0, 0});
  ASSERT_TRUE(InRoom(r, 7));
  using Zuq::DevServer::RtFrame;
  using Zuq::DevServer::RtUser;
  constexpr std::uint8_t kRunning = 3;
  std::vector<RtFrame> frames;
  for (std::int64_t uid : {101, 102, 103}) {
    frames.push_back(RtFrame{.state = kRunning, .users = std::vector<RtUser>{{.uid = uid}}});
  }
  server.ScriptRtFrames(42, frames);
  using Float3 = Zuqg::Protocol::Multi::Float3;
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    server.TickNow();
    ASSERT_TRUE(r.w.StepUntil([&] { return r.w.client.GetNetworkView(100 + frame) != nullptr; }));
    ASSERT_TRUE(r.Tick(static_cast<std::size_t>(frame)));
    const auto sent = PositionOf(server.recorder().Requests(Role::Realtime, kPosition).at(frame));
    EXPECT_EQ(sent.Position, (frame < 3 ? Float3{0, 0, 0} : Float3{101, 2, 3}));
  }
}

// The client's events take any number of subscribers, raised in subscription order on the main
// thread; one removed before is not called.
TEST(NetworkClientRoomTest, EverySubscriberOfTheRealTimeEventsIsCalledOnceInOrder) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  ASSERT_TRUE(EnterRoom(r, 7));
  std::vector<std::string> calls;
  const auto note = [&](const std::string& call) {
    calls.push_back(call + (std::this_thread::get_id() == r.w.mainThread ? "" : " off main"));
  };
  auto& created = r.w.client.OnNetworkViewCreated;
  created.Subscribe([&](NetworkView& view) { note("view " + std::to_string(view.UserId())); });
  created.Subscribe([&](NetworkView&) { note("view again"); });
  auto& lost = r.w.client.OnRtDisconnected;
  lost.Subscribe([&] { note("first"); });
  const auto removed = lost.Subscribe([&] { note("removed"); });
  lost.Subscribe([&] { note("second"); });
  EXPECT_TRUE(lost.Unsubscribe(removed));

  server.ScriptRtFrames(
      42, {Zuq::DevServer::RtFrame{.users = std::vector<Zuq::DevServer::RtUser>{{.uid = 11}}}});
  server.TickNow();
  ASSERT_TRUE(r.w.StepUntil([&] { return calls.size() == 2; }));
  ASSERT_TRUE(server.CloseClient(Role::Realtime, 42));
  ASSERT_TRUE(r.w.StepUntil([&] { return calls.size() == 4; }));
  r.w.world.StepFrames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"view 11", "view again", "first", "second"}));
}

// The members scene code may use to drive the real-time session by hand: SetMyPosition builds
// without sending, the bare Tick sends the last built position whatever the active flag says,
// and the ticking form sends nothing while the flag is off.
TEST(NetworkClientRoomTest, SetMyPositionBuildsAndTheBareTickSendsIt) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(InRoom(r, 7));
  using Float3 = Zuqg::Protocol::Multi::Float3;
  using Rt = InternalApi::RtPacketProcessor;
  EXPECT_EQ(Rt::ZeroPosition, (Float3{0, 0, 0}));
  Rt& rt = *r.w.client.RtPacketProcessor();
  rt.IsZeroPositionForced(false);
  r.w.client.PositionOffset({100, 0, 0});
  const std::vector<std::uint8_t> ex(10, 0x5A);
  EXPECT_EQ(rt.SetMyPosition({1, 2, 3}, 90, 4, ex), 1);  // the hello's packet had counter 0
  rt.Tick();
  EXPECT_EQ(rt.SetMyPosition({5, 6, 7}, 91, 4, ex), 2);
  rt.IsRtActive(false);
  EXPECT_FALSE(rt.IsRtActive());
  EXPECT_EQ(rt.Tick({9, 9, 9}, 0, 0, ex), 3);  // inactive: nothing built or sent
  rt.Tick();
  // Packets of one connection arrive in order: had SetMyPosition or the inactive tick sent, a
  // packet of theirs would stand in one of these places.
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 2));
  const auto packets = server.recorder().Requests(Role::Realtime, kPosition);
  const auto first = PositionOf(packets.at(1));
  const auto second = PositionOf(packets.at(2));
  EXPECT_EQ(first.Position, (Float3{101, 2, 3}));
  EXPECT_EQ(first.Direction, 90);
  EXPECT_EQ(first.Timestamp, 1);
  EXPECT_EQ(first.ExParam, ex);
  EXPECT_EQ(second.Position, (Float3{105, 6, 7}));
  EXPECT_EQ(second.Timestamp, 2);
}

// The common part's Shutdown closes the real-time session alone; its callback runs where that
// completes.
TEST(NetworkClientRoomTest, TheCommonShutdownClosesOnlyTheRealTimeSession) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(r.SignIn());
  ASSERT_TRUE(EnterRoom(r, 7));
  Slot<std::thread::id> doneOn;
  NetworkClientCommon& common = r.w.client;
  common.NetworkClientCommon::Shutdown([&] { doneOn.Set(std::this_thread::get_id()); });
  const auto on = doneOn.Wait();
  ASSERT_TRUE(on);
  EXPECT_NE(*on, r.w.mainThread);
  EXPECT_EQ(r.w.client.RtPacketProcessor()->SessionState(), Session::State::Idle);
  EXPECT_EQ(r.w.client.API()->SessionState(), Session::State::Connected);
}

TEST(NetworkClientIntervalTest, UpdateIntervalStoresWholeMillisecondsAndRejectsNonsense) {
  VenueServer server(Options());
  ClientWorld w(server);
  EXPECT_EQ(w.client.UpdateInterval(), Zuq::Engine::TimeSpan::FromMilliseconds(200));
  w.client.UpdateInterval(Zuq::Engine::TimeSpan::FromSeconds(1.5));
  EXPECT_EQ(w.client.updateIntervalInMilliseconds, 1500);
  w.client.UpdateInterval(Zuq::Engine::TimeSpan::FromTicks(12'345'678));  // 1234.5678 ms
  EXPECT_EQ(w.client.updateIntervalInMilliseconds, 1234);
  for (const auto bad : {Zuq::Engine::TimeSpan::FromTicks(9'999), Zuq::Engine::TimeSpan{},
                         Zuq::Engine::TimeSpan::FromMilliseconds(-200),
                         Zuq::Engine::TimeSpan::FromMilliseconds(std::int64_t{1} << 31)}) {
    EXPECT_THROW(w.client.UpdateInterval(bad), std::invalid_argument) << bad.ticks;
  }
  EXPECT_EQ(w.client.updateIntervalInMilliseconds, 1234);
}

TEST(NetworkClientIntervalTest, AChangedIntervalAppliesFromTheNextRoom) {
  VenueServer server(RoomOptions());
  RoomWorld r(server);
  ASSERT_TRUE(InRoom(r, 7));
  r.w.client.UpdateInterval(Zuq::Engine::TimeSpan::FromSeconds(1.5));
  ASSERT_TRUE(r.Tick(1));  // this room keeps its 200 ms

  // The leave's answer can come before the real-time connection is down, and a connect while it
  // is going down fails: the next room starts once the loss has been raised.
  bool lost = false;
  r.w.client.OnRtDisconnected.Subscribe([&] { lost = true; });
  const auto left = r.w.client.LeaveRoomAsFuture();
  ASSERT_TRUE(r.w.StepUntil([&] { return left->IsComplete() && lost; }));
  ASSERT_TRUE(EnterRoom(r, 7));
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 2));
  r.timerClock->Advance(std::chrono::milliseconds(1499));
  r.timers->Sync();
  r.timerClock->Advance(std::chrono::milliseconds(1));
  r.timers->Sync();
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Realtime, kPosition, kWait, 3));
  // One tick in those 1500 ms: none fell due at 200 ms.
  EXPECT_EQ(server.recorder().Count(Role::Realtime, EventKind::Request, kPosition), 4u);
}

TEST(NetworkClientSpareLoginTest, SpareSessionLogsInWithItsCallbacksOnTheMainThread) {
  VenueServer server(Options());
  ClientWorld w(server);
  std::optional<bool> connected;
  std::thread::id connectedOn;
  w.client.ConnectToLogin([&](bool ok) {
    connected = ok;
    connectedOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(w.StepUntil([&] { return connected.has_value(); }));
  EXPECT_TRUE(*connected);
  EXPECT_EQ(connectedOn, w.mainThread);

  namespace L = Zuqg::Protocol::Login;
  struct Case {
    std::vector<std::uint8_t> key;
    bool succeeds;
  };
  auto wrongKey = ToVector(kAccount.key);
  wrongKey[0] ^= 0xFF;
  for (const Case& c : {Case{ToVector(kAccount.key), true}, Case{wrongKey, false}}) {
    const auto login = w.client.LoginWithServerTimeAsFuture(
        ToVector(kAccount.guid), c.key, std::int16_t{1}, L::String2(std::string("JP")),
        L::String2(std::string("ja")));
    EXPECT_FALSE(login->IsComplete());  // nothing is delivered outside a frame
    ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
    EXPECT_EQ(util::FutureExtensions::IsSuccess(login), c.succeeds);
    if (c.succeeds) {
      ASSERT_TRUE(login->SuccessResponse());
      EXPECT_EQ(login->SuccessResponse()->Uid, 42);
    } else {
      ASSERT_TRUE(login->ErrorResponse());
      EXPECT_NE(login->ErrorResponse()->ResultStatus(), 0);
    }
  }
  const auto login = server.recorder().Requests(Role::Login, kLoginWithServerTime);
  ASSERT_EQ(login.size(), 2u);
  EXPECT_EQ(login[0].body.size(), 40u);  // guid, key, version 1, "JP", "ja"

  // The callback form, with the sign-in's Login still beside it.
  std::optional<std::int64_t> uid;
  w.client.Login(
      ToVector(kAccount.guid), ToVector(kAccount.key), std::int16_t{1},
      L::String2(std::string("JP")), L::String2(std::string("ja")),
      [&](std::shared_ptr<const L::LoginResponse> response) {
        uid = response ? response->Uid : -1;
      },
      [&](std::shared_ptr<const L::LoginErrorResponse>) { uid = -2; });
  ASSERT_TRUE(w.StepUntil([&] { return uid.has_value(); }));
  EXPECT_EQ(*uid, 42);
  const auto api = w.client.EnterApiAsFuture();
  ASSERT_TRUE(w.StepUntil([&] { return api->IsComplete(); }));
  EXPECT_TRUE(util::FutureExtensions::IsSuccess(api));
}

TEST(NetworkClientDestroyTest, DestroyingLeavesTheRoomAndClosesTheApiSessionAfterTheAnswer) {
  VenueServer server(RoomOptions());
  server.Script(Role::Api, kLeaveBattle, Reply{.fault = Fault::Hold});
  auto r = std::make_unique<RoomWorld>(server);
  ASSERT_TRUE(r->SignIn());
  ASSERT_TRUE(EnterRoom(*r, 7));
  const std::weak_ptr<InternalApi::API> api = r->w.client.API();
  r->w.world.DestroyImmediate(r->w.client);

  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Api, kLeaveBattle, kWait));
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Realtime, EventKind::Closed, kWait));
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Closed), 0u);
  r.reset();  // the world and the component go; the API session waits for its answer
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Closed), 0u);
  server.ReleaseHeld();
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Api, EventKind::Closed, kWait));
  const auto records = server.recorder().All();
  EXPECT_LT(IndexOf(records, Role::Api, EventKind::Request, kLeaveBattle),
            IndexOf(records, Role::Api, EventKind::Closed));
  // Nothing holds the session any more: its threads have ended.
  EXPECT_TRUE(WaitUntil([&] { return api.expired(); }));
}

TEST(NetworkClientDestroyTest, ASilentServerStillGetsTheApiSessionClosedAfterTheTimeOut) {
  VenueServer server(Options());
  server.Script(Role::Api, kLeaveBattle, Reply{.fault = Fault::NoAnswer});
  const auto clock = std::make_shared<Zuq::Comm::FakeClock>();
  std::weak_ptr<InternalApi::API> api;
  {
    ClientWorld w(server, NetworkClientOptions{.sessionClock = clock, .timers = nullptr});
    const auto login = w.client.LoginAsFuture2();
    ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
    api = w.client.API();
    w.world.DestroyImmediate(w.client);
  }
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Api, kLeaveBattle, kWait));
  // Still polled after the component went: the silence brings a keep-alive, not a close.
  clock->Advance(std::chrono::seconds(19));
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Api, kCheckAlive, kWait));
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Closed), 0u);
  clock->Advance(std::chrono::seconds(2));
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Api, EventKind::Closed, kWait));
  EXPECT_TRUE(WaitUntil([&] { return api.expired(); }));
}

TEST(NetworkClientDestroyTest, ALoginFinishingAfterTheDestructionOpensNoApiConnection) {
  VenueServer server(Options());
  server.Script(Role::Login, kLoginWithServerTime, Reply{.fault = Fault::Hold});
  std::weak_ptr<InternalApi::API> api;
  {
    ClientWorld w(server);
    bool called = false;
    w.client.Login(std::function<void(bool)>([&](bool) { called = true; }));
    ASSERT_TRUE(server.recorder().WaitForRequest(Role::Login, kLoginWithServerTime, kWait));
    api = w.client.API();
    w.world.DestroyImmediate(w.client);
    server.ReleaseHeld();  // the login goes on without the component
    ASSERT_TRUE(server.recorder().WaitForEvent(Role::Login, EventKind::Closed, kWait));
    w.world.StepFrames(3);
    EXPECT_FALSE(called);
  }
  EXPECT_TRUE(WaitUntil([&] { return api.expired(); }));
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Connected), 0u);
}

TEST(NetworkClientDestroyTest, DestroyingANeverSignedInClientSendsNothing) {
  VenueServer server(Options());
  {
    ClientWorld w(server);
    w.world.DestroyImmediate(w.client);
  }
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Connected), 0u);
}

}  // namespace
}  // namespace ZuqgNetworkClient
