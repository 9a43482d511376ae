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
  std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
  std::vector<std::string> calls;
  std::thread::id mainThread = std::this_thread::get_id();

  std::function<void(Text)> Record() {
    return [this](Text text) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      calls.push_back(text ? *text : "<none>");
    };
  }
};

TEST_F(LazyCallbackTest, InvokedFromEightThreadsQueuesOneActionRunOnlyByTheDrain) {
  auto callback = LazyCallback<Text>::Create(queue, Record());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([callback, i] {
      callback->Invoke(std::make_shared<const std::string>("from " + std::to_string(i)));
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(queue->Size(), 1u);
  EXPECT_EQ(queue->Drain(), 1u);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("from ", 0), 0u);
}

TEST_F(LazyCallbackTest, SecondInvokeWithNoResponseIsDropped) {
  auto callback = LazyCallback<Text>::Create(queue, Record());
  auto asCallback = callback->AsCallback();
  asCallback(std::make_shared<const std::string>("response"));
  asCallback(nullptr);
  queue->Drain();
  EXPECT_EQ(calls, std::vector<std::string>{"response"});
}

TEST_F(LazyCallbackTest, LazyActionQueuesEveryInvokeInOrder) {
  auto action = LazyAction<Text>::Create(queue, Record());
  action->Invoke(std::make_shared<const std::string>("first"));
  action->Wrap(std::make_shared<const std::string>("second"))();
  action->Invoke(nullptr);
  queue->Drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "<none>"}));
}

TEST_F(LazyCallbackTest, WrapOfACallbackCallsTheBaseInvokeEachTime) {
  int runs = 0;
  auto callback = LazyCallback<>::Create(queue, [&] { ++runs; });
  auto wrapped = callback->Wrap();
  wrapped();
  wrapped();
  callback->Invoke();
  callback->Invoke();
  queue->Drain();
  EXPECT_EQ(runs, 3);
}

TEST_F(LazyCallbackTest, ReplacedActionBeforeTheDrain) {
  // The one-argument form reads the action when the queued call runs...
  auto oneArgument = LazyAction<Text>::Create(queue, Record());
  oneArgument->Invoke(std::make_shared<const std::string>("captured"));
  oneArgument->Action = [this](Text text) { calls.push_back("new " + *text); };
  // ...the parameterless form queued the action it held when it was invoked.
  auto parameterless = LazyAction<>::Create(queue, [this] { calls.push_back("old"); });
  parameterless->Invoke();
  parameterless->Action = [this] { calls.push_back("replacement"); };
  queue->Drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"new captured", "old"}));
}

TEST_F(LazyCallbackTest, EmptyActionsQueueWorkThatDoesNothing) {
  LazyAction<>::Create(queue, nullptr)->Invoke();
  LazyCallback<Text>::Create(queue, nullptr)->Invoke(nullptr);
  EXPECT_EQ(queue->Size(), 2u);
  EXPECT_NO_THROW(queue->Drain());
  EXPECT_EQ(queue->Size(), 0u);
}

TEST_F(LazyCallbackTest, AfterTheOwnerClosedTheQueueACallbackNeverRuns) {
  auto callback = LazyCallback<Text>::Create(queue, Record());
  auto queued = LazyAction<Text>::Create(queue, Record());
  queued->Invoke(std::make_shared<const std::string>("queued before close"));
  queue->Close();
  callback->Invoke(std::make_shared<const std::string>("late"));
  EXPECT_EQ(queue->Drain(), 0u);
  EXPECT_TRUE(calls.empty());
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
