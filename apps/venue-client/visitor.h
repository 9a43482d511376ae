#pragma once

// The behaviour of venue-client: signs in, enters an area, walks a circle and reports the users
// around it, until told to stop; then shuts the client down.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "apps/venue-client/options.h"
#include "client/network_client.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace Zuq::VenueClient {

// Another user's text as one printable line: control characters (a line break or a terminal
// escape sent to fake or garble our log) are shown as \xNN.
std::string Printable(std::string_view text);

// Writes whole lines to standard output, each stamped with the seconds since the program began.
// Any thread: the client's own log lines come from its dispatcher threads.
class Console {
 public:
  void Line(std::string_view text);

 private:
  std::mutex mutex_;  // keeps lines whole
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class Visitor : public Engine::Component {
 public:
  // How long shut-down may take before the program gives up waiting for the servers.
  static constexpr double kShutdownSeconds = 5;
  // A nearby user's movements are reported at most this often.
  static constexpr double kMoveReportSeconds = 1;

  // `stopRequested` is read each frame (a signal handler sets it).
  Visitor(ZuqgNetworkClient::NetworkClient& client, const ProgramOptions& options, Console& console,
          const std::atomic<bool>& stopRequested);

  // 0 after a clean run, 1 when signing in or entering the area failed or a connection was lost.
  int ExitStatus() const { return failed_ ? 1 : 0; }

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  struct Seen {
    double reportedAt = 0;
    ZuqgNetworkClient::NetworkPlayer::Float3 reportedPosition;
  };

  Engine::Routine Visit();
  Engine::Routine Leave();
  void Fail(const std::string& line);
  void Stop();
  void Walk();
  void WatchNearbyUsers();
  // Says hello to the area once, when the first other user shows up to hear it.
  void Greet();
  double Now() const;

  ZuqgNetworkClient::NetworkClient& client_;
  const std::int32_t area_;
  const double runSeconds_;  // 0: no limit
  Console& console_;
  const std::atomic<bool>& stopRequested_;

  Engine::RoutineHandle visit_;
  bool inRoom_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  bool greeted_ = false;
  double walkStartedAt_ = 0;
  std::map<std::int64_t, Seen> seen_;
};

}  // namespace Zuq::VenueClient
