#include "client/util/callback_queue.h"

#include <exception>
#include <utility>

#include "comm/logger.h"

namespace ZuqgNetworkClient::util {
namespace {

void LogFailedAction(const char* what) {
  Zuq::Comm::Logger::Error("main-thread action failed: {0}", what);
}

}  // namespace

void CallbackQueue::Post(Action action) {
  std::lock_guard guard(mutex_);
  if (!closed_) actions_.push_back(std::move(action));
}

std::size_t CallbackQueue::Drain() {
  std::size_t present;
  {
    std::lock_guard guard(mutex_);
    present = actions_.size();
  }
  std::size_t taken = 0;
  while (taken < present) {
    Action action;
    {
      std::lock_guard guard(mutex_);
      if (actions_.empty()) return taken;  // closed meanwhile
      action = std::move(actions_.front());
      actions_.pop_front();
    }
    ++taken;
    if (!action) continue;
    try {
      action();
    } catch (const std::exception& error) {
      LogFailedAction(error.what());
    } catch (...) {
      LogFailedAction("unknown error");
    }
  }
  return taken;
}

void CallbackQueue::Close() {
  std::deque<Action> dropped;
  {
    std::lock_guard guard(mutex_);
    closed_ = true;
    dropped.swap(actions_);
  }
  // The dropped actions are destroyed here, outside the mutex: their captures may post again.
}

bool CallbackQueue::IsClosed() const {
  std::lock_guard guard(mutex_);
  return closed_;
}

std::size_t CallbackQueue::Size() const {
  std::lock_guard guard(mutex_);
  return actions_.size();
}

}  // namespace ZuqgNetworkClient::util
