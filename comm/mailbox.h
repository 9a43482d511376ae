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

  bool Enabled() const { return enable_.load(std::memory_order_acquire); }

  // Takes the oldest element without waiting.
  Option<T> Peek() {
    std::lock_guard lock(lock_);
    T v{};
    if (!TakeLocked(v)) return Option<T>::None;
    return Option<T>::Some(std::move(v));
  }
  // As Peek, with T{} for nothing there.
  T PeekN() {
    std::lock_guard lock(lock_);
    T v{};
    TakeLocked(v);
    return v;
  }

  // Waits without limit for an element; T{} once the mailbox is found disabled.
  T BlockPeek() {
    std::unique_lock lock(lock_);
    T v{};
    while (Enabled()) {
      if (TakeLocked(v)) return v;
      ++waiting_;
      ev_.wait(lock, [this] { return signalled_; });
      --waiting_;
      signalled_ = false;
    }
    return T{};
  }

  // Waits for an element at most `maxMs` milliseconds per wait; none when a wait timed out or the
  // mailbox was found disabled.
  Option<T> WaitPeek(int maxMs) {
    std::unique_lock lock(lock_);
    T v{};
    while (Enabled()) {
      if (TakeLocked(v)) return Option<T>::Some(std::move(v));
      ++waiting_;
      const bool woken =
          ev_.wait_for(lock, std::chrono::milliseconds(maxMs), [this] { return signalled_; });
      --waiting_;
      if (!woken) break;
      signalled_ = false;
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
      std::lock_guard lock(lock_);
      // Tested under the lock, so that nothing slips in behind the freeze and clear at the end
      // of an actor's loop.
      if (!Enabled()) return false;
      PostLocked(std::move(v));
      signalled_ = true;
      wake = waiting_ > 0;
    }
    if (wake) ev_.notify_one();
    return true;
  }

  void Clear() {
    std::lock_guard lock(lock_);
    ClearLocked();
  }

  // Disables (true) or enables (false) posting, and wakes a waiting taker to look again.
  void Freeze(bool frozen) {
    {
      std::lock_guard lock(lock_);
      enable_.store(!frozen, std::memory_order_release);
      signalled_ = true;
    }
    ev_.notify_one();
  }

 protected:
  // The queue steps, run under the mailbox's lock; subclasses may keep more than one queue.
  virtual bool TakeLocked(T& out) {
    if (q_.empty()) return false;
    out = std::move(q_.front());
    q_.pop_front();
    return true;
  }
  virtual void PostLocked(T&& v) { q_.push_back(std::move(v)); }
  virtual void ClearLocked() { q_.clear(); }

  std::deque<T> q_;

 private:
  std::mutex lock_;
  std::condition_variable ev_;
  bool signalled_ = false;  // the auto-reset event's state, guarded by lock_
  int waiting_ = 0;         // takers asleep on the event, guarded by lock_: none, no signal
  std::atomic<bool> enable_{true};
};

// Keeps control messages in a queue of their own and hands them out first. T must offer
// `bool IsControlMessage() const`.
template <class T>
class ControlAwareMailbox : public Mailbox<T> {
 protected:
  bool TakeLocked(T& out) override {
    if (cq_.empty()) return Mailbox<T>::TakeLocked(out);
    out = std::move(cq_.front());
    cq_.pop_front();
    return true;
  }
  void PostLocked(T&& v) override {
    if (v.IsControlMessage()) {
      cq_.push_back(std::move(v));
    } else {
      Mailbox<T>::PostLocked(std::move(v));
    }
  }
  void ClearLocked() override {
    cq_.clear();
    Mailbox<T>::ClearLocked();
  }

 private:
  std::deque<T> cq_;
};

}  // namespace Zuq::Comm
