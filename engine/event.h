#pragma once

// Multicast events. Listeners run in the order they were added. A listener added while the
// event is being raised waits for the next raise; one removed meanwhile is not called (once
// Remove has returned it is not started again). A listener bound to an owner is skipped and
// dropped once the owner is destroyed, so a forgotten removal is not a dangling call.
//
// `BasicEvent` is the one implementation; its lock decides where it may be used. The engine's
// `Event` has none (main thread only); the network client's `util::Event` takes a mutex, held
// only around the listener list and never while a listener runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace Zuq::Engine {

// The lock of an event used on one thread.
struct NoLock {
  void lock() {}
  void unlock() {}
};

template <class Lock, class... Args>
class BasicEvent {
 public:
  using Token = std::uint64_t;  // 0 is never issued
  using Handler = std::function<void(Args...)>;

  BasicEvent() = default;
  BasicEvent(const BasicEvent&) = delete;
  BasicEvent& operator=(const BasicEvent&) = delete;

  Token Add(Handler handler) { return Insert(std::move(handler), {}, false); }
  // A null owner binds to nothing: the listener lasts until it is removed. One made from an
  // object is dropped once that object is destroyed (at once if it already is).
  Token Add(Ref<Object> owner, Handler handler) {
    const bool bound = owner.Names();
    return Insert(std::move(handler), std::move(owner), bound);
  }
  // True when the listener was still there; an unknown or removed token does nothing.
  bool Remove(Token token) {
    std::lock_guard guard(lock_);
    bool found = false;
    for (auto& l : listeners_) {
      if (l.token == token && l.handler) {
        l.handler = nullptr;
        found = true;
      }
    }
    CompactLocked();
    return found;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    for (auto& l : listeners_) l.handler = nullptr;
    CompactLocked();
  }

  bool Contains(Token token) const {
    std::lock_guard guard(lock_);
    for (const auto& l : listeners_) {
      if (l.token == token && Live(l)) return true;
    }
    return false;
  }
  std::size_t ListenerCount() const {
    std::lock_guard guard(lock_);
    std::size_t n = 0;
    for (const auto& l : listeners_) n += Live(l);
    return n;
  }

  // Runs every listener present at the start; an exception from one propagates to the caller
  // and skips the rest.
  void Raise(Args... args) const {
    std::size_t count = 0;
    {
      std::lock_guard guard(lock_);
      count = listeners_.size();
      ++raising_;
    }
    struct Done {
      const BasicEvent* e;
      ~Done() {
        std::lock_guard guard(e->lock_);
        --e->raising_;
        e->CompactLocked();
      }
    } done{this};
    for (std::size_t i = 0; i < count; ++i) {
      Handler h;  // a copy: the listener may remove itself while it runs
      {
        std::lock_guard guard(lock_);
        auto& l = listeners_[i];
        if (!l.handler) continue;
        if (l.bound && !l.owner) {
          l.handler = nullptr;
          continue;
        }
        h = l.handler;
      }
      h(args...);
    }
  }

 private:
  struct Listener {
    Token token;
    Handler handler;
    Ref<Object> owner;
    bool bound;
  };

  static bool Live(const Listener& l) { return l.handler && (!l.bound || l.owner); }

  Token Insert(Handler handler, Ref<Object> owner, bool bound) {
    std::lock_guard guard(lock_);
    Token t = ++lastToken_;
    listeners_.push_back(Listener{t, std::move(handler), std::move(owner), bound});
    return t;
  }
  // Entries stay in place while any raise walks them by index.
  void CompactLocked() const {
    if (raising_ > 0) return;
    std::erase_if(listeners_, [](const Listener& l) { return !l.handler; });
  }

  mutable Lock lock_;
  mutable std::vector<Listener> listeners_;
  mutable int raising_ = 0;
  Token lastToken_ = 0;
};

// The engine's event: main thread only.
template <class... Args>
class Event : public BasicEvent<NoLock, Args...> {};

}  // namespace Zuq::Engine
