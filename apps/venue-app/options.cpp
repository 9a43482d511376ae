#include "apps/venue-app/options.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Zuq::VenueApp {

const char* const kUsage =
    R"(Usage: venue-app --hosts FILE (--deep-link URL | --token-file FILE | --local-account) [options]

Runs the whole venue client without a screen: the start-up scene signs in with the account
token of a deep link or of the login page (or, with --local-account, the development start
signs in with the local account), the content gate downloads what is missing, and the main
scene puts the player in the world. It prints the start-up log, every window with its text,
the pages it opens, the remote players it spawns and the chat it receives.

Options:
  --hosts FILE            the host-settings asset (JSON), with an optional "contentCatalog"
                          member: {"KEY": [{"name", "hash", "size", "url"}, ...]}
  --ca-file FILE          trust the PEM certificates of FILE beside the built-in roots
  --common-key-file FILE  the Base64 text of the account service's 32-byte key
  --deep-link URL         the launch URL that carries the token
  --token-file FILE       the token, posted as the login page's message once it shows
  --local-account         start with the development start and the local account
  --data-dir DIR          where preferences, the credential and the content cache live
                          (default: a fresh temporary folder, removed at the end)
  --seconds N             stop after N seconds; 0 runs until SIGINT or SIGTERM (default 0)
  --decline               answer every confirmation with no
  --help                  show this text

Exit status: 0 when the player stood in the world, 1 when it never did, 2 for bad arguments.
Tokens, keys and the account's record are never printed.
)";

namespace {

// The first line of a small text file without surrounding blanks, or none when it cannot be
// read, is empty or is too long to be what it should hold.
std::optional<std::string> FirstLine(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  const auto blank = line.find_last_not_of(" \t\r\n");
  line.erase(blank == std::string::npos ? 0 : blank + 1);
  line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
  constexpr std::size_t kLimit = 8192;
  if (line.empty() || line.size() > kLimit) return std::nullopt;
  return line;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
  ProgramOptions options;
  const auto refuse = &ParsedArguments::Refused;
  if (Programs::AsksForHelp(args)) return ParsedArguments::Help();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (name == "--local-account") {
      options.localAccount = true;
      continue;
    }
    if (name == "--decline") {
      options.decline = true;
      continue;
    }
    static constexpr std::string_view kWithValue[] = {
        "--hosts",      "--ca-file",  "--common-key-file", "--deep-link",
        "--token-file", "--data-dir", "--seconds"};
    if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
      return refuse("unknown option " + std::string(name));
    }
    if (i + 1 >= args.size()) return refuse(std::string(name) + " needs a value");
    const std::string value(args[++i]);
    if (value.empty()) return refuse(std::string(name) + " needs a value");
    if (name == "--hosts") {
      options.hostsFile = value;
    } else if (name == "--ca-file") {
      options.caFile = value;
    } else if (name == "--common-key-file") {
      options.commonKey = FirstLine(value);
      if (!options.commonKey) return refuse("cannot read a key from " + value);
    } else if (name == "--deep-link") {
      if (value.find("://") == std::string::npos) return refuse("--deep-link takes a URL");
      options.deepLink = value;
    } else if (name == "--token-file") {
      options.token = FirstLine(value);
      if (!options.token) return refuse("cannot read a token from " + value);
    } else if (name == "--data-dir") {
      options.dataDir = value;
    } else if (name == "--seconds") {
      const auto seconds = Programs::ParseRunSeconds(value);
      if (!seconds) {
        return refuse("--seconds takes a whole number of seconds, 0 for no limit");
      }
      options.seconds = *seconds;
    }
  }
  if (options.hostsFile.empty()) return refuse("no --hosts given");
  const int starts =
      options.deepLink.has_value() + options.token.has_value() + options.localAccount;
  if (starts != 1) {
    return refuse("give one of --deep-link, --token-file and --local-account");
  }
  return ParsedArguments::Valid(std::move(options));
}

}  // namespace Zuq::VenueApp
