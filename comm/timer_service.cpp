#include "comm/timer_service.h"

#include <exception>

#include "comm/logger.h"
#include "comm/thread_reaper.h"

namespace Zuq::Comm {
TimerService::TimerService(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

TimerService::~TimerService() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  settled_.notify_all();
  JoinOrReap(thread_);
}

std::shared_ptr<TimerService> TimerService::Default() {
  static const auto service = std::make_shared<TimerService>();
  return service;
}

void TimerService::Push(TimerId id, Clock::TimePoint deadline) {
  heap_.push(Due{deadline, nextOrder_++, id});
}

TimerId TimerService::Schedule(Duration delay, Duration period, Handler handler) {
  TimerId id;
  {
    std::lock_guard lock(lock_);
    id = nextId_++;
    if (!thread_.joinable() && !stopping_) thread_ = std::thread([this] { Run(); });
    const auto deadline = clock_->Now() + delay;
    entries_.emplace(id, Entry{deadline, period, std::make_shared<Handler>(std::move(handler))});
    Push(id, deadline);
  }
  wake_.notify_one();
  return id;
}

bool TimerService::Cancel(TimerId id) {
  // The heap keeps a stale node until it comes to the top; the missing entry disarms it.
  std::lock_guard lock(lock_);
  return entries_.erase(id) > 0;
}

bool TimerService::CancelAndWait(TimerId id) {
  std::unique_lock lock(lock_);
  const bool was = entries_.erase(id) > 0;
  if (std::this_thread::get_id() != thread_.get_id()) {
    settled_.wait(lock, [&] { return running_ != id; });
  }
  return was;
}

bool TimerService::IsScheduled(TimerId id) const {
  std::lock_guard lock(lock_);
  return entries_.count(id) > 0;
}

void TimerService::Sync() {
  std::unique_lock lock(lock_);
  // Without a thread nothing was ever scheduled, so nothing is due.
  if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
  const auto ticket = ++syncRequested_;
  wake_.notify_one();
  settled_.wait(lock, [&] { return stopping_ || syncDone_ >= ticket; });
}

void TimerService::Run() {
  std::unique_lock lock(lock_);
  while (!stopping_) {
    // Sync requests counted up to here are answered by this pass: the clock is read after.
    const auto answering = syncRequested_;
    auto now = clock_->Now();
    while (!heap_.empty() && !stopping_) {
      const Due top = heap_.top();
      const auto it = entries_.find(top.id);
      if (it == entries_.end() || it->second.deadline != top.deadline) {
        heap_.pop();  // cancelled, or re-armed under a later deadline
        continue;
      }
      if (top.deadline > now) break;
      heap_.pop();
      const auto handler = it->second.handler;
      if (it->second.period > Duration::zero()) {
        it->second.deadline += it->second.period;
        if (it->second.deadline <= now) it->second.deadline = now + it->second.period;
        Push(top.id, it->second.deadline);
      } else {
        entries_.erase(it);
      }
      running_ = top.id;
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
      running_ = 0;
      settled_.notify_all();
      now = clock_->Now();
    }
    syncDone_ = answering;
    settled_.notify_all();
    if (stopping_ || syncRequested_ != answering) continue;
    if (heap_.empty()) {
      wake_.wait(lock);
    } else {
      // Real time to the next deadline; a fake clock that has not moved just comes round again.
      wake_.wait_for(lock, heap_.top().deadline - now);
    }
  }
}

}  // namespace Zuq::Comm
