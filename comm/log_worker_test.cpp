#include "comm/log_worker.h"

#include <gtest/gtest.h>

#include <thread>

#include "comm/testing/log_capture.h"

namespace Zuq::Comm {
namespace {

using Testing::LogCapture;

// The worker is process-wide and its Stop is final, so this program holds one test.
TEST(LogWorker, WritesOnItsOwnThreadAndStopsWithoutLosingALine) {
  LogCapture log;
  LogWorker::Start();
  LogWorker::Start();  // a second start changes nothing
  EXPECT_TRUE(LogWorker::IsRunning());
  for (int i = 0; i < 100; ++i) Logger::Info("line " + std::to_string(i));
  ASSERT_TRUE(log.WaitFor("line 99"));

  LogWorker::Stop();
  EXPECT_FALSE(LogWorker::IsRunning());
  Logger::Info("after");
  LogWorker::Start();  // final: no second worker
  EXPECT_FALSE(LogWorker::IsRunning());
  Logger::Info("still direct");

  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 105u);
  EXPECT_EQ(lines[0].message, "Tessaran.Logger Starting...");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[1 + i].message, "line " + std::to_string(i));
  EXPECT_EQ(lines[101].message, "Tessaran.Logger Shutting down...");
  EXPECT_EQ(lines[102].message, "Terminate Actor");
  EXPECT_EQ(lines[103].message, "after");
  const auto me = std::this_thread::get_id();
  for (std::size_t i = 0; i <= 102; ++i) EXPECT_NE(lines[i].thread, me) << lines[i].message;
  EXPECT_EQ(lines[103].thread, me);
  EXPECT_EQ(lines[104].thread, me);
}

}  // namespace
}  // namespace Zuq::Comm
