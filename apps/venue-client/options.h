#pragma once

// The command line of venue-client: what it signs in with, where, and for how long.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/program.h"

namespace Zuq::VenueClient {

struct ProgramOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 12340;
  bool tls = false;
  // A PEM file of roots trusted beside the built-in ones (with tls only).
  std::optional<std::string> caFile;
  std::vector<std::uint8_t> guid;  // 16 bytes
  std::vector<std::uint8_t> key;   // 16 bytes; never printed
  std::int32_t area = -1;          // -1: any area the server picks
  std::int64_t seconds = 0;        // 0: until SIGINT or SIGTERM
};

using ParsedArguments = Programs::ParsedArguments<ProgramOptions>;

extern const char* const kUsage;

// Reads the arguments after the program name. A key file is read here, so a refused one is an
// argument error like any other.
ParsedArguments ParseArguments(const std::vector<std::string_view>& args);

}  // namespace Zuq::VenueClient
