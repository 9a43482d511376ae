#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ZuqgNetworkClient::util {

// A list of subscribers, safe to subscribe to, unsubscribe from and raise on any threads. Raise
// runs the subscribers present when it starts, in subscription order, without holding the list's
// lock, so a subscriber may unsubscribe itself or subscribe others (those run from the next
// Raise). One unsubscribed meanwhile, by a subscriber or another thread, is skipped: once
// Unsubscribe has returned, the handler is not started again.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  // Identifies one subscription; 0 is never issued.
  using Token = std::uint64_t;

  Token Subscribe(Handler handler) {
    std::lock_guard guard(mutex_);
    const Token token = ++lastToken_;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }

  // True when the subscription was still there.
  bool Unsubscribe(Token token) {
    std::lock_guard guard(mutex_);
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first == token) {
        handlers_.erase(it);
        return true;
      }
    }
    return false;
  }

  bool Contains(Token token) const {
    std::lock_guard guard(mutex_);
    for (const auto& entry : handlers_) {
      if (entry.first == token) return true;
    }
    return false;
  }

  bool Empty() const {
    std::lock_guard guard(mutex_);
    return handlers_.empty();
  }

  void Raise(Args... args) const {
    std::vector<std::pair<Token, Handler>> handlers;
    {
      std::lock_guard guard(mutex_);
      handlers = handlers_;
    }
    for (const auto& entry : handlers) {
      if (entry.second && Contains(entry.first)) entry.second(args...);
    }
  }

 private:
  mutable std::mutex mutex_;  // guards both fields, never held while a subscriber runs
  std::vector<std::pair<Token, Handler>> handlers_;
  Token lastToken_ = 0;
};

}  // namespace ZuqgNetworkClient::util
