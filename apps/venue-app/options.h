#pragma once

// The command line of venue-app: the host settings, what the sign-in starts from, where the
// app keeps its data, and how long it runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/program.h"

namespace Zuq::VenueApp {

struct ProgramOptions {
  std::string hostsFile;
  std::optional<std::string> caFile;
  // The Base64 text of the account service's key, read from its file; never printed.
  std::optional<std::string> commonKey;
  // The launch URL, or the token posted as the login page's message; never printed.
  std::optional<std::string> deepLink;
  std::optional<std::string> token;
  bool localAccount = false;
  std::optional<std::string> dataDir;
  std::int64_t seconds = 0;  // 0: until SIGINT or SIGTERM
  bool decline = false;
};

using ParsedArguments = Programs::ParsedArguments<ProgramOptions>;

extern const char* const kUsage;

// Reads the arguments after the program name; the token and key files are read here, so a
// refused one is an argument error like any other.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

}  // namespace Zuq::VenueApp
