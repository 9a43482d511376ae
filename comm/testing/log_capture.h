#pragma once

// Captures the framework logger's lines for the lifetime of the object.

#include <mutex>
#include <string>
#include <vector>

#include "comm/logger.h"

namespace Zuq::Comm::Testing {

class LogCapture {
 public:
  LogCapture() {
    Logger::sink = [this](const LogEvent& e) {
      std::lock_guard lock(_mutex);
      _lines.push_back({e.Level, e.Message});
    };
  }
  ~LogCapture() { Logger::sink = nullptr; }

  struct Line {
    LogLevel level;
    std::string message;
  };
  std::vector<Line> Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
  }
  bool Has(LogLevel level, const std::string& part) const {
    for (const Line& line : Lines()) {
      if (line.level == level && line.message.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool HasError(const std::string& part) const { return Has(LogLevel::Error, part); }
  std::size_t CountErrors() const {
    std::size_t count = 0;
    for (const Line& line : Lines()) count += line.level == LogLevel::Error;
    return count;
  }
  std::string Text() const {
    std::string text;
    for (const Line& line : Lines()) text += line.message + "\n";
    return text;
  }
  void Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
  }

 private:
  mutable std::mutex _mutex;
  std::vector<Line> _lines;
};

}  // namespace Zuq::Comm::Testing
