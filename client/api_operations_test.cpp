// Every API operation of the network client, in its callback form and its future form, against
// the development server: the bytes the server receives, and what each outcome (success, a
// refusal, no answer) delivers, on the main thread, in the per-frame step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/api_operations_rows.h"
#include "client/network_client.h"
#include "client/test_support.h"
#include "devserver/server.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace ZuqgNetworkClient {
namespace {

using namespace testing;
// The table's names: the protocol aliases, Row, Outcome, Started, AfterHeader, ClassOf.
using namespace OperationRows;

// ---- the members' parameter lists, as the operation table gives them ----

template <class C, class... Args>
std::tuple<Args...> ParametersOf(void (C::*)(Args...));

// The callback form and the session's member take the same parameters, in the same order.
#define EXPECT_PARAMETERS(Name, ...)                                                            \
  static_assert(                                                                                \
      std::is_same_v<decltype(ParametersOf(&NetworkClient::Name)), std::tuple<__VA_ARGS__>>,    \
      #Name " of the client");                                                                  \
  static_assert(                                                                                \
      std::is_same_v<decltype(ParametersOf(&InternalApi::API::Name)), std::tuple<__VA_ARGS__>>, \
      #Name " of the session");

EXPECT_PARAMETERS(Hello, Bytes, On<A::HelloResponse>)
EXPECT_PARAMETERS(EnterLobby, int32_t, On<A::EnterLobbyResponse>, On<A::EnterLobbyErrorResponse>)
EXPECT_PARAMETERS(GetAreaList, On<A::GetAreaListResponse>, On<A::GetAreaListErrorResponse>)
EXPECT_PARAMETERS(MoveByChangingAreaServerType, A::AreaTypeEnum, int32_t,
                  On<A::MoveByChangingAreaServerTypeResponse>)
EXPECT_PARAMETERS(GetFixedSeatVenueStatus, int16_t, int32_t, uint8_t,
                  On<A::GetFixedSeatVenueStatusResponse>,
                  On<A::GetFixedSeatVenueStatusErrorResponse>)
EXPECT_PARAMETERS(ReserveFixedSeat, int16_t, int32_t, uint8_t, uint8_t, uint8_t,
                  On<A::ReserveFixedSeatResponse>, On<A::ReserveFixedSeatErrorResponse>)
EXPECT_PARAMETERS(ClientBytesToAnyClients, std::vector<int64_t>, Bytes,
                  On<A::ClientBytesToAnyClientsResponse>)
EXPECT_PARAMETERS(ClientBytesToMeetingRoom, A::String100, Bytes,
                  On<A::ClientBytesToMeetingRoomResponse>)
EXPECT_PARAMETERS(BytesToMb, Bytes, On<A::BytesToMbResponse>, On<A::BytesToMbErrorResponse>)
EXPECT_PARAMETERS(SendQuizV2Answer, int64_t, int32_t, int32_t, On<A::SendQuizV2AnswerResponse>)
EXPECT_PARAMETERS(MultiDirectChat, std::vector<int64_t>, A::String240,
                  On<A::MultiDirectChatResponse>)
EXPECT_PARAMETERS(DirectChatWithType, int64_t, uint8_t, int64_t, A::String240,
                  On<A::DirectChatWithTypeResponse>)
EXPECT_PARAMETERS(SendGroupChat, int64_t, int64_t, uint8_t, A::String240,
                  On<A::SendGroupChatResponse>)
EXPECT_PARAMETERS(UpdateMyBasicInformation, A::BasicInformation,
                  On<A::UpdateMyBasicInformationResponse>)
EXPECT_PARAMETERS(RecordAction, int64_t, int32_t, A::String300, bool, On<A::RecordActionResponse>)
EXPECT_PARAMETERS(ReportSuspiciousChat, int16_t, int64_t, int64_t, uint8_t, A::String240,
                  On<A::ReportSuspiciousChatResponse>)
EXPECT_PARAMETERS(UpdateMyProfileCard, A::ProfileCard, On<A::UpdateMyProfileCardResponse>)
EXPECT_PARAMETERS(SendGift, int64_t, uint8_t, int16_t, int32_t, int32_t, On<A::SendGiftResponse>)
EXPECT_PARAMETERS(PickUpUserGift, std::vector<int64_t>, On<A::PickUpUserGiftResponse>,
                  On<A::PickUpUserGiftErrorResponse>)
EXPECT_PARAMETERS(CreateParty, uint8_t, uint8_t, uint8_t, uint8_t, On<A::CreatePartyResponse>)
EXPECT_PARAMETERS(SearchParties, uint8_t, uint8_t, uint8_t, uint8_t, On<A::SearchPartiesResponse>,
                  On<A::SearchPartiesErrorResponse>)
EXPECT_PARAMETERS(GetFolloweeList, int32_t, On<A::GetFolloweeListResponse>,
                  On<A::GetFolloweeListErrorResponse>)
#undef EXPECT_PARAMETERS

static_assert(
    std::is_same_v<decltype(std::declval<NetworkClient&>().ReserveFixedSeatAsFuture(0, 0, 0, 0, 0)),
                   std::shared_ptr<util::FutureWithTwoTypeResponse<
                       A::ReserveFixedSeatResponse, A::ReserveFixedSeatErrorResponse>>>);
static_assert(
    std::is_same_v<decltype(std::declval<NetworkClient&>().CancelMatchingAsFuture()),
                   std::shared_ptr<util::FutureWithOneTypeResponse<A::CancelMatchingResponse>>>);

std::vector<Row> AllRows() {
  std::vector<Row> rows;
  int handWritten = 0;
  [&]<int... Part>(std::integer_sequence<int, Part...>) {
    (OperationRows::AddRows<Part>(rows, handWritten), ...);
  }
  (std::make_integer_sequence<int, OperationRows::kParts>{});
  EXPECT_EQ(handWritten, 15);
  return rows;
}

// ---- the client under test ----

ServerOptions Options() {
  return LoopbackOptions();
}

// A signed-in client whose sessions measure time-outs on a clock the test moves.
class ApiOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override { PointAt(client_, server_); }

  bool SignIn() {
    const auto login = client_.LoginAsFuture2();
    return StepUntil([&] { return login->IsComplete(); }) &&
           P::ResponseExtensions::IsSuccess(login->Response().Response);
  }

  // Runs frames until `done` holds, waiting for the network between them (bounded, real time).
  // `completed` counts finished calls: it must not change between frames, since outcomes are
  // delivered by the client's per-frame step only.
  bool StepUntil(const std::function<bool()>& done,
                 const std::function<std::size_t()>& completed = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    std::size_t afterFrame = completed ? completed() : 0;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (completed) {
        EXPECT_EQ(completed(), afterFrame) << "completed between frames";
      }
      world_.Step();
      if (completed) afterFrame = completed();
    }
    return true;
  }

  // Starts every row in both forms (callback forms first), checking that nothing completes
  // inside a call.
  std::vector<Started> StartAll(const std::vector<Row>& rows) {
    std::vector<Started> started;
    for (const bool asFuture : {false, true}) {
      for (const Row& row : rows) {
        started.push_back(row.start(client_, asFuture));
        EXPECT_FALSE(started.back().complete()) << row.name << " completed inside the call";
      }
    }
    return started;
  }

  bool StepUntilAllComplete(const std::vector<Started>& started) {
    const auto completed = [&] {
      std::size_t n = 0;
      for (const auto& s : started) n += s.complete() ? 1 : 0;
      return n;
    };
    return StepUntil([&] { return completed() == started.size(); }, completed);
  }

  std::shared_ptr<Zuq::Comm::FakeClock> clock_ = std::make_shared<Zuq::Comm::FakeClock>();
  VenueServer server_{Options()};
  Zuq::Engine::World world_;
  NetworkClient& client_ = world_.CreateObject("Network").AddComponent<NetworkClient>(
      NetworkClientOptions{.sessionClock = clock_, .timers = nullptr});
};

TEST_F(ApiOperationsTest, EveryOperationInBothFormsSendsItsBytesAndDeliversEachOutcome) {
  const std::vector<Row> rows = AllRows();
  ASSERT_EQ(rows.size(), 85u);
  ASSERT_TRUE(SignIn());
  // The hello is the first request of the API session, and the operations follow it.
  const auto hello = server_.recorder().Requests(Role::Api, 0x0001);
  ASSERT_EQ(hello.size(), 1u);
  EXPECT_EQ(hello[0].id, 1);
  std::int64_t nextId = 2;

  struct Phase {
    const char* name;
    std::int16_t status;
  };
  for (const Phase phase : {Phase{"success", 0}, Phase{"refusal", 1003}}) {
    SCOPED_TRACE(phase.name);
    server_.recorder().Clear();
    for (const Row& row : rows) {
      // Every answer comes twice: the second copy finds no request left and is dropped.
      Reply reply{.status = phase.status, .copies = 2, .times = 2};
      if (phase.status == 0) reply.body = row.successBody;
      server_.Script(Role::Api, row.command, reply);
    }
    const std::vector<Started> started = StartAll(rows);
    ASSERT_TRUE(StepUntilAllComplete(started));
    world_.StepFrames(2);  // a second delivery would show now

    for (std::size_t i = 0; i < started.size(); ++i) {
      const Row& row = rows[i % rows.size()];
      const bool asFuture = i >= rows.size();
      SCOPED_TRACE(row.name + (asFuture ? " as future" : ""));
      const auto requests = server_.recorder().Requests(Role::Api, row.command);
      ASSERT_EQ(requests.size(), 2u);
      const auto& request = requests[asFuture ? 1 : 0];
      EXPECT_EQ(request.id, nextId + static_cast<std::int64_t>(i));
      EXPECT_EQ(request.body, row.requestBody);

      const Outcome outcome = started[i].read();
      EXPECT_EQ(outcome.calls, 1);
      EXPECT_TRUE(outcome.onMainThread);
      ASSERT_TRUE(outcome.response);
      EXPECT_EQ(outcome.response->Timestamp(), request.id);
      EXPECT_EQ(outcome.response->ResultStatus(), phase.status);
      if (phase.status == 0) {
        EXPECT_EQ(outcome.kind, Outcome::Success);
        EXPECT_EQ(ClassOf(outcome.response), row.successClass);
        EXPECT_EQ(AfterHeader(outcome.response->ToByteString(), 12), row.successBody);
      } else if (row.twoCallbacks) {
        EXPECT_EQ(outcome.kind, Outcome::Error);
        EXPECT_EQ(ClassOf(outcome.response), row.errorClass);
      } else {
        // Without an error class the refusal is the response itself, carrying the status.
        EXPECT_EQ(outcome.kind, Outcome::Success);
        EXPECT_EQ(ClassOf(outcome.response), row.successClass);
      }
    }
    nextId += static_cast<std::int64_t>(started.size());
  }
}

TEST_F(ApiOperationsTest, EveryOperationInBothFormsDeliversNoneAfterTheTimeOut) {
  const std::vector<Row> rows = AllRows();
  ASSERT_TRUE(SignIn());
  for (const Row& row : rows) {
    server_.Script(Role::Api, row.command, Reply{.fault = Fault::NoAnswer, .times = 2});
  }
  const std::vector<Started> started = StartAll(rows);
  ASSERT_TRUE(server_.recorder().WaitForRequest(Role::Api, rows.back().command, kWait, 1));

  // Half-way, an answered request shows the server alive, so the silent ones time out one by one
  // instead of the availability check dropping the connection.
  // The keep-alive that the silence brings draws its id between two operations.
  clock_->Advance(std::chrono::seconds(10));
  world_.Step();
  const auto keepAlive = server_.recorder().WaitForRequest(Role::Api, 0x0090, kWait);
  ASSERT_TRUE(keepAlive);
  const auto alive = client_.GetVersionAsFuture();
  ASSERT_TRUE(StepUntil([&] { return alive->IsComplete(); }));
  ASSERT_TRUE(util::FutureExtensions::IsSuccess(alive));
  const auto versions = server_.recorder().Requests(Role::Api, 0x0007);
  ASSERT_EQ(versions.size(), 3u);
  const std::int64_t lastSilent = server_.recorder().Requests(Role::Api, rows.back().command)[1].id;
  EXPECT_EQ(keepAlive->id, lastSilent + 1);
  EXPECT_EQ(versions[2].id, lastSilent + 2);
  for (const auto& s : started) EXPECT_FALSE(s.complete());

  clock_->Advance(std::chrono::seconds(10) - std::chrono::milliseconds(1));
  world_.StepFrames(3);
  for (const auto& s : started) ASSERT_FALSE(s.complete()) << "timed out early";
  clock_->Advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(StepUntilAllComplete(started));
  world_.StepFrames(2);
  for (std::size_t i = 0; i < started.size(); ++i) {
    const Row& row = rows[i % rows.size()];
    SCOPED_TRACE(row.name + (i >= rows.size() ? " as future" : ""));
    const Outcome outcome = started[i].read();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.response);
    EXPECT_EQ(outcome.kind, row.twoCallbacks ? Outcome::NoneOnError : Outcome::NoneOnSuccess);
  }
  EXPECT_EQ(client_.API()->SessionState(), Session::State::Connected);
}

