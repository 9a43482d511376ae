/*
 * Checks the logger through its public calls by reading back what appenders and a worker hook
 * received. Each test starts with a fresh Capture as the sole appender and compares its "Level
 * message" strings. Threshold, appender list and worker are process-wide, so SetUp puts the first
 * two into a known state and TearDown also takes out a worker.
 */
#include "comm/logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Zuq::Comm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Keeps every event; its signature is given so tests can show replacement by signature.
class Capture : public LogAppender {
 public:
  explicit Capture(std::string signature = "Capture") : signature_(std::move(signature)) {}
  std::string Signature() const override { return signature_; }
  void DispatchEvent(const LogEvent& event) override {
    // Thrown before anything is recorded, so a failing appender keeps no line. The field is read
    // without lock_, so set it before registering the appender.
    if (failWith) throw std::runtime_error(failWith);
    std::lock_guard lock(lock_);
    lines_.push_back(std::string(LevelName(event.Level)) + " " + event.Message);
  }
  std::vector<std::string> Lines() {
    // The logger's lock covers dispatches but not this read, hence a lock of the appender's own.
    std::lock_guard lock(lock_);
    return lines_;
  }
  const char* failWith = nullptr;

 private:
  std::string signature_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// Counts how often its text form is taken.
struct Costly {
  int* calls;
  std::string ToString() const {
    ++*calls;
    return "costly";
  }
};

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::ClearAppenders();
    Logger::Level(LogLevel::Info);
    Logger::AddAppender(capture_);
  }
  void TearDown() override {
    // A test that ends early at a failed ASSERT leaves its worker installed; without this, the
    // next test's lines would go to it.
    Logger::SetWorker(nullptr);
    Logger::ClearAppenders();
    Logger::Level(LogLevel::Info);
  }
  std::shared_ptr<Capture> capture_ = std::make_shared<Capture>();
};

TEST_F(LoggerTest, DefaultThresholdDropsDebugAndFormatsTheRest) {
  int calls = 0;
  Logger::Debug("hidden {0}", Costly{&calls});
  EXPECT_EQ(calls, 0);  // nothing is formatted for a line below the threshold
  Logger::Info("TCP connection to {0} success", "127.0.0.1:80");
  Logger::Warn("{1}-{0} {2} {3}", 1, std::string("b"), -2.5, Costly{&calls});
  Logger::Error("done");
  EXPECT_THAT(capture_->Lines(), ElementsAre("Info TCP connection to 127.0.0.1:80 success",
                                             "Warning b-1 -2.5 costly", "Error done"));
}

TEST_F(LoggerTest, ThresholdErrorSuppressesWarnAndDebugThresholdPassesAll) {
  // Warning is 2 and Error 3, so just Error passes here; Debug is 0, so the later threshold lets
  // every level through.
  Logger::Level(LogLevel::Error);
  EXPECT_EQ(Logger::Level(), LogLevel::Error);
  Logger::Warn("w");
  Logger::Info("i");
  Logger::Error("e");
  Logger::Level(LogLevel::Debug);
  Logger::Debug("d");
  EXPECT_THAT(capture_->Lines(), ElementsAre("Error e", "Debug d"));
}

TEST_F(LoggerTest, TextWithoutArgumentsIsPrintedAsItIs) {
  // Without arguments the text skips FormatText, so its lone '}' is no error; with one, doubled
  // braces shrink to single ones.
  Logger::Info("set {0} {{x}} }");
  Logger::Info("{{x}} {0}", 1);
  EXPECT_THAT(capture_->Lines(), ElementsAre("Info set {0} {{x}} }", "Info {x} 1"));
}

TEST_F(LoggerTest, BadFormatsGiveOneErrorLineWithoutTheArguments) {
  // Three ways to fail: index 1 with a single argument, text that ends inside the placeholder, and
  // a '}' left over after {0}. Each call yields an Error line in place of its own.
  Logger::Info("a {1}", "secret-token");
  Logger::Warn("b {0", 1);
  Logger::Error("c {0}}", 1);
  const auto lines = capture_->Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], MatchesRegex("Error FormatError: .*\\{1\\}.*"));
  EXPECT_THAT(lines[0], HasSubstr("\"a {1}\""));
  for (const auto& line : lines) {
    EXPECT_THAT(line, MatchesRegex("Error FormatError: .*"));
    EXPECT_THAT(line, ::testing::Not(HasSubstr("secret-token")));
  }
}

