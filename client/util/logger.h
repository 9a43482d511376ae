#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace ZuqgNetworkClient::util {

// The client's log sink: the connection sequences write their progress lines here. Nothing in the
// client sets the hook, so the lines are dropped unless the host installs one.
class Logger {
 public:
  using Hook = std::function<void(const std::string&)>;

  static Hook PrintImplementations();
  static void PrintImplementations(Hook hook);

  // Passes the text to the hook on the calling thread; does nothing without a hook.
  static void Print(std::string_view message);

 private:
  static Logger& Instance();

  std::mutex mutex_;  // guards printImplementations_, set on one thread and read on others
  Hook printImplementations_;
};

}  // namespace ZuqgNetworkClient::util
