#include "engine/log.h"

#include <cstdio>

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

std::string DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void EngineLog::Write(LogLevel level, std::string text) {
  std::shared_ptr<const Sink> sink;
  LogEntry entry{level, std::move(text)};
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
    if (capacity_ > 0) {
      if (entries_.size() >= capacity_) entries_.pop_front();
      entries_.push_back(entry);
    }
  }
  if (sink && *sink) (*sink)(entry);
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
  auto shared = std::make_shared<const Sink>(std::move(sink));
  std::lock_guard lock(mutex_);
  sink_ = std::move(shared);
}

void EngineLog::SetCapacity(std::size_t lines) {
  std::lock_guard lock(mutex_);
  capacity_ = lines;
  while (entries_.size() > capacity_) entries_.pop_front();
}

EngineLog::Sink EngineLog::StderrSink() {
  return [](const LogEntry& e) {
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(ToString(e.level).size()),
                 ToString(e.level).data(), e.text.c_str());
  };
}

}  // namespace Zuq::Engine
