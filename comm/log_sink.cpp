#include "comm/log_sink.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Zuq::Comm {
namespace {

struct Route {
  LogSource source;
  const void* origin;
  LogSink::Ticket ticket;
  std::shared_ptr<const LogSink::Target> target;
};

// Made on first use and never destroyed, as the logger's state: a line written while the
// process shuts down still finds it. The lock guards the routes only; no target runs under it.
struct SinkState {
  std::mutex lock;
  std::vector<Route> routes;
  LogSink::Ticket lastTicket = 0;
};

SinkState& Sink() {
  static SinkState* state = new SinkState;
  return *state;
}

// Under the lock: the route of one origin, else the route for every origin.
const Route* FindLocked(SinkState& state, LogSource source, const void* origin) {
  const Route* any = nullptr;
  for (const auto& route : state.routes) {
    if (route.source != source) continue;
    if (route.origin == origin) return &route;
    if (route.origin == nullptr) any = &route;
  }
  return any;
}

}  // namespace

std::string LogSink::Write(const LogRecord& record, const void* origin) {
  if (record.source == LogSource::Framework) return Logger::DispatchLine(record.level, record.text);
  std::shared_ptr<const Target> target;
  {
    SinkState& state = Sink();
    std::lock_guard guard(state.lock);
    if (const Route* route = FindLocked(state, record.source, origin)) target = route->target;
  }
  if (target && *target) (*target)(record);
  return {};
}

LogSink::Ticket LogSink::SetTarget(LogSource source, Target target, const void* origin) {
  auto shared = target ? std::make_shared<const Target>(std::move(target)) : nullptr;
  SinkState& state = Sink();
  std::lock_guard guard(state.lock);
  std::erase_if(state.routes,
                [&](const Route& r) { return r.source == source && r.origin == origin; });
  if (!shared) return 0;
  const Ticket ticket = ++state.lastTicket;
  state.routes.push_back(Route{source, origin, ticket, std::move(shared)});
  return ticket;
}

void LogSink::ClearTarget(Ticket ticket) {
  if (ticket == 0) return;
  SinkState& state = Sink();
  std::lock_guard guard(state.lock);
  std::erase_if(state.routes, [&](const Route& r) { return r.ticket == ticket; });
}

LogSink::Target LogSink::TargetOf(LogSource source, const void* origin) {
  SinkState& state = Sink();
  std::lock_guard guard(state.lock);
  const Route* route = FindLocked(state, source, origin);
  return route ? *route->target : Target{};
}

}  // namespace Zuq::Comm
