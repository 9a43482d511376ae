#include "comm/timer_service.h"

#include <exception>

#include "comm/logger.h"
#include "comm/thread_reaper.h"

namespace Zuq::Comm {
namespace {

class SteadyClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

std::shared_ptr<const Clock> Clock::Steady() {
  static const auto clock = std::make_shared<const SteadyClock>();
  return clock;
}

Clock::TimePoint FakeClock::Now() const {
  std::lock_guard lock(_lock);
  return _now;
}

void FakeClock::Advance(Duration by) {
  std::lock_guard lock(_lock);
  _now += by;
}

TimerService::TimerService(std::shared_ptr<const Clock> clock)
    : _clock(std::move(clock)), _thread([this] { Run(); }) {}

TimerService::~TimerService() {
  {
    std::lock_guard lock(_lock);
    _stopping = true;
  }
  _wake.notify_one();
  _settled.notify_all();
  JoinOrReap(_thread);
}

std::shared_ptr<TimerService> TimerService::Default() {
  static const auto service = std::make_shared<TimerService>();
  return service;
}

void TimerService::Push(TimerId id, Clock::TimePoint deadline) {
  _heap.push(Due{deadline, _nextOrder++, id});
}

TimerId TimerService::Schedule(Duration delay, Duration period, Handler handler) {
  TimerId id;
  {
    std::lock_guard lock(_lock);
    id = _nextId++;
    const auto deadline = _clock->Now() + delay;
    _entries.emplace(id, Entry{deadline, period, std::make_shared<Handler>(std::move(handler))});
    Push(id, deadline);
  }
  _wake.notify_one();
  return id;
}

bool TimerService::Cancel(TimerId id) {
  // The heap keeps a stale node until it comes to the top; the missing entry disarms it.
  std::lock_guard lock(_lock);
  return _entries.erase(id) > 0;
}

bool TimerService::CancelAndWait(TimerId id) {
  std::unique_lock lock(_lock);
  const bool was = _entries.erase(id) > 0;
  if (std::this_thread::get_id() != _thread.get_id()) {
    _settled.wait(lock, [&] { return _running != id; });
  }
  return was;
}

bool TimerService::IsScheduled(TimerId id) const {
  std::lock_guard lock(_lock);
  return _entries.count(id) > 0;
}

void TimerService::Sync() {
  std::unique_lock lock(_lock);
  if (std::this_thread::get_id() == _thread.get_id()) return;
  const auto ticket = ++_syncRequested;
  _wake.notify_one();
  _settled.wait(lock, [&] { return _stopping || _syncDone >= ticket; });
}

void TimerService::Run() {
  std::unique_lock lock(_lock);
  while (!_stopping) {
    // Sync requests counted up to here are answered by this pass: the clock is read after.
    const auto answering = _syncRequested;
    auto now = _clock->Now();
    while (!_heap.empty() && !_stopping) {
      const Due top = _heap.top();
      const auto it = _entries.find(top.id);
      if (it == _entries.end() || it->second.deadline != top.deadline) {
        _heap.pop();  // cancelled, or re-armed under a later deadline
        continue;
      }
      if (top.deadline > now) break;
      _heap.pop();
      const auto handler = it->second.handler;
      if (it->second.period > Duration::zero()) {
        it->second.deadline += it->second.period;
        if (it->second.deadline <= now) it->second.deadline = now + it->second.period;
        Push(top.id, it->second.deadline);
      } else {
        _entries.erase(it);
      }
      _running = top.id;
      lock.unlock();
      try {
        (*handler)();
      } catch (const std::exception& e) {
        // A handler only tells a message; one that throws must not end the service.
        Logger::Error("Timer handler failed: {0}", std::string(e.what()));
      } catch (...) {
        Logger::Error("Timer handler failed");
      }
      lock.lock();
      _running = 0;
      _settled.notify_all();
      now = _clock->Now();
    }
    _syncDone = answering;
    _settled.notify_all();
    if (_stopping || _syncRequested != answering) continue;
    if (_heap.empty()) {
      _wake.wait(lock);
    } else {
      // Real time to the next deadline; a fake clock that has not moved just comes round again.
      _wake.wait_for(lock, _heap.top().deadline - now);
    }
  }
}

}  // namespace Zuq::Comm
