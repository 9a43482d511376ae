#pragma once

// The locked first-in-first-out queue between the threads that tell an actor something and the
// one thread that handles it. The taker sleeps on an auto-reset event while the queue is empty.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "comm/object.h"
#include "comm/option.h"

namespace Zuq::Comm {

namespace Detail {
void WarnIgnoredPost(const std::string& what);
}  // namespace Detail

// What the "Ignore posting:" warning says about an element it drops: only its type, never its
// contents, which may hold protocol bytes or credentials. Element types may overload this.
template <class T>
std::string DescribeForLog(const T&) {
  return TypeName(typeid(T));
}

template <class T>
class Mailbox {
 public:
  Mailbox() = default;
  virtual ~Mailbox() = default;
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  bool Enabled() const { return _enable.load(std::memory_order_acquire); }

  // Takes the oldest element without waiting.
  Option<T> Peek() {
    std::lock_guard lock(_lock);
    T v{};
    if (!TakeLocked(v)) return Option<T>::None;
    return Option<T>::Some(std::move(v));
  }
  // As Peek, with T{} for nothing there.
  T PeekN() {
    std::lock_guard lock(_lock);
    T v{};
    TakeLocked(v);
    return v;
  }

  // Waits without limit for an element; T{} once the mailbox is found disabled.
  T BlockPeek() {
    std::unique_lock lock(_lock);
    T v{};
    while (Enabled()) {
      if (TakeLocked(v)) return v;
      ++_waiting;
      _ev.wait(lock, [this] { return _signalled; });
      --_waiting;
      _signalled = false;
    }
    return T{};
  }

  // Waits for an element at most `maxMs` milliseconds per wait; none when a wait timed out or the
  // mailbox was found disabled.
  Option<T> WaitPeek(int maxMs) {
    std::unique_lock lock(_lock);
    T v{};
    while (Enabled()) {
      if (TakeLocked(v)) return Option<T>::Some(std::move(v));
      ++_waiting;
      const bool woken =
          _ev.wait_for(lock, std::chrono::milliseconds(maxMs), [this] { return _signalled; });
      --_waiting;
      if (!woken) break;
      _signalled = false;
    }
    return Option<T>::None;
  }

  // Queues `v`, or drops it with a warning when the mailbox is disabled.
  void Post(T v) {
    if (!TryPost(v)) Detail::WarnIgnoredPost(DescribeForLog(v));
  }

  // Queues `v` when the mailbox is enabled; false, with `v` left untouched, when it is not.
  bool TryPost(T& v) {
    bool wake;
    {
      std::lock_guard lock(_lock);
      // Tested under the lock, so that nothing slips in behind the freeze and clear at the end
      // of an actor's loop.
      if (!Enabled()) return false;
      PostLocked(std::move(v));
      _signalled = true;
      wake = _waiting > 0;
    }
    if (wake) _ev.notify_one();
    return true;
  }

  void Clear() {
    std::lock_guard lock(_lock);
    ClearLocked();
  }

  // Disables (true) or enables (false) posting, and wakes a waiting taker to look again.
  void Freeze(bool frozen) {
    {
      std::lock_guard lock(_lock);
      _enable.store(!frozen, std::memory_order_release);
      _signalled = true;
    }
    _ev.notify_one();
  }

 protected:
  // The queue steps, run under the mailbox's lock; subclasses may keep more than one queue.
  virtual bool TakeLocked(T& out) {
    if (_q.empty()) return false;
    out = std::move(_q.front());
    _q.pop_front();
    return true;
  }
  virtual void PostLocked(T&& v) { _q.push_back(std::move(v)); }
  virtual void ClearLocked() { _q.clear(); }

  std::deque<T> _q;

 private:
  std::mutex _lock;
  std::condition_variable _ev;
  bool _signalled = false;  // the auto-reset event's state, guarded by _lock
  int _waiting = 0;         // takers asleep on the event, guarded by _lock: none, no signal
  std::atomic<bool> _enable{true};
};

// Keeps control messages in a queue of their own and hands them out first. T must offer
// `bool IsControlMessage() const`.
template <class T>
class ControlAwareMailbox : public Mailbox<T> {
 protected:
  bool TakeLocked(T& out) override {
    if (_cq.empty()) return Mailbox<T>::TakeLocked(out);
    out = std::move(_cq.front());
    _cq.pop_front();
    return true;
  }
  void PostLocked(T&& v) override {
    if (v.IsControlMessage()) {
      _cq.push_back(std::move(v));
    } else {
      Mailbox<T>::PostLocked(std::move(v));
    }
  }
  void ClearLocked() override {
    _cq.clear();
    Mailbox<T>::ClearLocked();
  }

 private:
  std::deque<T> _cq;
};

}  // namespace Zuq::Comm
