#include "client/util/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ZuqgNetworkClient::util {
namespace {

TEST(EventTest, SubscribersRunInOrderAndAnUnsubscribedOneNoLonger) {
  Event<int> event;
  std::vector<int> seen;
  Event<int>::Token second = 0;
  event.Subscribe([&](int v) { seen.push_back(v); });
  second = event.Subscribe([&](int v) {
    seen.push_back(v * 10);
    event.Unsubscribe(second);  // a one-shot handler unhooks itself
  });
  event.Raise(1);
  event.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 2}));
  EXPECT_FALSE(event.Unsubscribe(second));
}

TEST(EventTest, HandlerUnsubscribedByAnEarlierOneInTheSameRaiseIsSkipped) {
  Event<> event;
  int laterRuns = 0;
  Event<>::Token later = 0;
  event.Subscribe([&] { event.Unsubscribe(later); });
  later = event.Subscribe([&] { ++laterRuns; });
  event.Raise();
  EXPECT_EQ(laterRuns, 0);
  EXPECT_FALSE(event.Empty());
}

TEST(EventTest, SubscriptionsFromTwoThreadsWhileRaising) {
  Event<> event;
  std::atomic<int> runs{0};
  std::atomic<bool> stop{false};
  std::thread raiser([&] {
    while (!stop) event.Raise();
  });
  std::vector<std::thread> subscribers;
  for (int t = 0; t < 2; ++t) {
    subscribers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        auto token = event.Subscribe([&] { ++runs; });
        event.Unsubscribe(token);
      }
      event.Subscribe([&] { ++runs; });
    });
  }
  for (auto& thread : subscribers) thread.join();
  const int before = runs;
  while (runs < before + 2) std::this_thread::yield();  // both lasting handlers run
  stop = true;
  raiser.join();
}

}  // namespace
}  // namespace ZuqgNetworkClient::util
