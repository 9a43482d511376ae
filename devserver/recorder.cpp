#include "devserver/recorder.h"

#include <algorithm>
#include <stdexcept>

namespace Zuq::DevServer {

const char* RoleName(Role role) {
  switch (role) {
    case Role::Login:
      return "login";
    case Role::Api:
      return "api";
    case Role::Realtime:
      return "realtime";
    case Role::Web:
      return "web";
  }
  return "?";
}

void Recorder::RequireEnabled() const {
  if (!enabled_) {
    throw std::logic_error("the server's recorder is off: set ServerOptions::record to read it");
  }
}

void Recorder::Add(Record record) {
  if (!enabled_) return;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
  }
  changed_.notify_all();
}

void Recorder::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

std::vector<Record> Recorder::All() const {
  RequireEnabled();
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<Record> Recorder::Requests(Role role, std::optional<std::int16_t> command) const {
  RequireEnabled();
  std::lock_guard lock(mutex_);
  std::vector<Record> out;
  for (const auto& r : records_) {
    if (r.kind == EventKind::Request && r.role == role && (!command || r.command == *command)) {
      out.push_back(r);
    }
  }
  return out;
}

std::size_t Recorder::Count(Role role, EventKind kind, std::optional<std::int16_t> command) const {
  RequireEnabled();
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(), [&](const Record& r) {
        return r.role == role && r.kind == kind && (!command || r.command == *command);
      }));
}

bool Recorder::WaitFor(const Predicate& predicate, std::chrono::milliseconds timeout) const {
  RequireEnabled();
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return predicate(records_); });
}

std::optional<Record> Recorder::WaitForRequest(Role role, std::int16_t command,
                                               std::chrono::milliseconds timeout,
                                               std::size_t nth) const {
  std::optional<Record> found;
  WaitFor(
      [&](const std::vector<Record>& all) {
        std::size_t seen = 0;
        for (const auto& r : all) {
          if (r.kind == EventKind::Request && r.role == role && r.command == command &&
              seen++ == nth) {
            found = r;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

bool Recorder::WaitForEvent(Role role, EventKind kind, std::chrono::milliseconds timeout,
                            std::size_t count) const {
  return WaitFor(
      [&](const std::vector<Record>& all) {
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const Record& r) {
                 return r.role == role && r.kind == kind;
               })) >= count;
      },
      timeout);
}

}  // namespace Zuq::DevServer
