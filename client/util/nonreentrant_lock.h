#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace ZuqgNetworkClient::util {

// The lock of every session. The monitor itself is recursive: a thread that holds it may take it
// again and releases it as often as it took it. What is "non-reentrant" is the discipline built
// on it: callbacks chosen under the lock are handed to the ScopedLock and run only after the
// release, so no caller's code ever runs while a session is locked and a callback may call the
// session again, from this thread or any other.
class NonreentrantLock {
 public:
  class ScopedLock;
  class ScopedUnlock;

  NonreentrantLock();
  // Uses the given monitor, which other locks may share.
  explicit NonreentrantLock(std::shared_ptr<std::recursive_mutex> monitor);

  NonreentrantLock(const NonreentrantLock&) = delete;
  NonreentrantLock& operator=(const NonreentrantLock&) = delete;

  // Takes the monitor, waiting as long as needed, and returns the scope that holds it.
  [[nodiscard]] ScopedLock GetScopedLock();
  // Releases the monitor (which this thread must hold); the scope takes it again when it ends.
  [[nodiscard]] ScopedUnlock GetScopedUnlock();

  void Enter() { monitor_->lock(); }
  void Exit() { monitor_->unlock(); }

 private:
  std::shared_ptr<std::recursive_mutex> monitor_;
};

// Holds the monitor for one locked operation. Ending the scope releases the monitor first and then
// runs OnPostExit on the same thread.
class NonreentrantLock::ScopedLock {
 public:
  using Action = std::function<void()>;

  explicit ScopedLock(NonreentrantLock& lock);
  ScopedLock(ScopedLock&& other) noexcept;
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  ScopedLock& operator=(ScopedLock&&) = delete;

  // Ends the scope (see Dispose). An error raised by OnPostExit leaves the destructor, unless the
  // scope is being left by another error: then OnPostExit still runs, so that no chosen callback
  // is lost, but its own error is dropped in favour of the one already on its way.
  ~ScopedLock() noexcept(false);

  // Releases the monitor, then runs OnPostExit when it is set. Idempotent.
  void Dispose();

  // Appends an action to OnPostExit: it runs after whatever was set before.
  void AddPostExit(Action action);

  // The action to run after the release; none at first. Whoever holds the scope may set it.
  Action OnPostExit;

 private:
  NonreentrantLock* nonreentrantLock_;
  int uncaughtAtEntry_;
};

// The monitor released for a while: the scope takes it again when it ends.
class NonreentrantLock::ScopedUnlock {
 public:
  explicit ScopedUnlock(NonreentrantLock& lock);
  ScopedUnlock(ScopedUnlock&& other) noexcept;
  ScopedUnlock(const ScopedUnlock&) = delete;
  ScopedUnlock& operator=(const ScopedUnlock&) = delete;
  ScopedUnlock& operator=(ScopedUnlock&&) = delete;
  ~ScopedUnlock() { Dispose(); }

  // Takes the monitor again. Idempotent.
  void Dispose();

 private:
  NonreentrantLock* nonreentrantLock_;
};

}  // namespace ZuqgNetworkClient::util
