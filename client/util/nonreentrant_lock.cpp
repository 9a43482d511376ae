#include "client/util/nonreentrant_lock.h"

#include <utility>

namespace ZuqgNetworkClient::util {

NonreentrantLock::NonreentrantLock() : _monitor(std::make_shared<std::recursive_mutex>()) {}

NonreentrantLock::NonreentrantLock(std::shared_ptr<std::recursive_mutex> monitor)
    : _monitor(monitor ? std::move(monitor) : std::make_shared<std::recursive_mutex>()) {}

NonreentrantLock::ScopedLock NonreentrantLock::GetScopedLock() {
  return ScopedLock(*this);
}

NonreentrantLock::ScopedUnlock NonreentrantLock::GetScopedUnlock() {
  return ScopedUnlock(*this);
}

NonreentrantLock::ScopedLock::ScopedLock(NonreentrantLock& lock)
    : _nonreentrantLock(&lock), _uncaughtAtEntry(std::uncaught_exceptions()) {
  _nonreentrantLock->Enter();
}

NonreentrantLock::ScopedLock::ScopedLock(ScopedLock&& other) noexcept
    : OnPostExit(std::move(other.OnPostExit)),
      _nonreentrantLock(std::exchange(other._nonreentrantLock, nullptr)),
      _uncaughtAtEntry(other._uncaughtAtEntry) {
  other.OnPostExit = nullptr;
}

NonreentrantLock::ScopedLock::~ScopedLock() noexcept(false) {
  if (std::uncaught_exceptions() <= _uncaughtAtEntry) {
    Dispose();
    return;
  }
  try {
    Dispose();
  } catch (...) {
    // Another error is already leaving this scope; it is the one the thread reports.
  }
}

void NonreentrantLock::ScopedLock::Dispose() {
  if (_nonreentrantLock == nullptr) return;
  std::exchange(_nonreentrantLock, nullptr)->Exit();
  if (Action action = std::exchange(OnPostExit, nullptr)) action();
}

void NonreentrantLock::ScopedLock::AddPostExit(Action action) {
  if (!action) return;
  if (!OnPostExit) {
    OnPostExit = std::move(action);
    return;
  }
  OnPostExit = [first = std::move(OnPostExit), second = std::move(action)] {
    first();
    second();
  };
}

NonreentrantLock::ScopedUnlock::ScopedUnlock(NonreentrantLock& lock) : _nonreentrantLock(&lock) {
  _nonreentrantLock->Exit();
}

NonreentrantLock::ScopedUnlock::ScopedUnlock(ScopedUnlock&& other) noexcept
    : _nonreentrantLock(std::exchange(other._nonreentrantLock, nullptr)) {}

void NonreentrantLock::ScopedUnlock::Dispose() {
  if (_nonreentrantLock != nullptr) std::exchange(_nonreentrantLock, nullptr)->Enter();
}

}  // namespace ZuqgNetworkClient::util
