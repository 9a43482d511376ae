#pragma once

// A multicast event. Listeners run in the order they were added. A listener added while the
// event is being raised waits for the next raise; one removed meanwhile is not called. A listener
// bound to an owner is skipped and dropped once the owner is destroyed, so a forgotten removal is
// not a dangling call. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace Zuq::Engine {

template <class... Args>
class Event {
 public:
  using Token = std::uint64_t;
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Token Add(Handler handler) { return Insert(std::move(handler), {}, false); }
  Token Add(Ref<Object> owner, Handler handler) {
    return Insert(std::move(handler), std::move(owner), true);
  }
  // Removing an unknown or already removed token does nothing.
  void Remove(Token token) {
    for (auto& l : listeners_) {
      if (l.token == token) l.handler = nullptr;
    }
    Compact();
  }
  void Clear() {
    for (auto& l : listeners_) l.handler = nullptr;
    Compact();
  }

  // Runs every listener; an exception from one propagates to the caller and skips the rest.
  void Raise(Args... args) {
    std::size_t count = listeners_.size();
    ++raising_;
    struct Done {
      Event* e;
      ~Done() {
        --e->raising_;
        e->Compact();
      }
    } done{this};
    for (std::size_t i = 0; i < count; ++i) {
      auto& l = listeners_[i];
      if (!l.handler) continue;
      if (l.bound && !l.owner) {
        l.handler = nullptr;
        continue;
      }
      Handler h = l.handler;  // the listener may remove itself while it runs
      h(args...);
    }
  }

  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const auto& l : listeners_) {
      if (l.handler && (!l.bound || l.owner)) ++n;
    }
    return n;
  }

 private:
  struct Listener {
    Token token;
    Handler handler;
    Ref<Object> owner;
    bool bound;
  };

  Token Insert(Handler handler, Ref<Object> owner, bool bound) {
    Token t = ++lastToken_;
    listeners_.push_back(Listener{t, std::move(handler), std::move(owner), bound});
    return t;
  }
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(listeners_, [](const Listener& l) { return !l.handler; });
  }

  std::vector<Listener> listeners_;
  Token lastToken_ = 0;
  int raising_ = 0;
};

}  // namespace Zuq::Engine
