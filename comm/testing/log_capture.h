#pragma once

// Collects the framework logger's lines, as "[Level] message", for as long as it lives; for
// tests. It is the only appender meanwhile.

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
  LogCapture() {
    Logger::ClearAppenders();
    Logger::AddAppender(_appender);
  }
  ~LogCapture() { Logger::ClearAppenders(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard lock(_appender->lock);
    return _appender->lines;
  }
  // The thread that wrote each line.
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(_appender->lock);
    return _appender->threads;
  }
  // How many captured lines contain `text`.
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : Lines()) n += line.find(text) != std::string::npos;
    return n;
  }
  // Waits (for an event, not for a time-out) until a line containing `text` arrived; gives up
  // after a generous limit so that a broken build fails instead of hanging.
  bool WaitFor(const std::string& text) {
    std::unique_lock lock(_appender->lock);
    return _appender->changed.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& line : _appender->lines) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  struct Appender final : LogAppender {
    std::string Signature() const override { return "Capture"; }
    void DispatchEvent(const LogEvent& event) override {
      {
        std::lock_guard guard(lock);
        lines.push_back("[" + std::string(LevelName(event.Level)) + "] " + event.Message);
        threads.push_back(std::this_thread::get_id());
      }
      changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
  };
  const std::shared_ptr<Appender> _appender = std::make_shared<Appender>();
};

}  // namespace Zuq::Comm::Testing
