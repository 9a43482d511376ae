#pragma once

// The engine log. Lines are kept in memory (the most recent ones, so tests can read them) and
// handed to the process's one log sink (comm/log_sink.h), which passes this log's lines to the
// sink set here (a program sets one that prints). Safe to write from any thread: the network
// client's threads may log; the log's mutex is its own and guards nothing else.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Zuq::Engine {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

// The message of a caught exception, for a log line ("unknown error" for non-standard ones).
std::string DescribeError(std::exception_ptr error);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class EngineLog {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static constexpr std::size_t kDefaultCapacity = 10'000;

  EngineLog() = default;
  ~EngineLog();
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;

  void Write(LogLevel level, std::string text);
  void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
  void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }

  // A copy of the kept lines, oldest first.
  std::vector<LogEntry> Entries() const;
  // Whether a kept line of `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  std::size_t Count(LogLevel level) const;
  void Clear();

  // The sink of this log's lines; it runs on the writing thread, outside the log's lock.
  void SetSink(Sink sink);
  void SetCapacity(std::size_t lines);

  // A sink that prints "[Level] text" lines to standard error.
  static Sink StderrSink();

 private:
  mutable std::mutex mutex_;
  std::deque<LogEntry> entries_;
  std::size_t capacity_ = kDefaultCapacity;
};

}  // namespace Zuq::Engine