TEST_F(LoggerTest, AddingTheSameSignatureReplaces) {
  // Has the default signature, the same as capture_, and so pushes it out; "Other" is added beside
  // it.
  auto second = std::make_shared<Capture>();
  auto other = std::make_shared<Capture>("Other");
  Logger::AddAppender(second);
  Logger::AddAppender(other);
  Logger::Info("x");
  EXPECT_TRUE(capture_->Lines().empty());
  EXPECT_THAT(second->Lines(), ElementsAre("Info x"));
  EXPECT_THAT(other->Lines(), ElementsAre("Info x"));
}

TEST_F(LoggerTest, AFailingAppenderIsReportedOnceAndDoesNotSilenceOthers) {
  auto failing = std::make_shared<Capture>("Failing");
  failing->failWith = "disk full";
  // Cleared so that the failing appender comes first and capture_ shows that dispatch goes on past
  // it. It throws again on the Error line about "one", but that second failure is dropped.
  Logger::ClearAppenders();
  Logger::AddAppender(failing);
  Logger::AddAppender(capture_);
  Logger::Info("one {0}", 1);
  Logger::Error("two");  // an unformatted Error line's failure is dropped
  EXPECT_THAT(capture_->Lines(),
              ElementsAre("Info one 1", "Error Log appender failure: disk full", "Error two"));
}

TEST_F(LoggerTest, ALineLoggedInsideAnAppenderIsDropped) {
  struct Reentrant : LogAppender {
    std::string Signature() const override { return "Reentrant"; }
    // Runs while this thread holds the logger's lock; the line is dropped before the lock is
    // tried, so the test ends instead of deadlocking.
    void DispatchEvent(const LogEvent&) override { Logger::Error("inner"); }
  };
  Logger::AddAppender(std::make_shared<Reentrant>());
  Logger::Info("outer");
  EXPECT_THAT(capture_->Lines(), ElementsAre("Info outer"));
}

TEST_F(LoggerTest, AWorkerTakesOverTheWriting) {
  struct Worker : LogWorkerHook {
    void Tell(LogEvent event) override { events.push_back(std::move(event)); }
    std::vector<LogEvent> events;
  };
  auto worker = std::make_shared<Worker>();
  EXPECT_EQ(Logger::SetWorker(worker), nullptr);
  Logger::Info("queued {0}", 7);
  EXPECT_TRUE(capture_->Lines().empty());
  ASSERT_EQ(worker->events.size(), 1u);
  EXPECT_EQ(worker->events[0].Message, "queued 7");
  EXPECT_EQ(Logger::DispatchToAppenders(worker->events[0]), "");
  EXPECT_THAT(capture_->Lines(), ElementsAre("Info queued 7"));
  EXPECT_EQ(Logger::SetWorker(nullptr), worker);
}

TEST_F(LoggerTest, ConsoleAppenderLineAndDefaultRegistration) {
  const LogEvent event{.Level = LogLevel::Warning, .Message = "m"};
  EXPECT_THAT(
      ConsoleLogAppender::FormatLine(event),
      MatchesRegex(
          "\\[Warning\\] [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} m"));
  EXPECT_EQ(ConsoleLogAppender().Signature(), "Console");

  // With the list empty, the next line registers the console appender, whose output lands in the
  // captured stdout, line end included.
  Logger::ClearAppenders();
  ::testing::internal::CaptureStdout();
  Logger::Info("TCP connection to {0} success", "h");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, MatchesRegex("\\[Info\\] [-0-9]+ [:.0-9]+ TCP connection to h success\n"));
}

TEST_F(LoggerTest, LinesOfManyThreadsArriveWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Logger::Info("thread {0} line {1}", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = capture_->Lines();
  // 4 threads times 200 lines. The pattern must match the whole string, so a lost line fails the
  // count and a mixed one the match; order between threads is not checked.
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) EXPECT_THAT(line, MatchesRegex("Info thread [0-3] line [0-9]+"));
}

}  // namespace
}  // namespace Zuq::Comm
