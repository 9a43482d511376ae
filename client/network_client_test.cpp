#include "client/network_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/test_support.h"
#include "devserver/server.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;
using Zuq::DevServer::EventKind;
using Zuq::DevServer::Reply;
using Zuq::DevServer::Role;
using Zuq::DevServer::ServerOptions;
using Zuq::DevServer::VenueServer;
namespace A = Zuqg::Protocol::Api;

constexpr std::int16_t kHello = 0x0001;
constexpr std::int16_t kLoginWithServerTime = 5;
const Zuq::DevServer::Account kAccount = Zuq::DevServer::MakeTestAccount(42);

ServerOptions Options() {
  ServerOptions options;
  options.accounts = {kAccount};
  options.tick = std::chrono::milliseconds(0);
  return options;
}

Zuq::Engine::WorldOptions RealTime() {
  Zuq::Engine::WorldOptions options;
  options.clock = std::make_unique<Zuq::Engine::SystemClock>();
  return options;
}

// A world with one client, signed up for the test server's account.
struct ClientWorld {
  Zuq::Engine::World world{RealTime()};
  NetworkClient& client;
  std::thread::id mainThread = std::this_thread::get_id();

  explicit ClientWorld(VenueServer& server, NetworkClientOptions options = {})
      : client(world.CreateObject("Network").AddComponent<NetworkClient>(std::move(options))) {
    client.ServerAddress = server.host();
    client.ServerPort = server.port(Role::Login);
    client.Guid = ToVector(kAccount.guid);
    client.Key = ToVector(kAccount.key);
    client.RegionId = "JP";
    client.LanguageId = "ja";
  }

  // Runs frames until `done` holds, waiting for the network between them (bounded, real time).
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST(NetworkClientTest, LoginCompletesOnTheMainThreadWithTheClockSet) {
  VenueServer server(Options());
  ClientWorld w(server);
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

  // The clock follows the server's (here the wall clock) from the login on.
  ASSERT_TRUE(w.client.NetworkClock());
  w.world.Step();
  const auto skew =
      w.client.NetworkClock()->Current() -
      std::chrono::time_point_cast<CustomClock::Ticks>(std::chrono::system_clock::now());
  EXPECT_LT(std::chrono::abs(skew), std::chrono::milliseconds(50));
  EXPECT_EQ(server.recorder().Count(Role::Api, EventKind::Request, kHello), 1u);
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
  w.client.OnNrtDisconnected = [&] {
    ++raised;
    raisedOn = std::this_thread::get_id();
  };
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