TEST_F(ApiOperationsTest, BeforeTheConnectionOperationsCompleteWithNoneInALaterFrame) {
  // Written on the main thread only: a delivery on another thread shows up as a race (tsan)
  // and as a wrong thread.
  std::optional<Outcome::Kind> version, chat;
  const auto main = std::this_thread::get_id();
  bool onMainThread = true;
  const auto note = [&](std::optional<Outcome::Kind>& into, Outcome::Kind kind) {
    onMainThread = onMainThread && std::this_thread::get_id() == main;
    into = kind;
  };
  client_.GetVersion([&](auto r) { note(version, r ? Outcome::Success : Outcome::NoneOnSuccess); },
                     [&](auto r) { note(version, r ? Outcome::Error : Outcome::NoneOnError); });
  client_.LocalChat(A::String240("hi"),
                    [&](auto r) { note(chat, r ? Outcome::Success : Outcome::NoneOnSuccess); });
  const auto future = client_.GetVersionAsFuture();
  EXPECT_FALSE(future->IsComplete());
  ASSERT_TRUE(StepUntil([&] { return version && chat && future->IsComplete(); }));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(*version, Outcome::NoneOnError);
  EXPECT_EQ(*chat, Outcome::NoneOnSuccess);
  EXPECT_FALSE(future->Response());
  EXPECT_FALSE(util::FutureExtensions::IsSuccess(future));
}

