#include "client/login_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "client/host_name.h"
#include "client/test_support.h"
#include "comm/timer_service.h"
#include "devserver/server.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;
using Zuq::DevServer::Bind;
using Outcome = LoginSequence::CallbackResponse;

constexpr std::int16_t kEnterApi = 4;
constexpr std::int16_t kLoginWithServerTime = 5;
constexpr std::int64_t kServerTime = 1'767'225'600'123;

const Zuq::DevServer::Account kAccount = Zuq::DevServer::MakeTestAccount(42);

ServerOptions Options(Bind bind = Bind::V4) {
  ServerOptions options = LoopbackOptions({kAccount});
  options.bind = bind;
  options.server_time_ms = kServerTime;
  return options;
}

struct Attempt {
  Slot<Outcome> outcome;
  std::shared_ptr<LoginSequence> sequence;

  Attempt(const std::string& host, std::uint16_t port,
          std::optional<std::string> format = std::nullopt,
          std::shared_ptr<const Session::Clock> clock = Session::Clock::Steady()) {
    sequence = LoginSequence::Create(
        host, port, false, std::move(format), ToVector(kAccount.guid), ToVector(kAccount.key), "JP",
        "ja", [this](const Outcome& o) { outcome.Set(o); }, std::move(clock));
    sequence->Execute();
  }
};

TEST(LoginSequenceTest, SignsInAndLearnsTheApiEndPoint) {
  VenueServer server(Options());
  Attempt attempt(server.host(), server.port(Role::Login));
  const auto outcome = attempt.outcome.Wait();
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->Response);
  EXPECT_EQ(outcome->Response->ResultStatus(), 0);
  ASSERT_TRUE(outcome->Result);
  EXPECT_EQ(outcome->Result->UserId, 42);
  EXPECT_EQ(outcome->Result->ServerTime, kServerTime);
  EXPECT_EQ(outcome->Result->ApiEndpointAddress, "127.0.0.1");
  EXPECT_EQ(outcome->Result->ApiEndpointPort, server.port(Role::Api));
  EXPECT_EQ(outcome->Result->ApiToken.size(), 16u);
  EXPECT_FALSE(outcome->Result->UseIpv6);

  // The server saw the sign-in (API version 1, "JP", "ja"), the end-point request, then the close.
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Login, EventKind::Closed, kWait));
  std::vector<std::int16_t> commands;
  for (const auto& r : server.recorder().All()) {
    if (r.role == Role::Login && r.kind == EventKind::Request) commands.push_back(r.command);
  }
  EXPECT_EQ(commands, (std::vector<std::int16_t>{kLoginWithServerTime, kEnterApi}));
  const auto login = server.recorder().Requests(Role::Login, kLoginWithServerTime).at(0);
  Zuq::DevServer::Reader body(login.body);
  const auto guid = body.Raw(16);
  EXPECT_TRUE(std::equal(guid.begin(), guid.end(), kAccount.guid.begin()));
  body.Raw(16);
  EXPECT_EQ(body.I16(), 1);
  EXPECT_EQ(body.Text(2), "JP");
  EXPECT_EQ(body.Text(2), "ja");
  EXPECT_EQ(attempt.outcome.Sets(), 1);
}

TEST(LoginSequenceTest, RefusedLoginFinishesWithItsErrorAndSendsNoEndPointRequest) {
  VenueServer server(Options());
  server.Script(Role::Login, kLoginWithServerTime, Reply{.status = 503});
  Attempt attempt(server.host(), server.port(Role::Login));
  const auto outcome = attempt.outcome.Wait();
  ASSERT_TRUE(outcome && outcome->Response);
  EXPECT_NE(dynamic_cast<const Zuqg::Protocol::Login::LoginWithServerTimeErrorResponse*>(
                outcome->Response.get()),
            nullptr);
  EXPECT_EQ(outcome->Response->ResultStatus(), 503);
  EXPECT_FALSE(outcome->Result);
  ASSERT_TRUE(server.recorder().WaitForEvent(Role::Login, EventKind::Closed, kWait));
  EXPECT_EQ(server.recorder().Count(Role::Login, EventKind::Request, kEnterApi), 0u);
}

TEST(LoginSequenceTest, NoServerOverIpv4NorIpv6IsAConnectionFailure) {
  std::uint16_t port;
  {
    VenueServer gone(Options());
    port = gone.port(Role::Login);
  }
  Attempt attempt("127.0.0.1", port);
  const auto outcome = attempt.outcome.Wait();
  ASSERT_TRUE(outcome && outcome->Response);
  EXPECT_EQ(outcome->Response->ResultStatus(), 1);
  EXPECT_FALSE(outcome->Result);
}

