/*
 * Holds the untemplated helpers behind ProgramMain: the stop flag and its signal handler, argument
 * checks, refusals and CA file loading. The handler only sets the flag, and the running program
 * has to poll StopRequested to end in order.
 */
#include "apps/common/program.h"

#include <signal.h>

#include <cstdio>
#include <exception>

#include "comm/cert_store.h"

namespace Zuq::Programs {

namespace {

// Lock-free, so a signal handler may store to it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Restoring the default action applies to the signal that arrived, so the same one sent again
// kills the process.
extern "C" void OnStopSignal(int signal) {
  stopRequested.store(true, std::memory_order_relaxed);
  ::signal(signal, SIG_DFL);
}

}  // namespace

const std::atomic<bool>& StopRequested() {
  return stopRequested;
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

std::optional<std::int64_t> ParseRunSeconds(std::string_view text) {
  const auto seconds = ParseInteger<std::int64_t>(text);
  // The upper bound is 100 * 24 * 3600 = 8,640,000 seconds; that value itself is accepted.
  if (!seconds || *seconds < 0 || *seconds > std::int64_t{100} * 24 * 3600) return std::nullopt;
  return seconds;
}

bool AsksForHelp(const std::vector<std::string_view>& args) {
  for (std::string_view a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

int Refuse(std::string_view program, const std::string& message) {
  // Copied because "%s" needs a terminating null, which a string_view does not promise.
  const std::string name(program);
  std::fprintf(stderr, "%s: %s (see %s --help)\n", name.c_str(), message.c_str(), name.c_str());
  return 2;
}

std::optional<std::string> TrustCaFile(const std::string& caFile) {
  try {
    Zuq::Comm::CertStore::Import(caFile);
  } catch (const std::exception& e) {
    return "cannot use the CA file " + caFile + ": " + e.what();
  }
  return std::nullopt;
}

}  // namespace Zuq::Programs
