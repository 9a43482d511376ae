#include "client/util/lazy_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/util/callback_queue.h"

namespace ZuqgNetworkClient::util {
namespace {

using Text = std::shared_ptr<const std::string>;

class LazyCallbackTest : public ::testing::Test {
 protected:
  std::shared_ptr<CallbackQueue> queue_ = std::make_shared<CallbackQueue>();
  std::vector<std::string> calls_;
  std::thread::id mainThread_ = std::this_thread::get_id();

  std::function<void(Text)> Record() {
    return [this](Text text) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread_);
      calls_.push_back(text ? *text : "<none>");
    };
  }
};

TEST_F(LazyCallbackTest, InvokedFromEightThreadsQueuesOneActionRunOnlyByTheDrain) {
  auto callback = LazyCallback<Text>::Create(queue_, Record());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([callback, i] {
      callback->Invoke(std::make_shared<const std::string>("from " + std::to_string(i)));
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(queue_->Size(), 1u);
  EXPECT_EQ(queue_->Drain(), 1u);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].rfind("from ", 0), 0u);
}

TEST_F(LazyCallbackTest, SecondInvokeWithNoResponseIsDropped) {
  auto callback = LazyCallback<Text>::Create(queue_, Record());
  auto asCallback = callback->AsCallback();
  asCallback(std::make_shared<const std::string>("response"));
  asCallback(nullptr);
  queue_->Drain();
  EXPECT_EQ(calls_, std::vector<std::string>{"response"});
}

TEST_F(LazyCallbackTest, LazyActionQueuesEveryInvokeInOrder) {
  auto action = LazyAction<Text>::Create(queue_, Record());
  action->Invoke(std::make_shared<const std::string>("first"));
  action->Wrap(std::make_shared<const std::string>("second"))();
  action->Invoke(nullptr);
  queue_->Drain();
  EXPECT_EQ(calls_, (std::vector<std::string>{"first", "second", "<none>"}));
}

TEST_F(LazyCallbackTest, WrapOfACallbackCallsTheBaseInvokeEachTime) {
  int runs = 0;
  auto callback = LazyCallback<>::Create(queue_, [&] { ++runs; });
  auto wrapped = callback->Wrap();
  wrapped();
  wrapped();
  callback->Invoke();
  callback->Invoke();
  queue_->Drain();
  EXPECT_EQ(runs, 3);
}

TEST_F(LazyCallbackTest, ReplacedActionBeforeTheDrain) {
  // The one-argument form reads the action when the queued call runs...
  auto oneArgument = LazyAction<Text>::Create(queue_, Record());
  oneArgument->Invoke(std::make_shared<const std::string>("captured"));
  oneArgument->Action = [this](Text text) { calls_.push_back("new " + *text); };
  // ...the parameterless form queued the action it held when it was invoked.
  auto parameterless = LazyAction<>::Create(queue_, [this] { calls_.push_back("old"); });
  parameterless->Invoke();
  parameterless->Action = [this] { calls_.push_back("replacement"); };
  queue_->Drain();
  EXPECT_EQ(calls_, (std::vector<std::string>{"new captured", "old"}));
}

TEST_F(LazyCallbackTest, EmptyActionsQueueWorkThatDoesNothing) {
  LazyAction<>::Create(queue_, nullptr)->Invoke();
  LazyCallback<Text>::Create(queue_, nullptr)->Invoke(nullptr);
  EXPECT_EQ(queue_->Size(), 2u);
  EXPECT_NO_THROW(queue_->Drain());
  EXPECT_EQ(queue_->Size(), 0u);
}

TEST_F(LazyCallbackTest, AfterTheOwnerClosedTheQueueACallbackNeverRuns) {
  auto callback = LazyCallback<Text>::Create(queue_, Record());
  auto queued = LazyAction<Text>::Create(queue_, Record());
  queued->Invoke(std::make_shared<const std::string>("queued before close"));
  queue_->Close();
  callback->Invoke(std::make_shared<const std::string>("late"));
  EXPECT_EQ(queue_->Drain(), 0u);
  EXPECT_TRUE(calls_.empty());
}

TEST(CallbackQueueTest, DrainRunsWhatWasPresentAndSurvivesAFailingAction) {
  auto queue = std::make_shared<CallbackQueue>();
  std::vector<std::string> order;
  queue->Post([&] {
    order.push_back("a");
    queue->Post([&] { order.push_back("posted by a"); });
  });
  queue->Post([] { throw std::runtime_error("bad action"); });
  queue->Post([&] { order.push_back("b"); });
  EXPECT_EQ(queue->Drain(), 3u);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue->Drain(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "posted by a"}));
}

TEST(CallbackQueueTest, ActionsFromTwoThreadsRunInQueueOrder) {
  auto queue = std::make_shared<CallbackQueue>();
  std::vector<int> order;
  std::thread first([&] { queue->Post([&] { order.push_back(1); }); });
  first.join();
  std::thread second([&] { queue->Post([&] { order.push_back(2); }); });
  second.join();
  queue->Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace ZuqgNetworkClient::util
