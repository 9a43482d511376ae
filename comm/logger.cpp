/*
 * Carries accepted log calls to the appenders or to the installed worker. A call's text, formatted
 * first when it has arguments, goes out through the log sink, comes back in DispatchLine and
 * reaches Dispatch, which chooses between worker and appenders under one process-wide lock.
 * Appender failures travel back as text, empty meaning success, and Report sends them as an Error
 * line straight to Dispatch.
 */
#include "comm/logger.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <vector>

#include "comm/errors.h"
#include "comm/log_sink.h"

namespace Zuq::Comm {

namespace {

// The logger's state, made on first use and never destroyed, so that a line logged while the
// process shuts down still finds it. The lock guards the appender list and the worker, and is
// held while one event is dispatched, so lines of different threads come out whole.
struct LoggerState {
  std::mutex lock;
  std::vector<std::shared_ptr<LogAppender>> appenders;
  std::shared_ptr<LogWorkerHook> worker;
};

LoggerState& State() {
  static LoggerState* state = new LoggerState;
  return *state;
}

// Set while this thread dispatches: a line logged from inside an appender is dropped rather
// than deadlocking on the lock or recursing without end.
thread_local bool t_dispatching = false;

std::string FailureText(const char* kind, std::string_view what) {
  std::string text(kind);
  text += ": ";
  text += what;
  return text;
}

// Calls every appender in order; answers the first failure's text.
std::string DispatchLocked(LoggerState& state, const LogEvent& event) {
  // Checked at each dispatch, so the console returns after ClearAppenders, while an appender added
  // before the first line keeps it out.
  if (state.appenders.empty()) state.appenders.push_back(std::make_shared<ConsoleLogAppender>());
  std::string failure;
  t_dispatching = true;
  for (const auto& appender : state.appenders) {
    // Caught per appender, so that a throwing one neither keeps the event from those after it nor
    // skips the reset of t_dispatching, which would leave this thread's later lines dropped.
    try {
      appender->DispatchEvent(event);
    } catch (const std::exception& e) {
      if (failure.empty()) failure = FailureText("Log appender failure", e.what());
    } catch (...) {
      if (failure.empty()) failure = "Log appender failure";
    }
  }
  t_dispatching = false;
  return failure;
}

// Dispatches one event; answers the failure's text, empty on success.
std::string Dispatch(LogEvent event) {
  // Tested before the lock, which a dispatching thread already holds. The empty answer counts as
  // success, so the dropped line raises no report.
  if (t_dispatching) return {};
  LoggerState& state = State();
  std::shared_ptr<LogWorkerHook> worker;
  {
    std::lock_guard lock(state.lock);
    if (!state.worker) return DispatchLocked(state, event);
    // The copy keeps the hook alive if SetWorker replaces it meanwhile, and lets Tell run without
    // the lock: a hook may write the event itself through DispatchToAppenders, which takes this
    // same non-recursive lock.
    worker = state.worker;
  }
  try {
    worker->Tell(std::move(event));
  } catch (const std::exception& e) {
    return FailureText("Log worker failure", e.what());
  }
  return {};
}

// Reports a failure of writing a line as an Error line; a failure of that line is dropped.
void Report(const std::string& failure) {
  if (!failure.empty()) Dispatch(LogEvent{.Level = LogLevel::Error, .Message = failure});
}

}  // namespace

std::string_view LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "Debug";
    case LogLevel::Info:
      return "Info";
    case LogLevel::Warning:
      return "Warning";
    case LogLevel::Error:
      return "Error";
  }
  return "Unknown";
}

std::string ConsoleLogAppender::FormatLine(const LogEvent& event) {
  using namespace std::chrono;
  const auto since = event.Time.time_since_epoch();
  const std::time_t seconds = duration_cast<std::chrono::seconds>(since).count();
  // The part left over from whole seconds: 1042 ms since the epoch gives 42, printed as "042".
  const auto millis = duration_cast<milliseconds>(since).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char time[64];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis < 0 ? millis + 1000 : millis));
  std::string line;
  line.reserve(event.Message.size() + 48);
  line += '[';
  line += LevelName(event.Level);
  line += "] ";
  line += time;
  line += ' ';
  line += event.Message;
  return line;
}

