#pragma once

// What the command-line programs share: the shape of their parsed arguments, the entry that
// answers help, refuses bad arguments and trusts a CA file before the run, the stop signals, the
// one-line refusal of bad arguments, and the trusted roots of a CA file.

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zuq::Programs {

// Set once SIGINT or SIGTERM has arrived (after InstallStopSignals); a second one ends the
// program at once, should its shut-down hang. A reader of the output that goes away does not
// end the program.
const std::atomic<bool>& StopRequested();
void InstallStopSignals();

// "<program>: <message> (see <program> --help)" on standard error; returns the status 2.
int Refuse(std::string_view program, const std::string& message);

// Trusts the PEM certificates of `caFile` beside the built-in roots; the reason when it cannot.
std::optional<std::string> TrustCaFile(const std::string& caFile);

// The whole number `text` spells out in full, or none.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value of --seconds: 0 (no limit) up to a hundred days, which keeps the deadline
// arithmetic well away from overflow; none otherwise.
std::optional<std::int64_t> ParseRunSeconds(std::string_view text);

// A program's arguments as its parser reads them: valid options, a request for help, or the
// one-line reason they are refused.
template <class Options>
struct ParsedArguments {
  std::optional<Options> options;  // set when the arguments are valid and help was not asked
  bool help = false;
  std::string error;  // one line, set when the arguments are refused

  static ParsedArguments Help() {
    ParsedArguments out;
    out.help = true;
    return out;
  }
  static ParsedArguments Refused(std::string message) {
    ParsedArguments out;
    out.error = std::move(message);
    return out;
  }
  static ParsedArguments Valid(Options options) {
    ParsedArguments out;
    out.options = std::move(options);
    return out;
  }
};

// Whether "--help" or "-h" stands anywhere among the arguments: help is given whatever else is
// wrong with them.
bool AsksForHelp(const std::vector<std::string_view>& args);

// The entry of every program: help on standard output, a refusal of bad arguments or of the CA
// file (status 2), then the stop signals and the run; an error escaping the run is its last line
// (status 1). `Options` carries the optional `caFile`.
template <class Options, class Run>
int ProgramMain(std::string_view program, const char* usage, int argc, char** argv,
                ParsedArguments<Options> (*parse)(const std::vector<std::string_view>&), Run run) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedArguments<Options> parsed = parse(args);
  if (parsed.help) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (!parsed.options) return Refuse(program, parsed.error);
  const Options& options = *parsed.options;
  if (options.caFile) {
    if (auto refused = TrustCaFile(*options.caFile)) return Refuse(program, *refused);
  }
  InstallStopSignals();
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), e.what());
    return 1;
  }
}

}  // namespace Zuq::Programs
