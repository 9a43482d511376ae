// The real-time loop's rate, measured against the wall clock. Bounded (5 s) and meaningful only
// on an idle machine, so it is skipped when the CI environment variable is set.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/realtime_loop.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

TEST(RealTimeLoopTiming, HoldsSixtyFramesPerSecondWithinFivePercentOverFiveSeconds) {
  if (std::getenv("CI")) GTEST_SKIP() << "timing is not measured under CI";
  WorldOptions options;
  options.clock = std::make_unique<SystemClock>();
  World world(std::move(options));
  world.SetTargetFrameRate(60);
  RealTimeLoop loop(world);
  auto start = std::chrono::steady_clock::now();
  loop.RunFor(TimeSpan::FromSeconds(5));
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double rate = static_cast<double>(loop.FramesRun()) / elapsed;
  std::printf("%lld frames in %.3f s: %.2f frames per second\n",
              static_cast<long long>(loop.FramesRun()), elapsed, rate);
  EXPECT_NEAR(rate, 60.0, 3.0) << loop.FramesRun() << " frames in " << elapsed << " s";
  EXPECT_NEAR(world.Time().Seconds(), elapsed, 0.25) << "game time follows real time";
}

}  // namespace
}  // namespace Zuq::Engine
