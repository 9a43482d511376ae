#pragma once

#include <mutex>

#include "engine/event.h"

namespace ZuqgNetworkClient::util {

// The engine's multicast event under a mutex, so that it may be subscribed to, unsubscribed from
// and raised on any threads. Raise runs the subscribers present when it starts, in subscription
// order, without holding the lock, so a subscriber may unsubscribe itself or subscribe others
// (those run from the next Raise). One unsubscribed meanwhile, by a subscriber or another thread,
// is skipped: once Unsubscribe has returned, the handler is not started again.
template <class... Args>
class Event : public Zuq::Engine::BasicEvent<std::mutex, Args...> {
  using Base = Zuq::Engine::BasicEvent<std::mutex, Args...>;

 public:
  using typename Base::Handler;
  using typename Base::Token;

  Token Subscribe(Handler handler) { return Base::Add(std::move(handler)); }
  // True when the subscription was still there.
  bool Unsubscribe(Token token) { return Base::Remove(token); }
  bool Empty() const { return Base::ListenerCount() == 0; }
};

}  // namespace ZuqgNetworkClient::util
