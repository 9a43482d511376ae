#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ZuqgNetworkClient::util {

// The client's log: the connection sequences write their progress lines here. A front door to
// the process's one log sink (comm/log_sink.h): the hook is the sink's target for the client's
// lines. Nothing in the client sets it, so the lines are dropped unless the host installs one.
class Logger {
 public:
  using Hook = std::function<void(const std::string&)>;

  static Hook PrintImplementations();
  static void PrintImplementations(Hook hook);

  // Passes the text to the hook on the calling thread; does nothing without a hook.
  static void Print(std::string_view message);
};

}  // namespace ZuqgNetworkClient::util
