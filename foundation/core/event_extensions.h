#pragma once

// Subscriptions that name their owner optionally: a listener with an owner ends when the owner
// is destroyed; one without (nullptr) lasts until it is removed.

#include <utility>

#include "engine/event.h"

namespace Util {

template <class... Args>
typename Zuq::Engine::Event<Args...>::Token AddListener(
    Zuq::Engine::Event<Args...>& event, Zuq::Engine::Ref<Zuq::Engine::Object> owner,
    typename Zuq::Engine::Event<Args...>::Handler handler) {
  return owner ? event.Add(std::move(owner), std::move(handler)) : event.Add(std::move(handler));
}

}  // namespace Util
