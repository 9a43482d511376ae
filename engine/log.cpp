/*
 * Keeps a bounded, mutex-guarded queue of log lines and forwards each line to the process-wide
 * Comm::LogSink under the Engine source. Write stores a line first and then forwards it, passing
 * this log's address. SetSink registers a target with the same address, and that target turns each
 * record back into a LogEntry for the caller's sink.
 */
#include "engine/log.h"

#include <cstdio>
#include <utility>

#include "comm/log_sink.h"

namespace Zuq::Engine {

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "Info";
    case LogLevel::Warning:
      return "Warning";
    case LogLevel::Error:
      return "Error";
  }
  return "?";
}

// An exception_ptr can be examined only by rethrowing it; `error` must not be null.
std::string DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

namespace {

Comm::LogLevel ToSinkLevel(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return Comm::LogLevel::Warning;
    case LogLevel::Error:
      return Comm::LogLevel::Error;
    case LogLevel::Info:
      break;
  }
  return Comm::LogLevel::Info;
}

LogLevel FromSinkLevel(Comm::LogLevel level) {
  switch (level) {
    case Comm::LogLevel::Warning:
      return LogLevel::Warning;
    case Comm::LogLevel::Error:
      return LogLevel::Error;
    // Debug has no engine level of its own and becomes Info.
    case Comm::LogLevel::Debug:
    case Comm::LogLevel::Info:
      break;
  }
  return LogLevel::Info;
}

}  // namespace

EngineLog::~EngineLog() {
  Comm::LogSink::SetTarget(Comm::LogSource::Engine, nullptr, this);
}

void EngineLog::Write(LogLevel level, std::string text) {
  {
    // The lock covers only the queue and is released before the sink call, so a sink that reads or
    // writes this log does not deadlock on the non-recursive mutex.
    std::lock_guard lock(mutex_);
    // With capacity 0 nothing is kept, but the line still goes to the sink.
    if (capacity_ > 0) {
      if (entries_.size() >= capacity_) entries_.pop_front();
      // Copied, not moved: the sink call below still reads `text`.
      entries_.push_back(LogEntry{level, text});
    }
  }
  Comm::LogSink::Write(
      {.source = Comm::LogSource::Engine, .level = ToSinkLevel(level), .text = text}, this);
}

std::vector<LogEntry> EngineLog::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

bool EngineLog::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_) {
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::size_t EngineLog::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& e : entries_) n += e.level == level;
  return n;
}

void EngineLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void EngineLog::SetSink(Sink sink) {
  Comm::LogSink::Target target;
  // An empty sink leaves the target empty, which makes the same call as the destructor.
  if (sink) {
    target = [sink = std::move(sink)](const Comm::LogRecord& record) {
      sink(LogEntry{FromSinkLevel(record.level), std::string(record.text)});
    };
  }
  Comm::LogSink::SetTarget(Comm::LogSource::Engine, std::move(target), this);
}

void EngineLog::SetCapacity(std::size_t lines) {
  std::lock_guard lock(mutex_);
  // Shrinking drops the oldest lines at once: going from 3 lines to capacity 2 keeps the last two.
  capacity_ = lines;
  while (entries_.size() > capacity_) entries_.pop_front();
}

EngineLog::Sink EngineLog::StderrSink() {
  return [](const LogEntry& e) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(ToString(e.level).size()),
                 ToString(e.level).data(), e.text.c_str());
  };
}

}  // namespace Zuq::Engine
