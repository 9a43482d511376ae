#pragma once

// Collects the framework logger's lines for as long as it lives, for tests.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/prelude_tmp.h"

namespace Zuq::Comm::Testing {

class LogCapture {
 public:
  LogCapture() {
    Logger::Sink() = [this](const std::string& line) {
      {
        std::lock_guard lock(_lock);
        _lines.push_back(line);
        _threads.push_back(std::this_thread::get_id());
      }
      _changed.notify_all();
    };
  }
  ~LogCapture() { Logger::Sink() = nullptr; }

  std::vector<std::string> Lines() const {
    std::lock_guard lock(_lock);
    return _lines;
  }
  // The thread that wrote each line.
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(_lock);
    return _threads;
  }
  // How many captured lines contain `text`.
  int Count(const std::string& text) const {
    std::lock_guard lock(_lock);
    int n = 0;
    for (const auto& line : _lines) n += line.find(text) != std::string::npos;
    return n;
  }
  // Waits (for an event, not for a time-out) until a line containing `text` arrived; gives up
  // after a generous limit so that a broken build fails instead of hanging.
  bool WaitFor(const std::string& text) {
    std::unique_lock lock(_lock);
    return _changed.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& line : _lines) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  mutable std::mutex _lock;
  std::condition_variable _changed;
  std::vector<std::string> _lines;
  std::vector<std::thread::id> _threads;
};

}  // namespace Zuq::Comm::Testing
