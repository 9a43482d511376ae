#pragma once

// The behaviour of venue-client: signs in, enters an area, walks a circle and reports the users
// around it, until told to stop; then shuts the client down.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "apps/venue-client/options.h"
#include "client/network_client.h"
#include "comm/logger.h"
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
  explicit Console(std::FILE* out = stdout) : out_(out) {}
  void Line(std::string_view text);

 private:
  std::FILE* const out_;
  std::mutex mutex_;  // keeps lines whole
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The framework's log lines, written through the console so they are stamped like the rest. It
// keeps the last error, which is what a connection lost to a fault of the stream died of (the
// connection pump logs the fault, then drops the connection). Any thread.
class FrameworkLog final : public Comm::LogAppender {
 public:
  explicit FrameworkLog(Console& console) : console_(console) {}

  // Replaces the framework's own console appender.
  std::string Signature() const override { return "Console"; }
  void DispatchEvent(const Comm::LogEvent& event) override;
  // The last error logged, in words (empty when there was none); forgotten once taken.
  std::string TakeLastError();

 private:
  Console& console_;
  std::mutex mutex_;
  std::string lastError_;
};

// A framework error as the cause of a lost connection: framing faults in words, anything else as
// it was logged.
std::string CauseOf(std::string_view error);

class Visitor : public Engine::Component {
 public:
  // How long shut-down may take before the program gives up waiting for the servers.
  static constexpr double kShutdownSeconds = 5;
  // A nearby user's movements are reported at most this often.
  static constexpr double kMoveReportSeconds = 1;

  // `stopRequested` is read each frame (a signal handler sets it).
  Visitor(ZuqgNetworkClient::NetworkClient& client, const ProgramOptions& options, Console& console,
          FrameworkLog& frameworkLog, const std::atomic<bool>& stopRequested);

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
  // "lost the API connection", with its cause when the framework logged one.
  std::string Lost(std::string_view connection);
  // A missing answer: the lost API connection when that is why, else "no answer".
  std::string Describe(const ZuqgNetworkClient::Session::ResponsePtr& response);
  void Stop();
  void Walk();
  void WatchNearbyUsers();
  // Says hello to the area once, a moment after the first other user shows up: a client that
  // has only just been told of us shows a line only once it has our record.
  void Greet();
  double Now() const;

  ZuqgNetworkClient::NetworkClient& client_;
  const std::int32_t area_;
  const double runSeconds_;  // 0: no limit
  Console& console_;
  FrameworkLog& frameworkLog_;
  const std::atomic<bool>& stopRequested_;

  Engine::RoutineHandle visit_;
  bool inRoom_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  bool greeted_ = false;
  std::optional<double> greetAt_;  // when the greeting is due
  double walkStartedAt_ = 0;
  std::map<std::int64_t, Seen> seen_;
};

}  // namespace Zuq::VenueClient
