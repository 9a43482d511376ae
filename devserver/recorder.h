// What the development server saw: every connection, request and framing fault, in arrival order,
// for tests to assert on. Thread-safe; tests can wait for a condition with a deadline.
//
// A recorder keeps everything it is given, so it is off unless the server's options turn it on
// (`ServerOptions::record`): a long run then costs no memory. Reading an off recorder is a mistake
// in the test and throws std::logic_error, rather than waiting for what can never come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devserver/wire.h"

namespace Zuq::DevServer {

// Web is the HTTPS role of the account web service and the content host.
enum class Role : std::uint8_t { Login, Api, Realtime, Web };
const char* RoleName(Role role);

enum class EventKind : std::uint8_t { Connected, Request, FrameError, Closed };

struct Record {
  std::chrono::steady_clock::time_point at;
  EventKind kind = EventKind::Request;
  Role role = Role::Login;
  std::uint64_t connection = 0;
  std::int64_t uid = 0;  // the user the connection is bound to, 0 before sign-in
  std::int16_t command = 0;
  std::int64_t id = 0;  // the request id (the header's timestamp)
  Bytes body;           // the request's bytes after its 10-byte header
  std::string note;     // for faults and closes: what happened
};

class Recorder {
 public:
  using Predicate = std::function<bool(const std::vector<Record>&)>;

  explicit Recorder(bool enabled = true) : enabled_(enabled) {}

  bool enabled() const { return enabled_; }
  // Keeps `record` when the recorder is on; does nothing otherwise.
  void Add(Record record);
  void Clear();

  std::vector<Record> All() const;
  // Requests of one role, optionally of one command, in arrival order.
  std::vector<Record> Requests(Role role, std::optional<std::int16_t> command = {}) const;
  std::size_t Count(Role role, EventKind kind, std::optional<std::int16_t> command = {}) const;

  // Waits until `predicate` holds over all records or `timeout` passes; answers whether it held.
  // The predicate runs under the recorder's lock: it must not call the recorder or the server.
  bool WaitFor(const Predicate& predicate, std::chrono::milliseconds timeout) const;
  // Waits for the `nth` (from 0) request of `command` on `role`.
  std::optional<Record> WaitForRequest(Role role, std::int16_t command,
                                       std::chrono::milliseconds timeout,
                                       std::size_t nth = 0) const;
  bool WaitForEvent(Role role, EventKind kind, std::chrono::milliseconds timeout,
                    std::size_t count = 1) const;

 private:
  void RequireEnabled() const;

  const bool enabled_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Record> records_;
};

}  // namespace Zuq::DevServer
