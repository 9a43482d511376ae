#pragma once

// The communication framework's own logger. Lines below the threshold (`Info` at start) are
// dropped before anything is formatted; the others go to every registered appender, by default
// one console appender that prints "[Level] time message" to standard output, synchronously on
// the thread that logs.
//
//   Logger::Info("TCP connection to {0} success", endPoint);
//
// Format texts use "{0}", "{1}", ... placeholders ("{{" and "}}" for braces); a call with no
// arguments prints its text as it is. The logger prints what it is given and adds nothing of
// the arguments' on its own: a format failure is reported with the format text, never the
// argument values.
//
// A background worker can take over the writing: `SetWorker` hands every event to it, and the
// worker's thread calls `DispatchToAppenders`.

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "comm/to_text.h"

namespace Zuq::Comm {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// "Debug", "Info", "Warning" or "Error".
std::string_view LevelName(LogLevel level);

struct LogEvent {
  std::chrono::system_clock::time_point Time = std::chrono::system_clock::now();
  LogLevel Level = LogLevel::Info;
  std::string Message;
};

class LogAppender {
 public:
  virtual ~LogAppender() = default;
  // Identifies the kind of appender: adding one replaces those of the same signature.
  virtual std::string Signature() const = 0;
  // Writes one event; called under the logger's lock, one event at a time.
  virtual void DispatchEvent(const LogEvent& event) = 0;
};

// Prints "[{0}] {1} {2}" lines (level name, local time, message) to standard output.
class ConsoleLogAppender : public LogAppender {
 public:
  std::string Signature() const override { return "Console"; }
  void DispatchEvent(const LogEvent& event) override;
  // The line it prints, without the line end; the time reads "2026-12-26 08:57:03.042".
  static std::string FormatLine(const LogEvent& event);
};

// Where the events go when a worker has taken over the writing.
class LogWorkerHook {
 public:
  virtual ~LogWorkerHook() = default;
  virtual void Tell(LogEvent event) = 0;
};

namespace Detail {

// One argument of a log call, formatted only when the line is written.
struct LogArg {
  const void* value;
  void (*append)(std::string& out, const void* value);
};

template <class T>
LogArg MakeLogArg(const T& value) {
  return {&value,
          [](std::string& out, const void* v) { AppendText(out, *static_cast<const T*>(v)); }};
}

// `format` with its "{n}" placeholders replaced; throws FormatError for a placeholder without an
// argument or a stray brace.
std::string FormatText(std::string_view format, std::span<const LogArg> args);

}  // namespace Detail

class Logger {
 public:
  static LogLevel Level() noexcept {
    return static_cast<LogLevel>(level_.load(std::memory_order_relaxed));
  }
  static void Level(LogLevel level) noexcept {
    level_.store(static_cast<int>(level), std::memory_order_relaxed);
  }
  static bool IsEnabled(LogLevel level) noexcept {
    return static_cast<int>(level) >= level_.load(std::memory_order_relaxed);
  }

  template <class... Args>
  static void Debug(std::string_view format, const Args&... args) {
    Log(LogLevel::Debug, format, args...);
  }
  template <class... Args>
  static void Info(std::string_view format, const Args&... args) {
    Log(LogLevel::Info, format, args...);
  }
  template <class... Args>
  static void Warn(std::string_view format, const Args&... args) {
    Log(LogLevel::Warning, format, args...);
  }
  template <class... Args>
  static void Error(std::string_view format, const Args&... args) {
    Log(LogLevel::Error, format, args...);
  }

  // Removes every appender with the same signature, then appends `appender`.
  static void AddAppender(std::shared_ptr<LogAppender> appender);
  // Removes every appender; the next line written registers a console appender again.
  static void ClearAppenders();

  // Hands every later event to `worker` instead of writing it here (null: write here again);
  // answers the worker it replaces.
  static std::shared_ptr<LogWorkerHook> SetWorker(std::shared_ptr<LogWorkerHook> worker);
  // Writes `event` to every appender in order, registering a console appender when none is
  // registered; for the worker's thread. Answers the text of the first appender failure, empty
  // when every appender succeeded.
  static std::string DispatchToAppenders(const LogEvent& event);
  // The framework's lines as the one log sink (comm/log_sink.h) hands them here: to the worker
  // when one is set, else to the appenders. Answers the text of a failure, empty on success.
  static std::string DispatchLine(LogLevel level, std::string_view text);

 private:
  template <class... Args>
  static void Log(LogLevel level, std::string_view format, const Args&... args) {
    if (!IsEnabled(level)) return;
    if constexpr (sizeof...(Args) == 0) {
      Write(level, format);
    } else {
      const std::array<Detail::LogArg, sizeof...(Args)> packed{Detail::MakeLogArg(args)...};
      WriteFormatted(level, format, packed);
    }
  }
  static void Write(LogLevel level, std::string_view text);
  static void WriteFormatted(LogLevel level, std::string_view format,
                             std::span<const Detail::LogArg> args);

  static inline std::atomic<int> level_{static_cast<int>(LogLevel::Info)};
};

}  // namespace Zuq::Comm