TEST_F(ApiOperationsTest, RepliesInTheOppositeOrderCompleteInReplyOrder) {
  ASSERT_TRUE(SignIn());
  server_.Script(Role::Api, 0x0007, Reply{.fault = Fault::Hold});
  server_.Script(Role::Api, 0x0002, Reply{.fault = Fault::Hold});
  std::vector<std::string> journal;
  client_.GetVersion([&](auto) { journal.push_back("version"); }, nullptr);
  client_.GetAreaList([&](auto) { journal.push_back("areas"); }, nullptr);
  ASSERT_TRUE(server_.recorder().WaitForRequest(Role::Api, 0x0002, kWait));
  server_.ReleaseHeld(/*reverse=*/true);
  ASSERT_TRUE(StepUntil([&] { return journal.size() == 2; }));
  EXPECT_EQ(journal, (std::vector<std::string>{"areas", "version"}));
}

TEST_F(ApiOperationsTest, EmptyCallbacksAreAllowed) {
  ASSERT_TRUE(SignIn());
  client_.LocalChat(A::String240("quiet"), nullptr);
  client_.GetAreaList(nullptr, nullptr);
  // A later call completing shows the two answers were delivered (and skipped) before it.
  const auto last = client_.GetVersionAsFuture();
  ASSERT_TRUE(StepUntil([&] { return last->IsComplete(); }));
  const auto chat = server_.recorder().Requests(Role::Api, 0x7000);
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].body, (Bytes{0x85, 'q', 'u', 'i', 'e', 't'}));
  EXPECT_EQ(server_.recorder().Requests(Role::Api, 0x0002).size(), 1u);
}

}  // namespace
}  // namespace ZuqgNetworkClient