void ConsoleLogAppender::DispatchEvent(const LogEvent& event) {
  std::string line = FormatLine(event);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

namespace Detail {

std::string FormatText(std::string_view format, std::span<const LogArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      // A pair gives one brace. In "c {0}}" the placeholder has already used the first brace, so
      // the last stands alone and throws.
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw FormatError("Input string was not in a correct format: stray '}' in \"" +
                        std::string(format) + "\"");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    std::size_t index = 0;
    std::size_t j = i + 1;
    bool digits = false;
    // Stops taking digits once index exceeds the argument count, so a long number cannot overflow.
    // With one argument, "{1}" reads 1 and fails the range check below, while "{25}" stops after
    // the 2 and fails as malformed, because a digit stands where '}' must.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && index < args.size() + 1) {
      index = index * 10 + static_cast<std::size_t>(format[j] - '0');
      digits = true;
      ++j;
    }
    if (!digits || j >= format.size() || format[j] != '}') {
      throw FormatError("Input string was not in a correct format: \"" + std::string(format) +
                        "\"");
    }
    if (index >= args.size()) {
      throw FormatError("Index (zero based) must be less than the size of the argument list: {" +
                        std::to_string(index) + "} with " + std::to_string(args.size()) +
                        " argument(s) in \"" + std::string(format) + "\"");
    }
    args[index].append(out, args[index].value);
    i = j;
  }
  return out;
}

}  // namespace Detail

std::string Logger::DispatchLine(LogLevel level, std::string_view text) {
  return Dispatch(LogEvent{.Level = level, .Message = std::string(text)});
}

void Logger::Write(LogLevel level, std::string_view text) {
  std::string failure = LogSink::Write({.level = level, .text = text});
  // The failure of an Error line is not reported here, as the report would be one more Error line.
  if (level != LogLevel::Error) Report(failure);
}

void Logger::WriteFormatted(LogLevel level, std::string_view format,
                            std::span<const Detail::LogArg> args) {
  std::string message;
  try {
    message = Detail::FormatText(format, args);
  } catch (const std::exception& e) {
    Report(FailureText("FormatError", e.what()));
    return;
  }
  // Unlike in Write, a failed Error line is reported too. Report ignores the answer of its own
  // dispatch, so at most one extra line follows.
  Report(LogSink::Write({.level = level, .text = message}));
}

void Logger::AddAppender(std::shared_ptr<LogAppender> appender) {
  LoggerState& state = State();
  const std::string signature = appender->Signature();
  std::lock_guard lock(state.lock);
  // The new appender goes to the end of the list, so replacing one also moves it behind the
  // others.
  std::erase_if(state.appenders, [&](const auto& a) { return a->Signature() == signature; });
  state.appenders.push_back(std::move(appender));
}

void Logger::ClearAppenders() {
  LoggerState& state = State();
  std::lock_guard lock(state.lock);
  state.appenders.clear();
}

std::shared_ptr<LogWorkerHook> Logger::SetWorker(std::shared_ptr<LogWorkerHook> worker) {
  LoggerState& state = State();
  std::lock_guard lock(state.lock);
  // A thread that copied the old hook in Dispatch may still tell it an event after this swap.
  std::swap(state.worker, worker);
  return worker;
}

// Goes past the worker even while one is set; otherwise the worker's thread would hand each event
// back to itself.
std::string Logger::DispatchToAppenders(const LogEvent& event) {
  LoggerState& state = State();
  std::lock_guard lock(state.lock);
  return DispatchLocked(state, event);
}

}  // namespace Zuq::Comm
