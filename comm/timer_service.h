#pragma once

// One thread with a heap of deadlines that runs short handlers when they fall due. The state
// machine's time-outs and named timers and the network client's position tick all run here;
// handlers are expected to do little more than tell an actor a message.
//
// Time comes from an injected `Clock`, so tests drive a `FakeClock` and call `Sync()` to have
// everything that is due fired, without sleeping.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "comm/clock.h"

namespace Zuq::Comm {

using TimerId = std::uint64_t;

class TimerService {
 public:
  using Duration = Clock::Duration;
  using Handler = std::function<void()>;

  // The service's thread starts with the first timer, so a service never used runs none; the
  // destructor stops and joins it. Handlers still pending then are dropped unrun.
  explicit TimerService(std::shared_ptr<const Clock> clock = Clock::Steady());
  ~TimerService();
  TimerService(const TimerService&) = delete;
  TimerService& operator=(const TimerService&) = delete;

  // Runs `handler` on the service's thread once `delay` has passed and then, when `period` is
  // positive, once per further period, without drift. A service that fell behind by more than a
  // period (a suspended process, a clock moved far ahead) calls once for all that it missed and
  // counts the next period from then, rather than firing a burst of stale calls.
  // The returned id is never 0.
  TimerId Schedule(Duration delay, Duration period, Handler handler);
  TimerId ScheduleOnce(Duration delay, Handler handler) {
    return Schedule(delay, Duration::zero(), std::move(handler));
  }

  // Keeps the timer from starting again; true when it was still scheduled. Does not wait for a
  // call already running, so it may be used from handlers and under locks handlers take.
  bool Cancel(TimerId id);
  // As `Cancel`, then waits until a call of that timer that is running on the service's thread
  // has returned (not when called from that thread itself).
  bool CancelAndWait(TimerId id);
  bool IsScheduled(TimerId id) const;

  // Makes the service read its clock again and returns once every handler due at the clock's
  // current time has run. Not for use from a handler.
  void Sync();

  const Clock& GetClock() const { return *clock_; }

  // A process-wide service on the steady clock, started on first use and joined at exit.
  static std::shared_ptr<TimerService> Default();

 private:
  struct Entry {
    Clock::TimePoint deadline;
    Duration period;
    std::shared_ptr<Handler> handler;
  };
  struct Due {
    Clock::TimePoint deadline;
    std::uint64_t order;  // keeps timers with equal deadlines in the order they were set
    TimerId id;
    bool operator>(const Due& o) const {
      return deadline != o.deadline ? deadline > o.deadline : order > o.order;
    }
  };

  void Run();
  void Push(TimerId id, Clock::TimePoint deadline);

  const std::shared_ptr<const Clock> clock_;
  mutable std::mutex lock_;
  std::condition_variable wake_;     // the service's thread waits here
  std::condition_variable settled_;  // `Sync` and `CancelAndWait` wait here
  std::map<TimerId, Entry> entries_;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> heap_;
  TimerId nextId_ = 1;
  std::uint64_t nextOrder_ = 0;
  TimerId running_ = 0;
  std::uint64_t syncRequested_ = 0;
  std::uint64_t syncDone_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // started by the first Schedule, under lock_
};

}  // namespace Zuq::Comm
