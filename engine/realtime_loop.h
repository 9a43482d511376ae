#pragma once

// Runs a world in real time for a program: one frame per period of the world's target frame
// rate, each stepped with the real time since the previous one. Frames are scheduled on a fixed
// grid, so sleeping late once does not slow the rate; a loop that falls more than a frame behind
// starts a new grid instead of rushing to catch up.

#include <atomic>
#include <cstdint>

#include "engine/time.h"

namespace Zuq::Engine {

class World;

class RealTimeLoop {
 public:
  // A frame longer than this (a stall in a debugger, say) counts as this much game time.
  static constexpr TimeSpan kMaxDelta = TimeSpan::FromMilliseconds(333);

  explicit RealTimeLoop(World& world) : world_(world) {}

  // Runs until RequestStop or the world's quit request.
  void Run();
  // Runs for `duration` of real time at most.
  void RunFor(TimeSpan duration);
  // Ends the loop after the frame under way; safe from any thread.
  void RequestStop() { stop_.store(true, std::memory_order_relaxed); }

  std::int64_t FramesRun() const { return frames_; }

 private:
  void Loop(std::int64_t maxTicks);

  World& world_;
  std::atomic<bool> stop_{false};
  std::int64_t frames_ = 0;
};

}  // namespace Zuq::Engine
