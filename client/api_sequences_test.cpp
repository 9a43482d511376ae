#include "client/api_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/login_sequence.h"
#include "client/test_support.h"
#include "devserver/server.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;

constexpr std::int16_t kHello = 0x0001;
const Zuq::DevServer::Account kAccount = Zuq::DevServer::MakeTestAccount(42);

ServerOptions Options() {
  ServerOptions options = LoopbackOptions({kAccount});
  options.areas = {{1, 100, false}, {7, 100, false}};
  options.default_area = 1;
  return options;
}

// Signs in at the login role and greets the API role; answers the hello's outcome.
struct Greeted {
  std::shared_ptr<InternalApi::API> api = Session::Make<InternalApi::API>();
  std::vector<std::uint8_t> token;
  std::optional<ApiHelloSequence::CallbackResponse> hello;

  // `setup` assigns push fields before anything connects.
  explicit Greeted(VenueServer& server,
                   const std::function<void(InternalApi::API&)>& setup = nullptr) {
    if (setup) setup(*api);
    Slot<LoginSequence::CallbackResponse> login;
    auto sequence = LoginSequence::Create(
        server.host(), server.port(Role::Login), false, std::nullopt, ToVector(kAccount.guid),
        ToVector(kAccount.key), "JP", "ja", [&](const auto& o) { login.Set(o); });
    sequence->Execute();
    const auto signedIn = login.Wait();
    if (!signedIn || !signedIn->Result) return;
    token = signedIn->Result->ApiToken;
    Slot<ApiHelloSequence::CallbackResponse> outcome;
    ApiHelloSequence::Create(api, signedIn->Result->ApiEndpointAddress,
                             signedIn->Result->ApiEndpointPort, false, false, token,
                             [&](const auto& o) { outcome.Set(o); })
        ->Execute();
    hello = outcome.Wait();
  }
  ~Greeted() { api->Stop(); }
};

TEST(ApiHelloSequenceTest, GreetsWithTheIssuedToken) {
  VenueServer server(Options());
  Greeted greeted(server);
  ASSERT_TRUE(greeted.hello && greeted.hello->Response);
  EXPECT_NE(dynamic_cast<const A::GeneralResponse*>(greeted.hello->Response.get()), nullptr);
  EXPECT_EQ(greeted.hello->Response->ResultStatus(), 0);
  const auto hello = server.recorder().Requests(Role::Api, kHello);
  ASSERT_EQ(hello.size(), 1u);
  EXPECT_EQ(hello[0].body, greeted.token);
}

TEST(ApiSessionTest, PushesReachTheirFieldAndEmptyFieldsDropThem) {
  VenueServer server(Options());
  Slot<std::shared_ptr<const A::IdNotificationResponse>> pushed;
  Greeted greeted(server, [&](InternalApi::API& api) {
    api.OnIdNotification = [&](auto push) { pushed.Set(push); };
  });
  ASSERT_TRUE(greeted.hello && greeted.hello->Response);
  ASSERT_TRUE(server.PushStringNotification(42, 3, "no field set"));
  ASSERT_TRUE(server.PushIdNotification(42, 10, 77));
  const auto push = pushed.Wait();
  ASSERT_TRUE(push && *push);
  EXPECT_EQ((*push)->Nid, 10);
  EXPECT_EQ((*push)->MsgId, 77);
  EXPECT_EQ(pushed.Sets(), 1);
}

TEST(ApiHelloSequenceTest, RefusedHelloFinishesWithTheServersAnswer) {
  VenueServer server(Options());
  server.Script(Role::Api, kHello, Reply{.status = 1003});
  Greeted greeted(server);
  ASSERT_TRUE(greeted.hello && greeted.hello->Response);
  EXPECT_NE(dynamic_cast<const A::HelloResponse*>(greeted.hello->Response.get()), nullptr);
  EXPECT_EQ(greeted.hello->Response->ResultStatus(), 1003);
}

TEST(ApiHelloSequenceTest, NoServerIsAConnectionFailure) {
  std::uint16_t port;
  {
    VenueServer gone(Options());
    port = gone.port(Role::Api);
  }
  auto api = Session::Make<InternalApi::API>();
  Slot<ApiHelloSequence::CallbackResponse> outcome;
  ApiHelloSequence::Create(api, "127.0.0.1", port, false, false, std::vector<std::uint8_t>(16),
                           [&](const auto& o) { outcome.Set(o); })
      ->Execute();
  const auto hello = outcome.Wait();
  ASSERT_TRUE(hello && hello->Response);
  EXPECT_EQ(hello->Response->ResultStatus(), 1);
  api->Stop();
}

std::optional<EnterLobbySequence::CallbackResponse> EnterLobby(
    const std::shared_ptr<InternalApi::API>& api, std::int32_t area) {
  Slot<EnterLobbySequence::CallbackResponse> outcome;
  EnterLobbySequence::Create(api, area, std::nullopt, [&](const auto& o) {
    outcome.Set(o);
  })->Execute();
  return outcome.Wait();
}

TEST(EnterLobbySequenceTest, NamedAreaOrTheServersChoice) {
  VenueServer server(Options());
  Greeted greeted(server);
  ASSERT_TRUE(greeted.hello && greeted.hello->Response);
  struct Case {
    std::int32_t asked;
    std::int32_t entered;
  };
  for (const Case c : {Case{7, 7}, Case{-1, 1}}) {
    const auto lobby = EnterLobby(greeted.api, c.asked);
    ASSERT_TRUE(lobby && lobby->Response) << c.asked;
    EXPECT_EQ(lobby->Response->ResultStatus(), 0);
    ASSERT_TRUE(lobby->Result);
    EXPECT_EQ(lobby->Result->AreaId, c.entered);
    EXPECT_EQ(lobby->Result->RtEndpointAddress, "127.0.0.1");
    EXPECT_EQ(lobby->Result->RtEndpointPort, server.port(Role::Realtime));
    EXPECT_EQ(lobby->Result->RtToken.size(), 16u);
  }
}

TEST(EnterLobbySequenceTest, RefusalAndNoConnection) {
  VenueServer server(Options());
  Greeted greeted(server);
  server.Script(Role::Api, 0x0003, Reply{.status = 401});
  auto lobby = EnterLobby(greeted.api, 7);
  ASSERT_TRUE(lobby && lobby->Response);
  EXPECT_NE(dynamic_cast<const A::EnterLobbyErrorResponse*>(lobby->Response.get()), nullptr);
  EXPECT_EQ(lobby->Response->ResultStatus(), 401);
  EXPECT_FALSE(lobby->Result);

  // Not connected: no response, at once.
  auto idle = Session::Make<InternalApi::API>();
  lobby = EnterLobby(idle, 7);
  ASSERT_TRUE(lobby);
  EXPECT_FALSE(lobby->Response);
  idle->Stop();
}

}  // namespace
}  // namespace ZuqgNetworkClient
