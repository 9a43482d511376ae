// Two clients in one area, each on its own world, against the development server's real tick and
// their own real position timers: each sees the other appear and follow its moves.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "client/network_client.h"
#include "client/test_support.h"
#include "devserver/server.h"
#include "protocol/responses.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;
using Float3 = Zuqg::Protocol::Multi::Float3;
using Zuq::DevServer::MakeTestAccount;
using Zuqg::Protocol::ResponseExtensions;

const Account kAlice = MakeTestAccount(11);
const Account kBob = MakeTestAccount(12);
constexpr std::int32_t kArea = 7;

// One client with what it has seen of the other: the views it was given.
struct Member {
  ClientWorld w;
  std::vector<std::int64_t> created;

  Member(VenueServer& server, const Account& account) : w(server, {}, account) {
    w.client.OnNetworkViewCreated.Subscribe(
        [this](NetworkView& view) { created.push_back(view.UserId()); });
  }

  bool Sees(std::int64_t uid, const Float3& at) const {
    const NetworkView* view = w.client.GetNetworkView(uid);
    if (!view) return false;
    const Float3& p = view->GetUserPosition().Position;
    // The frames carry others as half-precision offsets: a few hundredths at these distances.
    return std::abs(p.X - at.X) < 0.05f && std::abs(p.Y - at.Y) < 0.05f &&
           std::abs(p.Z - at.Z) < 0.05f;
  }
};

// Steps both worlds until the condition holds (bounded, real time).
bool StepBothUntil(Member& a, Member& b, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    a.w.world.Step();
    b.w.world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool SignInAndEnter(Member& m, const Float3& at) {
  const auto login = m.w.client.LoginAsFuture2();
  if (!m.w.StepUntil([&] { return login->IsComplete(); }) ||
      !ResponseExtensions::IsSuccess(login->Response().Response)) {
    return false;
  }
  m.w.client.GetNetworkPlayer().Position(at);
  const auto room = m.w.client.EnterRoomAsFuture2(kArea);
  return m.w.StepUntil([&] { return room->IsComplete(); }) &&
         ResponseExtensions::IsSuccess(room->Response().Response) &&
         room->Response().AreaId == kArea;
}

ServerOptions AreaOptions() {
  ServerOptions options;
  options.record = true;  // the tests read what the server saw
  options.accounts = {kAlice, kBob};
  options.areas = {{kArea, 100, false}};
  return options;  // frames every 200 ms
}

// Alice at (10, 0, 0) and Bob at (20, 0, 0), both in the area, each with a view of the other.
class NetworkClientAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SignInAndEnter(alice_, {10, 0, 0}));
    ASSERT_TRUE(SignInAndEnter(bob_, {20, 0, 0}));
    // Once the zero-position lock has run out, each sees the other where he stands.
    ASSERT_TRUE(StepBothUntil(alice_, bob_, [&] {
      return alice_.Sees(kBob.uid, {20, 0, 0}) && bob_.Sees(kAlice.uid, {10, 0, 0});
    }));
  }

  VenueServer server_{AreaOptions()};
  Member alice_{server_, kAlice};
  Member bob_{server_, kBob};
};

TEST_F(NetworkClientAreaTest, EachSeesTheOtherAndFollowsHisMoves) {
  EXPECT_EQ(alice_.created, std::vector<std::int64_t>{kBob.uid});
  EXPECT_EQ(bob_.created, std::vector<std::int64_t>{kAlice.uid});
  EXPECT_EQ(alice_.w.client.OthersUserIdList(), std::vector<std::int64_t>{kBob.uid});

  // Each move in turn reaches the other's view, which is updated, never made anew.
  struct Move {
    Member& mover;
    const Account& who;
    Member& watcher;
    Float3 to;
  };
  for (const Move& move :
       {Move{alice_, kAlice, bob_, {12.5f, 1, -3}}, Move{bob_, kBob, alice_, {18, 0, 4.25f}},
        Move{alice_, kAlice, bob_, {9, 0, 0}}}) {
    move.mover.w.client.GetNetworkPlayer().Position(move.to);
    ASSERT_TRUE(
        StepBothUntil(alice_, bob_, [&] { return move.watcher.Sees(move.who.uid, move.to); }))
        << "user " << move.who.uid << " moving to " << move.to.X << "," << move.to.Y << ","
        << move.to.Z;
  }
  EXPECT_EQ(alice_.created.size(), 1u);
  EXPECT_EQ(bob_.created.size(), 1u);
}

// The server ends Bob's real-time connection: Bob loses the room once, and Alice's next frames
// no longer hold him, so her view of him is deactivated and dropped.
TEST_F(NetworkClientAreaTest, OneWhoseConnectionEndsLeavesTheOthersViews) {
  int bobLost = 0;
  bob_.w.client.OnRtDisconnected.Subscribe([&] { ++bobLost; });
  int deactivated = 0;
  alice_.w.client.GetNetworkView(kBob.uid)->OnDeactivated = [&](NetworkView&) { ++deactivated; };

  ASSERT_TRUE(server_.CloseClient(Zuq::DevServer::Role::Realtime, kBob.uid));
  ASSERT_TRUE(StepBothUntil(alice_, bob_, [&] {
    return bobLost > 0 && alice_.w.client.GetNetworkView(kBob.uid) == nullptr;
  }));
  EXPECT_EQ(deactivated, 1);  // never attached: run once
  EXPECT_TRUE(alice_.w.client.OthersUserIdList().empty());
  EXPECT_TRUE(bob_.w.client.OthersUserIdList().empty());
  EXPECT_FALSE(bob_.w.client.GetNetworkPlayer().IsActive());
  EXPECT_TRUE(alice_.w.client.GetNetworkPlayer().IsActive());
  bob_.w.world.StepFrames(5);
  EXPECT_EQ(bobLost, 1);
}

}  // namespace
}  // namespace ZuqgNetworkClient