TEST(LoginSequenceTest, ServerOnIpv6OnlyIsReachedByTheRetry) {
  VenueServer server(Options(Bind::V6));
  // "::1" is no IPv4 address, so the first attempt fails; the retry over IPv6 reaches it.
  ASSERT_EQ(server.host(), "::1");
  Attempt attempt(server.host(), server.port(Role::Login));
  const auto outcome = attempt.outcome.Wait();
  ASSERT_TRUE(outcome && outcome->Response);
  EXPECT_EQ(outcome->Response->ResultStatus(), 0);
  ASSERT_TRUE(outcome->Result);
  EXPECT_TRUE(outcome->Result->UseIpv6);
}

TEST(LoginSequenceTest, LostConnectionOrSilentServerFinishesWithNoResponse) {
  VenueServer server(Options());
  server.Script(Role::Login, kEnterApi, Reply{.fault = Fault::Close});
  Attempt closed(server.host(), server.port(Role::Login));
  auto outcome = closed.outcome.Wait();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->Response);

  // A server that never answers: the poll fails the request after 20 s of the session's clock.
  server.Script(Role::Login, kLoginWithServerTime, Reply{.fault = Fault::NoAnswer});
  auto clock = std::make_shared<Zuq::Comm::FakeClock>();
  Attempt silent(server.host(), server.port(Role::Login), std::nullopt, clock);
  ASSERT_TRUE(server.recorder().WaitForRequest(Role::Login, kLoginWithServerTime, kWait, 1));
  silent.sequence->Polling();
  EXPECT_EQ(silent.outcome.Sets(), 0);
  clock->Advance(std::chrono::seconds(21));
  silent.sequence->Polling();
  outcome = silent.outcome.Wait();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->Response);
}

TEST(LoginSequenceTest, StalledTlsHandshakeIsGivenUpAfterTheTimeOut) {
  ServerOptions options = Options();
  options.login_tls = true;
  VenueServer server(options);
  server.SetConnectionFaults(Role::Login, {.stop_reading_after = 0});
  auto clock = std::make_shared<Zuq::Comm::FakeClock>();
  Slot<Outcome> outcome;
  auto sequence = LoginSequence::Create(
      server.host(), server.port(Role::Login), true, std::nullopt, ToVector(kAccount.guid),
      ToVector(kAccount.key), "JP", "ja", [&](const Outcome& o) { outcome.Set(o); }, clock);
  sequence->Execute();
  // Each attempt (IPv4, then the IPv6 retry) waits on a server that reads nothing.
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(server.recorder().WaitForEvent(Role::Login, EventKind::Connected, kWait, attempt));
    sequence->Polling();
    EXPECT_EQ(outcome.Sets(), 0);
    clock->Advance(std::chrono::seconds(21));
    sequence->Polling();
  }
  const auto result = outcome.Wait();
  ASSERT_TRUE(result && result->Response);
  EXPECT_EQ(result->Response->ResultStatus(), 1);
}

TEST(LoginSequenceTest, UnfillableHostFormatIsAConnectionFailure) {
  VenueServer server(Options());
  Attempt attempt(server.host(), server.port(Role::Login), std::string("{4}.example"));
  const auto outcome = attempt.outcome.Wait();
  ASSERT_TRUE(outcome && outcome->Response);
  EXPECT_EQ(outcome->Response->ResultStatus(), 1);
}

TEST(LoginSequenceTest, WrongCredentialLengthsThrowBeforeConnecting) {
  const std::vector<std::uint8_t> short15(15), ok(16);
  auto make = [](std::vector<std::uint8_t> guid, std::vector<std::uint8_t> key) {
    return LoginSequence::Create("127.0.0.1", 1, false, std::nullopt, std::move(guid),
                                 std::move(key), "JP", "ja", nullptr);
  };
  auto message = [](const std::shared_ptr<LoginSequence>& s) {
    try {
      s->Execute();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(make(ok, short15)), "key is not 16 bytes");
  EXPECT_EQ(message(make(short15, short15)), "guid is not 16 bytes");
}

TEST(HostNameTest, FillsTheFormatOrRefusesIt) {
  const std::vector<std::uint8_t> address{10, 0, 5, 200};
  struct Case {
    std::optional<std::string> format;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {std::nullopt, "10.0.5.200"},
      {"", "10.0.5.200"},
      {"h{3}-{0}.venue.test", "h200-10.venue.test"},
      {"{{x}}{1}", "{x}0"},
      {"fixed.example", "fixed.example"},
      {"{4}", std::nullopt},
      {"{0", std::nullopt},
      {"a}b", std::nullopt},
      {"{0:X}", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatHostName(c.format, address), c.host) << c.format.value_or("(unset)");
  }
  EXPECT_EQ(FormatHostName(std::nullopt, {1, 2, 3}), std::nullopt);
}

}  // namespace
}  // namespace ZuqgNetworkClient
