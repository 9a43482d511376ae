#include "client/util/nonreentrant_lock.h"

#include <utility>

namespace ZuqgNetworkClient::util {

NonreentrantLock::NonreentrantLock() : monitor_(std::make_shared<std::recursive_mutex>()) {}

NonreentrantLock::NonreentrantLock(std::shared_ptr<std::recursive_mutex> monitor)
    : monitor_(monitor ? std::move(monitor) : std::make_shared<std::recursive_mutex>()) {}

NonreentrantLock::ScopedLock NonreentrantLock::GetScopedLock() {
  return ScopedLock(*this);
}

NonreentrantLock::ScopedUnlock NonreentrantLock::GetScopedUnlock() {
  return ScopedUnlock(*this);
}

NonreentrantLock::ScopedLock::ScopedLock(NonreentrantLock& lock)
    : nonreentrantLock_(&lock), uncaughtAtEntry_(std::uncaught_exceptions()) {
  nonreentrantLock_->Enter();
}

NonreentrantLock::ScopedLock::ScopedLock(ScopedLock&& other) noexcept
    : OnPostExit(std::move(other.OnPostExit)),
      nonreentrantLock_(std::exchange(other.nonreentrantLock_, nullptr)),
      uncaughtAtEntry_(other.uncaughtAtEntry_) {
  other.OnPostExit = nullptr;
}

NonreentrantLock::ScopedLock::~ScopedLock() noexcept(false) {
  if (std::uncaught_exceptions() <= uncaughtAtEntry_) {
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
  if (nonreentrantLock_ == nullptr) return;
  std::exchange(nonreentrantLock_, nullptr)->Exit();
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

NonreentrantLock::ScopedUnlock::ScopedUnlock(NonreentrantLock& lock) : nonreentrantLock_(&lock) {
  nonreentrantLock_->Exit();
}

NonreentrantLock::ScopedUnlock::ScopedUnlock(ScopedUnlock&& other) noexcept
    : nonreentrantLock_(std::exchange(other.nonreentrantLock_, nullptr)) {}

void NonreentrantLock::ScopedUnlock::Dispose() {
  if (nonreentrantLock_ != nullptr) std::exchange(nonreentrantLock_, nullptr)->Enter();
}

}  // namespace ZuqgNetworkClient::util
