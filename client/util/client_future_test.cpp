#include "client/util/client_future.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

namespace ZuqgNetworkClient::util {
namespace {

// An operation's answer and its error twin, as the protocol's message classes are built.
class FolloweeListResponse final : public Zuq::Comm::Response {
 public:
  explicit FolloweeListResponse(std::int64_t id) : Response(id, 0) {}
  std::int16_t CmdId() const override { return 0x7100; }
};
class FolloweeListErrorResponse final : public Zuq::Comm::Response {
 public:
  FolloweeListErrorResponse(std::int64_t id, std::int16_t status) : Response(id, status) {}
  std::int16_t CmdId() const override { return 0x7100; }
};

using Success = std::shared_ptr<const FolloweeListResponse>;
using Error = std::shared_ptr<const FolloweeListErrorResponse>;
using OneType = FutureWithOneTypeResponse<FolloweeListErrorResponse>;
using TwoType = FutureWithTwoTypeResponse<FolloweeListResponse, FolloweeListErrorResponse>;

// An operation in callback form that keeps its callbacks, so the test completes them later.
struct PendingOperation {
  std::function<void(Success)> onSuccess;
  std::function<void(Error)> onError;

  void operator()(std::function<void(Success)> success, std::function<void(Error)> error) {
    onSuccess = std::move(success);
    onError = std::move(error);
  }
  void operator()(std::function<void(Error)> response) { onError = std::move(response); }
};

TEST(ClientFutureTest, OutcomesGiveResponseStatusAndSuccess) {
  enum class Outcome { Success, ErrorStatus, None };
  struct Case {
    const char* name;
    Outcome outcome;
    std::optional<std::int16_t> status;
    bool isSuccess;
  };
  const Case cases[] = {
      {"success", Outcome::Success, 0, true},
      {"error status", Outcome::ErrorStatus, 1003, false},
      {"no response", Outcome::None, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two-type future: the error twin and a missing response both arrive through OnError.
    PendingOperation twoTypeOperation;
    auto twoType = TwoType::Start(std::ref(twoTypeOperation));
    EXPECT_FALSE(twoType->IsComplete());
    std::shared_ptr<const Zuq::Comm::Response> expected;
    switch (c.outcome) {
      case Outcome::Success: {
        auto response = std::make_shared<const FolloweeListResponse>(7);
        expected = response;
        twoTypeOperation.onSuccess(response);
        break;
      }
      case Outcome::ErrorStatus: {
        auto response = std::make_shared<const FolloweeListErrorResponse>(7, 1003);
        expected = response;
        twoTypeOperation.onError(response);
        break;
      }
      case Outcome::None:
        twoTypeOperation.onError(nullptr);
        break;
    }
    EXPECT_TRUE(twoType->IsComplete());
    EXPECT_EQ(twoType->Response(), expected);
    EXPECT_EQ(twoType->ResultStatus(), c.status);
    EXPECT_EQ(FutureExtensions::IsSuccess(twoType), c.isSuccess);
    EXPECT_EQ(FutureExtensions::IsNullOrSuccess(twoType), c.isSuccess);
    EXPECT_EQ(twoType->SuccessResponse() != nullptr, c.outcome == Outcome::Success);
    EXPECT_EQ(twoType->ErrorResponse() != nullptr, c.outcome == Outcome::ErrorStatus);

    // One-type future: whatever the single callback gets is the response.
    PendingOperation oneTypeOperation;
    auto oneType = OneType::Start(std::ref(oneTypeOperation));
    Error response;
    if (c.outcome != Outcome::None) {
      response = std::make_shared<const FolloweeListErrorResponse>(8, c.status.value());
    }
    oneTypeOperation.onError(response);
    EXPECT_TRUE(oneType->IsComplete());
    EXPECT_EQ(oneType->Response(), response);
    EXPECT_EQ(oneType->ResultStatus(), c.status);
    EXPECT_EQ(FutureExtensions::IsSuccess(oneType), c.isSuccess);
    EXPECT_EQ(FutureExtensions::IsNullOrSuccess(oneType), c.isSuccess);
  }
}

TEST(ClientFutureTest, NoFutureIsNoSuccessButNullOrSuccess) {
  const std::shared_ptr<TwoType> none;
  const OneType* noPointer = nullptr;
  EXPECT_FALSE(FutureExtensions::IsSuccess(none));
  EXPECT_TRUE(FutureExtensions::IsNullOrSuccess(none));
  EXPECT_FALSE(FutureExtensions::IsSuccess(noPointer));
  EXPECT_TRUE(FutureExtensions::IsNullOrSuccess(noPointer));
}

TEST(ClientFutureTest, BothCallbacksCalledReportTheSuccessResponse) {
  PendingOperation operation;
  auto future = TwoType::Start(std::ref(operation));
  auto success = std::make_shared<const FolloweeListResponse>(3);
  operation.onSuccess(success);
  operation.onError(std::make_shared<const FolloweeListErrorResponse>(3, 9));
  EXPECT_EQ(future->Response(), success);
  EXPECT_EQ(future->ResultStatus(), 0);
}

TEST(ClientFutureTest, StartCallsTheOperationOnceWithTheArgumentsFirst) {
  int calls = 0;
  std::tuple<std::int64_t, std::string, bool> seen;
  auto operation = [&](std::int64_t id, const std::string& text, bool flag,
                       std::function<void(Success)> onSuccess, std::function<void(Error)>) {
    ++calls;
    seen = {id, text, flag};
    onSuccess(std::make_shared<const FolloweeListResponse>(id));  // completes before returning
  };
  auto future = TwoType::Start(operation, std::int64_t{42}, std::string("text"), true);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, std::make_tuple(std::int64_t{42}, std::string("text"), true));
  EXPECT_TRUE(future->IsComplete());
  EXPECT_FALSE(future->Advance());
  EXPECT_EQ(future->Response()->Timestamp(), 42);
}

TEST(ClientFutureTest, ErrorOfTheOperationReachesTheCaller) {
  auto failing = [](std::function<void(bool)>) {
    throw std::invalid_argument("key is not 16 bytes");
  };
  EXPECT_THROW(FutureWithOneTypeResult<bool>::Start(failing), std::invalid_argument);
}

TEST(ClientFutureTest, EnumeratorOnlyReportsCompletion) {
  std::function<void()> complete;
  auto future = FutureWithoutResponse::Start([&](std::function<void()> done) { complete = done; });
  EXPECT_EQ(future->Current(), nullptr);
  EXPECT_TRUE(future->Advance());
  EXPECT_TRUE(future->Advance());
  EXPECT_FALSE(future->IsComplete());
  complete();
  complete();
  EXPECT_FALSE(future->Advance());
  EXPECT_FALSE(future->Advance());
  EXPECT_EQ(future->Current(), nullptr);
  EXPECT_THROW(future->Reset(), std::logic_error);
  EXPECT_TRUE(future->IsComplete());
}

TEST(ClientFutureTest, ResultFutureKeepsTheLastValue) {
  std::function<void(int)> complete;
  auto future = FutureWithOneTypeResult<int>::Start(
      [&](int start, std::function<void(int)> done) {
        EXPECT_EQ(start, 5);
        complete = done;
      },
      5);
  EXPECT_EQ(future->Response(), 0);
  complete(1);
  complete(2);
  EXPECT_TRUE(future->IsComplete());
  EXPECT_EQ(future->Response(), 2);
}

TEST(ClientFutureTest, CompletedOnAnotherThreadIsSeenWithItsResultByAPollingLoop) {
  std::thread worker;
  auto future =
      TwoType::Start([&](std::function<void(Success)> onSuccess, std::function<void(Error)>) {
        worker =
            std::thread([onSuccess] { onSuccess(std::make_shared<FolloweeListResponse>(11)); });
      });
  while (future->Advance()) std::this_thread::yield();
  ASSERT_NE(future->Response(), nullptr);
  EXPECT_EQ(future->Response()->Timestamp(), 11);
  worker.join();
}

}  // namespace
}  // namespace ZuqgNetworkClient::util
