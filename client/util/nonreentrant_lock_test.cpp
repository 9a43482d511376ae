#include "client/util/nonreentrant_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ZuqgNetworkClient::util {
namespace {

using namespace std::chrono_literals;

// Whether another thread could take the monitor right now.
bool FreeForOtherThreads(std::recursive_mutex& monitor) {
  bool free = false;
  std::thread([&] {
    free = monitor.try_lock();
    if (free) monitor.unlock();
  }).join();
  return free;
}

TEST(NonreentrantLockTest, PostExitRunsAfterTheReleaseSoAnotherThreadCanTakeTheLock) {
  NonreentrantLock lock;
  bool otherThreadFinished = false;
  {
    auto scope = lock.GetScopedLock();
    scope.OnPostExit = [&] {
      auto other = std::async(std::launch::async, [&] {
        auto inner = lock.GetScopedLock();
        otherThreadFinished = true;
      });
      ASSERT_EQ(other.wait_for(5s), std::future_status::ready);
    };
  }
  EXPECT_TRUE(otherThreadFinished);
}

TEST(NonreentrantLockTest, MonitorIsHeldUntilTheScopeEndsAndFreeWhilePostExitRuns) {
  auto monitor = std::make_shared<std::recursive_mutex>();
  NonreentrantLock lock(monitor);
  bool freeDuringPostExit = false;
  {
    auto scope = lock.GetScopedLock();
    EXPECT_FALSE(FreeForOtherThreads(*monitor));
    scope.OnPostExit = [&] { freeDuringPostExit = FreeForOtherThreads(*monitor); };
  }
  EXPECT_TRUE(freeDuringPostExit);
  EXPECT_TRUE(FreeForOtherThreads(*monitor));
}

TEST(NonreentrantLockTest, ScopeWithoutPostExitOnlyReleases) {
  auto monitor = std::make_shared<std::recursive_mutex>();
  NonreentrantLock lock(monitor);
  { auto scope = lock.GetScopedLock(); }
  EXPECT_TRUE(FreeForOtherThreads(*monitor));
}

TEST(NonreentrantLockTest, NestedScopeReleasesOneLevelAndRunsItsActionAtOnce) {
  auto monitor = std::make_shared<std::recursive_mutex>();
  NonreentrantLock lock(monitor);
  std::vector<std::string> order;
  {
    auto outer = lock.GetScopedLock();
    outer.OnPostExit = [&] { order.push_back("outer"); };
    {
      auto inner = lock.GetScopedLock();
      inner.OnPostExit = [&] {
        order.push_back("inner");
        EXPECT_FALSE(FreeForOtherThreads(*monitor));  // the outer scope still holds it
      };
    }
    EXPECT_EQ(order, std::vector<std::string>{"inner"});
  }
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
}

TEST(NonreentrantLockTest, AddedActionsRunInOrder) {
  NonreentrantLock lock;
  std::vector<int> order;
  {
    auto scope = lock.GetScopedLock();
    scope.AddPostExit([&] { order.push_back(1); });
    scope.AddPostExit(nullptr);
    scope.AddPostExit([&] { order.push_back(2); });
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(NonreentrantLockTest, ErrorLeavingTheScopeReleasesAndStillRunsTheChosenCallback) {
  auto monitor = std::make_shared<std::recursive_mutex>();
  NonreentrantLock lock(monitor);
  bool ran = false;
  EXPECT_THROW(
      {
        auto scope = lock.GetScopedLock();
        scope.OnPostExit = [&] {
          ran = true;
          throw std::logic_error("dropped: another error is leaving");
        };
        throw std::runtime_error("under the lock");
      },
      std::runtime_error);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(FreeForOtherThreads(*monitor));
}

TEST(NonreentrantLockTest, ErrorOfThePostExitActionReachesTheCaller) {
  auto monitor = std::make_shared<std::recursive_mutex>();
  NonreentrantLock lock(monitor);
  EXPECT_THROW(
      {
        auto scope = lock.GetScopedLock();
        scope.OnPostExit = [] { throw std::runtime_error("callback"); };
      },
      std::runtime_error);
  EXPECT_TRUE(FreeForOtherThreads(*monitor));
}

TEST(NonreentrantLockTest, ScopedUnlockReleasesForItsDuration) {
  auto monitor = std::make_shared<std::recursive_mutex>();
  NonreentrantLock lock(monitor);
  auto scope = lock.GetScopedLock();
  {
    auto unlocked = lock.GetScopedUnlock();
    EXPECT_TRUE(FreeForOtherThreads(*monitor));
  }
  EXPECT_FALSE(FreeForOtherThreads(*monitor));
}

}  // namespace
}  // namespace ZuqgNetworkClient::util
