#pragma once

// The one sink of every log line of the process. Each logger the system names is a thin front
// door to it: the framework's `Logger`, the client's `util::Logger`, the real-time protocol's
// `ZuqLog::WriteLog` and the engine's `EngineLog`. A line carries the door it came through (its
// source); the framework's lines go to the framework's appenders, the others to the target set
// for their source (the host's hook), on the writing thread and outside the sink's lock, and are
// dropped when none is set.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "comm/logger.h"

namespace Zuq::Comm {

enum class LogSource : std::uint8_t { Framework, Client, Realtime, Engine };

struct LogRecord {
  LogSource source = LogSource::Framework;
  LogLevel level = LogLevel::Info;
  // The caller's own level number, for a door that has one (the real-time log's 19).
  std::int32_t code = 0;
  std::string_view text;
};

class LogSink {
 public:
  using Target = std::function<void(const LogRecord&)>;
  // Identifies one target that was set; 0 is never issued.
  using Ticket = std::uint64_t;

  // Writes one line. A framework line goes to the appenders (see Logger) and answers the text of
  // a failure there, empty on success; any other line goes to the target of its source and
  // `origin` (a target set for no origin takes every origin's lines), and answers empty.
  static std::string Write(const LogRecord& record, const void* origin = nullptr);

  // Sets the target of `source` lines from `origin` (none: from anywhere), replacing the one set
  // before for them; a null target removes it. Not for the framework's lines.
  static Ticket SetTarget(LogSource source, Target target, const void* origin = nullptr);
  // Removes the target of that ticket, when it is still set.
  static void ClearTarget(Ticket ticket);
  // The target `source` lines from `origin` go to, or null.
  static Target TargetOf(LogSource source, const void* origin = nullptr);
};

}  // namespace Zuq::Comm
