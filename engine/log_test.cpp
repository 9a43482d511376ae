#include "engine/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Zuq::Engine {
namespace {

// The network client's threads may write to the engine log while the main thread reads it.
TEST(EngineLogThreads, WritersOnSeveralThreadsLoseNoLine) {
  EngineLog log;
  std::atomic<int> sunk{0};
  log.SetSink([&](const LogEntry&) { sunk.fetch_add(1, std::memory_order_relaxed); });
  constexpr int kThreads = 4, kLines = 500;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.Info("thread " + std::to_string(t));
    });
  }
  for (int i = 0; i < 100; ++i) (void)log.Contains(LogLevel::Info, "thread 0");
  for (auto& w : writers) w.join();
  EXPECT_EQ(log.Count(LogLevel::Info), static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(sunk.load(), kThreads * kLines);
}

}  // namespace
}  // namespace Zuq::Engine
