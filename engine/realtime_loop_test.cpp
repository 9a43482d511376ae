/*
 * Drives a RealTimeLoop over a World on the test's own thread and checks its two ways of ending: a
 * stop requested from a second thread, and a quit requested from inside a frame.
 */
#include "engine/realtime_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/world.h"

namespace Zuq::Engine {
namespace {

class FrameCounter : public Component {
 public:
  // Atomic because the loop's thread adds to it while the stopper thread polls it; relaxed order
  // is enough, as no other data is read on the strength of the count.
  std::atomic<int> frames{0};

 protected:
  void OnFrame() override { frames.fetch_add(1, std::memory_order_relaxed); }
};

TEST(RealTimeLoop, AStopRequestFromAnotherThreadEndsTheLoop) {
  WorldOptions options;
  options.clock = std::make_unique<SystemClock>();
  World world(std::move(options));
  world.SetTargetFrameRate(200);
  FrameCounter& counter = world.CreateObject("Counter").AddComponent<FrameCounter>();
  RealTimeLoop loop(world);
  std::thread stopper([&] {
    while (counter.frames.load(std::memory_order_relaxed) < 5) std::this_thread::yield();
    loop.RequestStop();
  });
  loop.Run();
  stopper.join();
  // A lower bound, since more frames may run between the fifth count and the loop noticing the
  // request.
  EXPECT_GE(loop.FramesRun(), 5);
  EXPECT_GT(world.Time().time, TimeSpan{});
}

TEST(RealTimeLoop, AQuitRequestEndsTheLoopAfterItsFrame) {
  World world;
  world.SetTargetFrameRate(0);  // unlimited
  world.FrameHook(FramePhase::BeforeFrame).Add([&] {
    // Asked for before frame 3 does its work, and that frame still counts in FramesRun.
    if (world.Time().frameCount == 3) world.RequestQuit();
  });
  RealTimeLoop loop(world);
  loop.Run();
  EXPECT_EQ(loop.FramesRun(), 3);
}

}  // namespace
}  // namespace Zuq::Engine
