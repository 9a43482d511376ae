#pragma once

// Collects the framework logger's lines for as long as it lives, for tests: it replaces the
// console appender and puts it back when it goes.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/logger.h"

namespace Zuq::Comm::Testing {

class LogCapture {
 public:
  LogCapture() : appender_(std::make_shared<Appender>()) {
    Logger::ClearAppenders();
    Logger::AddAppender(appender_);
  }
  ~LogCapture() { Logger::ClearAppenders(); }

  struct Line {
    LogLevel level;
    std::string message;
    std::thread::id thread;  // the thread that wrote it
  };
  std::vector<Line> Lines() const {
    std::lock_guard lock(appender_->mutex);
    return appender_->lines;
  }
  // How many lines contain `text` (at `level`, when given).
  int Count(const std::string& text) const { return CountAt(text, nullptr); }
  int CountErrors(const std::string& text = "") const {
    LogLevel error = LogLevel::Error;
    return CountAt(text, &error);
  }
  bool Has(LogLevel level, const std::string& text) const { return CountAt(text, &level) > 0; }
  bool HasError(const std::string& text) const { return Has(LogLevel::Error, text); }
  // Every line, one per row, for failure messages.
  std::string Text() const {
    std::string text;
    for (const Line& line : Lines()) {
      text += "[" + std::string(LevelName(line.level)) + "] " + line.message + "\n";
    }
    return text;
  }
  void Clear() {
    std::lock_guard lock(appender_->mutex);
    appender_->lines.clear();
  }
  // Waits until a line containing `text` arrived; gives up after a generous limit.
  bool WaitFor(const std::string& text) {
    std::unique_lock lock(appender_->mutex);
    return appender_->changed.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const Line& line : appender_->lines) {
        if (line.message.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  struct Appender : LogAppender {
    std::string Signature() const override { return "Console"; }
    void DispatchEvent(const LogEvent& event) override {
      {
        std::lock_guard lock(mutex);
        lines.push_back({event.Level, event.Message, std::this_thread::get_id()});
      }
      changed.notify_all();
    }
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Line> lines;
  };

  int CountAt(const std::string& text, const LogLevel* level) const {
    int count = 0;
    for (const Line& line : Lines()) {
      if (level && line.level != *level) continue;
      count += line.message.find(text) != std::string::npos;
    }
    return count;
  }

  std::shared_ptr<Appender> appender_;
};

}  // namespace Zuq::Comm::Testing
