#pragma once

// An actor whose behaviour depends on its current state: each state has its own receive function
// and an optional time-out after which the actor tells itself `ActorControlMessage::Timeout()`;
// a fallback takes what a state's function leaves unmatched; `OnTransition` reports every change
// of state; named timers tell the actor a chosen message once or periodically.
//
// The state time-out repeats until the next message is handled: while the actor is still busy
// after one time-out, each further interval tells one more `Timeout`, and a `Timeout` already
// queued is delivered even if the state has changed meanwhile; a state function that cares
// checks the state it is in.
//
// Timers run on a `TimerService` whose handlers only tell this actor a message, so every reaction
// to a time still runs on the actor's thread. Set timers once the actor is started (in `PreStart`
// at the earliest): they tell `Self()`, which `ActorOf` sets.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "comm/actor.h"
#include "comm/timer_service.h"

namespace Zuq::Comm {

template <class T>
class FSM : public Actor {
  static_assert(std::is_enum_v<T>, "the states of a state machine are an enumeration");

 public:
  using StateFunction = ReceiveFunction;

  explicit FSM(std::shared_ptr<TimerService> timers = TimerService::Default())
      : service_(std::move(timers)) {}

  // The current state; any thread may read it.
  T State() const { return state_.load(std::memory_order_acquire); }

  // --- Set-up, for the subclass's constructor.

  // Current and previous state become `st`; arms nothing and reports no transition.
  void StartWith(T st) {
    state_.store(st, std::memory_order_release);
    previousState_ = st;
  }
  // Registers `st` with its function and its time-out in milliseconds (0 or less: none).
  // Registering a state twice is a programming error (std::invalid_argument).
  void When(T st, StateFunction function, int timeoutMs) {
    if (!states_.emplace(st, StateEntry{std::move(function), timeoutMs}).second) {
      throw std::invalid_argument("state registered twice");
    }
  }
  // Sets the fallback of every state; the state argument is ignored, the last call wins.
  void WhenUnhandled(T /*st*/, StateFunction function) { whenUnhandled_ = std::move(function); }

  // --- Inside a receive function.

  T Stay() const { return State(); }

  // Enters `next` and arms the state time-out when `next` has one. Entering a state that was
  // never registered is a programming error (std::out_of_range).
  T GoTo(T next) {
    state_.store(next, std::memory_order_release);
    StopStateTimer();
    const int timeoutMs = EntryOf(next).timeoutMs;
    if (timeoutMs > 0) {
      const std::chrono::milliseconds interval(timeoutMs);
      stateTimer_ = service_->Schedule(interval, interval, [self = Self()] {
        if (self) self->Tell(self, ActorControlMessage::Timeout());
      });
    }
    return next;
  }

  // --- Named timers, from any thread.

  // Tells `Self()` the message `msg` after `intervalMs` and, when `repeat`, every `intervalMs`
  // after that. Replaces a timer of the same name. An interval below 1 ms is a programming
  // error (std::invalid_argument).
  void SetTimer(const std::string& name, Msg msg, int intervalMs, bool repeat) {
    if (intervalMs <= 0) throw std::invalid_argument("timer interval must be positive");
    const std::chrono::milliseconds interval(intervalMs);
    std::lock_guard lock(named_->lock);
    CancelTimerLocked(name);
    // The handler reaches only the reference and the shared table, never this object, so it is
    // harmless should it run after the actor is gone. Its own id is filled in under the table's
    // lock, which a firing one-shot takes before it reads the id.
    auto ownId = std::make_shared<TimerId>(0);
    const auto fire = [self = Self(), msg = std::move(msg), named = named_, name, ownId, repeat] {
      if (!repeat) named->RemoveIf(name, ownId);
      if (self) self->Tell(self, msg);
    };
    *ownId = repeat ? service_->Schedule(interval, interval, fire)
                    : service_->ScheduleOnce(interval, fire);
    named_->ids[name] = *ownId;
  }

  void CancelTimer(const std::string& name) {
    std::lock_guard lock(named_->lock);
    CancelTimerLocked(name);
  }

  bool IsTimerActive(const std::string& name) const {
    std::lock_guard lock(named_->lock);
    return named_->ids.count(name) > 0;
  }

  // --- Actor.

  Matcher Receive(const ActorRefPtr& sender, const Msg& message) override {
    StopStateTimer();
    Matcher result = EntryOf(State()).function(sender, message);
    if (!result.IsMatched() && whenUnhandled_) result = whenUnhandled_(sender, message);
    const T now = State();
    if (now != previousState_) {
      const T from = previousState_;
      previousState_ = now;
      OnTransition(from, now);
    }
    return result;
  }

  void PostStop() override {
    StopStateTimer();
    std::lock_guard lock(named_->lock);
    for (const auto& [name, id] : named_->ids) service_->Cancel(id);
    named_->ids.clear();
  }

 protected:
  virtual void OnTransition(T /*from*/, T /*to*/) {}

 private:
  struct StateEntry {
    StateFunction function;
    int timeoutMs;
  };
  struct NamedTimers {
    mutable std::mutex lock;
    std::map<std::string, TimerId> ids;
    // A one-shot timer forgets its name as it fires, unless the name was set anew meanwhile.
    void RemoveIf(const std::string& name, const std::shared_ptr<TimerId>& id) {
      std::lock_guard guard(lock);
      const auto it = ids.find(name);
      if (it != ids.end() && it->second == *id) ids.erase(it);
    }
  };

  const StateEntry& EntryOf(T st) const {
    const auto it = states_.find(st);
    if (it == states_.end()) throw std::out_of_range("state not registered");
    return it->second;
  }
  void StopStateTimer() {
    if (stateTimer_ != 0) service_->Cancel(stateTimer_);
    stateTimer_ = 0;
  }
  void CancelTimerLocked(const std::string& name) {
    const auto it = named_->ids.find(name);
    if (it == named_->ids.end()) return;
    service_->Cancel(it->second);
    named_->ids.erase(it);
  }

  const std::shared_ptr<TimerService> service_;
  std::atomic<T> state_{};
  T previousState_{};
  std::map<T, StateEntry> states_;
  StateFunction whenUnhandled_;
  TimerId stateTimer_ = 0;  // touched on the actor's thread only
  const std::shared_ptr<NamedTimers> named_ = std::make_shared<NamedTimers>();
};

}  // namespace Zuq::Comm
