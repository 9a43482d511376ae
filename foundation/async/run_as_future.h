#pragma once

// The producer pattern of every `...AsFuture` operation in one call: make the future, run the
// producing routine under a DisposableRoutine (on `host`, or on the shared host when none is
// given), let a Dispose of the future stop that routine, and hold a default-result scope for the
// routine's whole life, so that no consumer waits for ever: a routine that ends without
// completing the future, throws, is stopped or cannot start at all completes it with the default.
//
//   Future<Ref<Window>> OpenAsFuture(std::string name) {
//     return RunAsFuture(this, Ref<Window>{}, [this, name](FutureInternal<Ref<Window>> future) {
//       return OpenRoutine(future, name);
//     });
//   }

#include <type_traits>
#include <utility>

#include "engine/component.h"
#include "engine/routine.h"
#include "foundation/async/disposable_routine.h"
#include "foundation/async/future.h"

namespace Util {

namespace detail {

// The scope lives in the routine's frame, so it completes the future when the frame goes,
// whether the routine ran to its end, threw, was stopped or never ran.
template <class Scope>
Zuq::Engine::Routine HoldingScope(Scope scope, Zuq::Engine::Routine body) {
  (void)scope;
  co_await std::move(body);
}

template <class T, class Scope, class Producer>
Future<T> Produce(Zuq::Engine::Component* host, FutureInternal<T> future, Scope scope,
                  Producer& producer) {
  RoutineExecution::DisposableRoutine routine(
      HoldingScope(std::move(scope), std::invoke(producer, future)));
  if (host) {
    routine.Start(*host);
  } else {
    routine.StartOnSharedHost();
  }
  if (routine.IsRunning()) future.AddOnDispose([routine]() mutable { routine.Stop(); });
  return future;
}

}  // namespace detail

// A typed future completed by `producer(future)`'s routine, or with `defaultResult`.
template <class T, class Producer>
requires std::is_invocable_r_v<Zuq::Engine::Routine, Producer&, FutureInternal<T>> Future<T>
RunAsFuture(Zuq::Engine::Component* host, T defaultResult, Producer producer) {
  FutureInternal<T> future;
  auto scope = future.GetDefaultResultScope(std::move(defaultResult));
  return detail::Produce(host, std::move(future), std::move(scope), producer);
}

// An untyped future completed by `producer(future)`'s routine, or when that routine goes.
template <class Producer>
requires std::is_invocable_r_v<Zuq::Engine::Routine, Producer&, FutureInternal<>> Future<>
RunAsFuture(Zuq::Engine::Component* host, Producer producer) {
  FutureInternal<> future;
  auto scope = future.GetDefaultResultScope();
  return detail::Produce(host, std::move(future), std::move(scope), producer);
}

}  // namespace Util
