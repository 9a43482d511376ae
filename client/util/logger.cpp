#include "client/util/logger.h"

#include <utility>

namespace ZuqgNetworkClient::util {

Logger& Logger::Instance() {
  static Logger instance;
  return instance;
}

Logger::Hook Logger::PrintImplementations() {
  Logger& self = Instance();
  std::lock_guard guard(self.mutex_);
  return self.printImplementations_;
}

void Logger::PrintImplementations(Hook hook) {
  Logger& self = Instance();
  std::lock_guard guard(self.mutex_);
  self.printImplementations_ = std::move(hook);
}

void Logger::Print(std::string_view message) {
  // The hook is copied out so that it runs without the mutex and may itself print or reset.
  if (Hook hook = PrintImplementations()) hook(std::string(message));
}

}  // namespace ZuqgNetworkClient::util
