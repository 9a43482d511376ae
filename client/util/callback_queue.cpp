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
  std::lock_guard guard(_mutex);
  if (!_closed) _actions.push_back(std::move(action));
}

std::size_t CallbackQueue::Drain() {
  std::size_t present;
  {
    std::lock_guard guard(_mutex);
    present = _actions.size();
  }
  std::size_t taken = 0;
  while (taken < present) {
    Action action;
    {
      std::lock_guard guard(_mutex);
      if (_actions.empty()) return taken;  // closed meanwhile
      action = std::move(_actions.front());
      _actions.pop_front();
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
    std::lock_guard guard(_mutex);
    _closed = true;
    dropped.swap(_actions);
  }
  // The dropped actions are destroyed here, outside the mutex: their captures may post again.
}

bool CallbackQueue::IsClosed() const {
  std::lock_guard guard(_mutex);
  return _closed;
}

std::size_t CallbackQueue::Size() const {
  std::lock_guard guard(_mutex);
  return _actions.size();
}

}  // namespace ZuqgNetworkClient::util
