/*
 * Steps a world against the steady clock until a stop, a quit request or the time limit, sleeping
 * between frames when a target rate is set.
 */
#include "engine/realtime_loop.h"

#include <chrono>
#include <limits>
#include <thread>

#include "engine/world.h"

namespace Zuq::Engine {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t TicksBetween(Clock::time_point a, Clock::time_point b) {
  // A tick is 100 ns; the remainder is cut off.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count() / 100;
}

}  // namespace

void RealTimeLoop::Run() {
  Loop(std::numeric_limits<std::int64_t>::max());
}

void RealTimeLoop::RunFor(TimeSpan duration) {
  Loop(duration.ticks);
}

void RealTimeLoop::Loop(std::int64_t maxTicks) {
  // A stop requested before this line is forgotten.
  stop_.store(false, std::memory_order_relaxed);
  const Clock::time_point start = Clock::now();
  Clock::time_point previous = start;
  Clock::time_point next = start;
  while (!stop_.load(std::memory_order_relaxed) && !world_.IsQuitRequested()) {
    int rate = world_.TargetFrameRate();
    if (rate > 0) {
      auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
      next += period;
      Clock::time_point now = Clock::now();
      // At 50 frames a second the period is 20 ms, so being 25 ms late restarts the grid, while 15
      // ms late keeps it and the sleep returns at once.
      if (now > next + period) {
        next = now;  // fell behind by more than a frame: start a new grid
      } else {
        std::this_thread::sleep_until(next);
      }
    }
    Clock::time_point frameStart = Clock::now();
    // Checked after the sleep, so no frame starts past the limit.
    if (TicksBetween(start, frameStart) > maxTicks) break;
    TimeSpan dt{TicksBetween(previous, frameStart)};
    if (dt > kMaxDelta) dt = kMaxDelta;
    previous = frameStart;
    world_.Step(dt);
    ++frames_;
  }
}

}  // namespace Zuq::Engine
