#pragma once

// What the command-line programs share: the stop signals, the one-line refusal of bad
// arguments, and the trusted roots of a CA file.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace Zuq::Programs
