#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "client/util/callback_queue.h"

namespace ZuqgNetworkClient::util {

// Wrappers that turn a call on any thread into a call on the main thread: invoking one only puts
// the real call on the client's CallbackQueue. They are shared-owned (make them with Create):
// a queued call holds its wrapper, so the wrapper outlives whoever handed it out.
//
// LazyAction<> takes no argument, LazyAction<T> one argument of type T.
template <class... T>
class LazyAction;

namespace detail {

// What both forms hold: the queue they post to (not theirs to drain) and the action to run.
template <class Self, class Fn>
class LazyActionState : public std::enable_shared_from_this<Self> {
 public:
  using ActionType = Fn;
  virtual ~LazyActionState() = default;

  // The action to run. Set it before the wrapper is handed out, or on the main thread.
  ActionType Action;

 protected:
  LazyActionState(std::shared_ptr<CallbackQueue> queue, ActionType action)
      : Action(std::move(action)), concurrentQueue_(std::move(queue)) {}

  std::shared_ptr<CallbackQueue> concurrentQueue_;
};

}  // namespace detail

template <>
class LazyAction<> : public detail::LazyActionState<LazyAction<>, std::function<void()>> {
 public:
  static std::shared_ptr<LazyAction> Create(std::shared_ptr<CallbackQueue> queue,
                                            ActionType action) {
    return std::shared_ptr<LazyAction>(new LazyAction(std::move(queue), std::move(action)));
  }

  // Queues the action stored at this moment (an empty one as an entry that does nothing).
  void Invoke() { concurrentQueue_->Post(Action); }

  // A new action that calls this wrapper's Invoke each time it is called.
  ActionType Wrap() {
    return [self = shared_from_this()] { self->Invoke(); };
  }

 protected:
  using LazyActionState::LazyActionState;
};

template <class T>
class LazyAction<T> : public detail::LazyActionState<LazyAction<T>, std::function<void(T)>> {
  using Base = detail::LazyActionState<LazyAction<T>, std::function<void(T)>>;

 public:
  using typename Base::ActionType;

  static std::shared_ptr<LazyAction> Create(std::shared_ptr<CallbackQueue> queue,
                                            ActionType action) {
    return std::shared_ptr<LazyAction>(new LazyAction(std::move(queue), std::move(action)));
  }

  // Queues a call with the argument; the stored action is read when the call runs, on the main
  // thread, so a replacement made before the drain is the one that runs.
  void Invoke(T argument) {
    this->concurrentQueue_->Post([self = this->shared_from_this(), argument = std::move(argument)] {
      if (self->Action) self->Action(argument);
    });
  }

  // A new parameterless action that calls Invoke with the argument each time it is called.
  std::function<void()> Wrap(T argument) {
    return [self = this->shared_from_this(), argument = std::move(argument)] {
      self->Invoke(argument);
    };
  }

 protected:
  using Base::Base;
};

// A LazyAction that queues its call at most once: the first Invoke queues, every later one, on
// any thread, does nothing. Wrap, which belongs to the base, keeps calling the base Invoke.
template <class... T>
class LazyCallback : public LazyAction<T...> {
 public:
  using typename LazyAction<T...>::ActionType;

  static std::shared_ptr<LazyCallback> Create(std::shared_ptr<CallbackQueue> queue,
                                              ActionType action) {
    return std::shared_ptr<LazyCallback>(new LazyCallback(std::move(queue), std::move(action)));
  }

  void Invoke(T... argument) {
    if (!isAlreadyInvoked_.exchange(true, std::memory_order_acq_rel)) {
      LazyAction<T...>::Invoke(std::move(argument)...);
    }
  }

  // This wrapper's at-most-once Invoke as a plain callback, to hand to a session in place of the
  // caller's callback.
  std::function<void(T...)> AsCallback() {
    return [self = std::static_pointer_cast<LazyCallback>(this->shared_from_this())](
               T... argument) { self->Invoke(std::move(argument)...); };
  }

 private:
  LazyCallback(std::shared_ptr<CallbackQueue> queue, ActionType action)
      : LazyAction<T...>(std::move(queue), std::move(action)) {}

  std::atomic<bool> isAlreadyInvoked_{false};
};

}  // namespace ZuqgNetworkClient::util
