#include "client/util/logger.h"

#include <utility>

#include "comm/log_sink.h"

namespace ZuqgNetworkClient::util {

using Zuq::Comm::LogRecord;
using Zuq::Comm::LogSink;
using Zuq::Comm::LogSource;

Logger::Hook Logger::PrintImplementations() {
  LogSink::Target target = LogSink::TargetOf(LogSource::Client);
  if (!target) return nullptr;
  return [target = std::move(target)](const std::string& line) {
    target(LogRecord{.source = LogSource::Client, .text = line});
  };
}

void Logger::PrintImplementations(Hook hook) {
  LogSink::Target target;
  if (hook) {
    target = [hook = std::move(hook)](const LogRecord& record) { hook(std::string(record.text)); };
  }
  LogSink::SetTarget(LogSource::Client, std::move(target));
}

void Logger::Print(std::string_view message) {
  LogSink::Write(LogRecord{.source = LogSource::Client, .text = message});
}

}  // namespace ZuqgNetworkClient::util
