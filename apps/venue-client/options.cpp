#include "apps/venue-client/options.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace Zuq::VenueClient {

const char* const kUsage = R"(Usage: venue-client --guid HEX (--key HEX | --key-file FILE) [options]

Signs in to a venue, enters an area, walks a small circle, greets the first user it meets in the
area's chat and logs the users around it and the chat it receives.

Options:
  --host ADDRESS      the login server's address (default 127.0.0.1)
  --port N            the login server's port (default 12340)
  --tls               speak TLS to every server
  --ca-file FILE      with --tls: trust the PEM certificates of FILE beside the built-in roots
  --guid HEX          the account's GUID: 16 bytes as 32 hex digits
  --key HEX           the account's key: 16 bytes as 32 hex digits (visible to other local
                      users while the program runs; prefer --key-file)
  --key-file FILE     read the key's 32 hex digits from FILE
  --area ID           the area to enter; -1 lets the server choose (default -1)
  --seconds N         stop after N seconds; 0 runs until SIGINT or SIGTERM (default 0)
  --help              show this text

Exit status: 0 after a clean run, 1 when signing in or entering the area failed or a connection
was lost, 2 for bad arguments. The key and the tokens are never logged.
)";

namespace {

std::optional<std::vector<std::uint8_t>> ParseHex16(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  std::vector<std::uint8_t> bytes(16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char* first = hex.data() + 2 * i;
    const auto [end, ec] = std::from_chars(first, first + 2, bytes[i], 16);
    if (ec != std::errc() || end != first + 2) return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  // A key file holds one line; anything much longer is not one.
  constexpr std::size_t kLimit = 256;
  text.resize(kLimit + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string_view TrimSpace(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
  ProgramOptions options;
  bool haveGuid = false;
  bool haveKey = false;
  const auto refuse = &ParsedArguments::Refused;
  if (Programs::AsksForHelp(args)) return ParsedArguments::Help();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (name == "--tls") {
      options.tls = true;
      continue;
    }
    static constexpr std::string_view kWithValue[] = {
        "--host", "--port", "--ca-file", "--guid", "--key", "--key-file", "--area", "--seconds"};
    if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
      return refuse("unknown option " + std::string(name));
    }
    if (i + 1 >= args.size()) return refuse(std::string(name) + " needs a value");
    const std::string_view value = args[++i];
    if (name == "--host") {
      if (value.empty()) return refuse("--host needs an address");
      options.host = std::string(value);
    } else if (name == "--port") {
      const auto port = Programs::ParseInteger<std::uint16_t>(value);
      if (!port || *port == 0) return refuse("--port takes a port number from 1 to 65535");
      options.port = *port;
    } else if (name == "--ca-file") {
      options.caFile = std::string(value);
    } else if (name == "--guid") {
      auto guid = ParseHex16(value);
      if (!guid) return refuse("--guid takes 16 bytes as 32 hex digits");
      options.guid = std::move(*guid);
      haveGuid = true;
    } else if (name == "--key") {
      auto key = ParseHex16(value);
      if (!key) return refuse("--key takes 16 bytes as 32 hex digits");
      options.key = std::move(*key);
      haveKey = true;
    } else if (name == "--key-file") {
      const auto text = ReadSmallFile(std::string(value));
      if (!text) return refuse("cannot read the key file " + std::string(value));
      auto key = ParseHex16(TrimSpace(*text));
      if (!key)
        return refuse("the key file " + std::string(value) + " does not hold 32 hex digits");
      options.key = std::move(*key);
      haveKey = true;
    } else if (name == "--area") {
      const auto area = Programs::ParseInteger<std::int32_t>(value);
      if (!area || (*area <= 0 && *area != -1)) {
        return refuse("--area takes a positive area id, or -1 for any");
      }
      options.area = *area;
    } else if (name == "--seconds") {
      const auto seconds = Programs::ParseRunSeconds(value);
      if (!seconds) {
        return refuse("--seconds takes a whole number of seconds, 0 for no limit");
      }
      options.seconds = *seconds;
    }
  }
  if (!haveGuid) return refuse("no --guid given");
  if (!haveKey) return refuse("no --key or --key-file given");
  if (options.caFile && !options.tls) return refuse("--ca-file needs --tls");
  return ParsedArguments::Valid(std::move(options));
}

}  // namespace Zuq::VenueClient
