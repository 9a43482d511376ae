/*
 * Drives the timer service through a fake clock, so that deadlines are hit to the millisecond. A
 * typical test schedules handlers that append to a shared log, moves the clock, waits in Sync
 * until the service's thread has run what is due, and then compares the log. Other cases hold a
 * handler open to observe CancelAndWait, destroy a service on the real clock, and check the fake
 * clock itself.
 */
#include "comm/timer_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "comm/testing/log_capture.h"

namespace Zuq::Comm {
namespace {

using namespace std::chrono_literals;

class TimerServiceTest : public ::testing::Test {
 protected:
  // The clock must move before Sync, which waits for a pass that reads the clock after the request
  // was made.
  void Advance(Clock::Duration by) {
    clock_->Advance(by);
    service_.Sync();
  }
  // Handlers run on the service's thread; `Sync` orders their writes before the test reads.
  std::string Log() {
    std::lock_guard lock(logLock_);
    return log_;
  }
  TimerService::Handler Append(std::string text) {
    return [this, text] {
      std::lock_guard lock(logLock_);
      log_ += text;
    };
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  TimerService service_{clock_};
  std::mutex logLock_;
  std::string log_;
};

TEST_F(TimerServiceTest, OneShotFiresOnceAtItsDeadline) {
  const TimerId id = service_.ScheduleOnce(500ms, Append("x"));
  EXPECT_NE(id, 0u);
  Advance(499ms);
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(service_.IsScheduled(id));
  // A deadline equal to the current time counts as due, so the step from 499 to 500 ms fires it.
  Advance(1ms);
  EXPECT_EQ(Log(), "x");
  EXPECT_FALSE(service_.IsScheduled(id));
  Advance(10s);
  EXPECT_EQ(Log(), "x");
}

TEST_F(TimerServiceTest, PeriodicFiresOncePerPeriodUntilCancelled) {
  const TimerId id = service_.Schedule(100ms, 100ms, Append("p"));
  Advance(99ms);
  EXPECT_EQ(Log(), "");
  Advance(1ms);
  Advance(100ms);
  Advance(150ms);  // due at 100, 200 and 300
  EXPECT_EQ(Log(), "ppp");
  Advance(50ms);  // no drift: due at 400, not 450
  EXPECT_EQ(Log(), "pppp");
  // Far behind (a suspended process): one call, then the period counts from now.
  Advance(10s);
  // At 10,400 ms the call due at 500 runs; the deadline after it, 600, is already past, so it
  // becomes 10,500.
  EXPECT_EQ(Log(), "ppppp");
  Advance(99ms);
  EXPECT_EQ(Log(), "ppppp");
  Advance(1ms);
  EXPECT_EQ(Log(), "pppppp");
  EXPECT_TRUE(service_.Cancel(id));
  EXPECT_FALSE(service_.Cancel(id));
  Advance(1s);
  EXPECT_EQ(Log(), "pppppp");
}

TEST_F(TimerServiceTest, FiresByDeadlineThenBySchedulingOrder) {
  service_.ScheduleOnce(20ms, Append("c"));
  service_.ScheduleOnce(10ms, Append("a"));
  service_.ScheduleOnce(10ms, Append("b"));
  const TimerId cancelled = service_.ScheduleOnce(10ms, Append("!"));
  service_.Cancel(cancelled);
  Advance(20ms);
  EXPECT_EQ(Log(), "abc");
}

TEST_F(TimerServiceTest, HandlerMayCancelItsOwnTimerAndAThrowingHandlerHarmsNoOther) {
  std::atomic<TimerId> self{0};
  std::atomic<int> calls{0};
  // The handler reads self, which is assigned only after Schedule returns; the fake clock stands
  // still until Advance, so the handler cannot run before that.
  self = service_.Schedule(10ms, 10ms, [&] {
    ++calls;
    service_.Cancel(self);
  });
  service_.ScheduleOnce(10ms, [] { throw std::runtime_error("handler failed"); });
  service_.ScheduleOnce(15ms, Append("after"));
  Testing::LogCapture log;
  Advance(100ms);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Log(), "after");
  EXPECT_EQ(log.Text(), "[Error] Timer handler failed: handler failed\n");
}

TEST_F(TimerServiceTest, CancelAndWaitReturnsOnlyAfterTheRunningCallEnded) {
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> finished{false};
  const TimerId id = service_.ScheduleOnce(1ms, [&] {
    entered.set_value();
    release.get_future().wait();
    finished = true;
  });
  clock_->Advance(1ms);
  // Sync blocks until the handler returns, so it needs a thread of its own; calling Advance here
  // would deadlock, as release is set only further down.
  std::thread syncer([&] { service_.Sync(); });
  entered.get_future().wait();
  std::thread releaser([&] { release.set_value(); });
  // The one-shot's entry was erased before its call began, so only running_ still names it, and
  // the wait goes by that.
  service_.CancelAndWait(id);
  EXPECT_TRUE(finished);
  releaser.join();
  syncer.join();
}

TEST(TimerServiceSteady, FiresOnTheRealClockAndDropsPendingTimersWhenDestroyed) {
  std::promise<void> fired;
  std::atomic<bool> late{false};
  {
    TimerService service;
    service.ScheduleOnce(1ms, [&] { fired.set_value(); });
    // Still pending when the scope ends: the destructor makes the thread leave its loop without
    // running it.
    service.ScheduleOnce(1h, [&] { late = true; });
    fired.get_future().wait();
  }
  EXPECT_FALSE(late);
}

// The fake clock is the engine's too: monotonic and calendar time move together, in the
// calendar's 100 ns ticks.
TEST(FakeClockTest, AdvanceMovesMonotonicAndCalendarTimeAlike) {
  FakeClock clock;
  clock.SetLocalOffset(9h);
  clock.Advance(1500ms);
  EXPECT_EQ(clock.MonotonicTicks(), 15'000'000);
  EXPECT_EQ(clock.UtcNowTicks(), FakeClock::kDefaultUtcStart + 15'000'000);
  EXPECT_EQ(clock.LocalNowTicks() - clock.UtcNowTicks(), 9 * 3600 * kTicksPerSecond);
}

}  // namespace
}  // namespace Zuq::Comm
