#pragma once

// The one-shot result every long operation of the scene code hands its caller. A `Future<T>`
// (the consumer's face) and a `FutureInternal<T>` (the producer's face) are handles to one shared
// state; it lives as long as either side holds a handle. A routine waits for the result with
// `co_await future;` (it resumes in the first routine pass in which the future is complete, or
// at once when it already is); other code polls `IsComplete()`. `Future<>` is the untyped form,
// and every typed future converts to it.
//
// Results that are engine objects travel as `Ref<K>`, so a result destroyed meanwhile reads none
// instead of dangling.
//
// Main thread only: results produced on other threads reach the producer through the network
// client's main-thread queue first.

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/event.h"
#include "engine/object.h"

namespace Util {

template <class T = void>
class Future;
template <class T = void>
class FutureInternal;

namespace detail {

struct FutureCore {
  bool isComplete = false;
  Zuq::Engine::Event<> onDispose;  // the producer's stop, when it can be abandoned
};

template <class T>
struct FutureState : FutureCore {
  T result{};
};

template <>
struct FutureState<void> : FutureCore {};

template <class T>
inline constexpr bool kIsEngineObjectPointer = std::is_pointer_v<T>&&
    std::is_base_of_v<Zuq::Engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

}  // namespace detail

// The untyped consumer face. A default-made future is empty: reading it fails with
// std::logic_error (a routine that awaits one fails rather than waiting for ever).
template <>
class Future<void> {
 public:
  Future() = default;

  bool Valid() const { return static_cast<bool>(core_); }
  // True once the producer completed it; it never goes back.
  bool IsComplete() const { return Core().isComplete; }
  // Asks the producer to give up: runs the dispose handlers, in the order they were added (an
  // error one throws propagates). It does not complete the future; when no producer listens it
  // does nothing at all and the future completes as usual.
  void Dispose() {
    if (core_) core_->onDispose.Raise();
  }

  // Whether two handles share one state.
  bool operator==(const Future& other) const { return core_ == other.core_; }

 protected:
  explicit Future(std::shared_ptr<detail::FutureCore> core) : core_(std::move(core)) {}

  detail::FutureCore& Core() const {
    if (!core_) throw std::logic_error("an empty future was read");
    return *core_;
  }

  std::shared_ptr<detail::FutureCore> core_;
};

template <class T>
class Future : public Future<void> {
  static_assert(!detail::kIsEngineObjectPointer<T>,
                "a future of an engine object carries Ref<K>, not a raw pointer");
  static_assert(!std::is_reference_v<T>, "a future holds its result by value");

 public:
  Future() = default;

  // Meaningful once IsComplete(); the type's default before.
  const T& Result() const { return State().result; }

 protected:
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : Future<void>(std::move(state)) {}

  detail::FutureState<T>& State() const { return static_cast<detail::FutureState<T>&>(Core()); }
};

namespace detail {

// Shared by the typed and the untyped producer: adding and removing dispose handlers.
template <class T>
class FutureInternalBase : public Future<T> {
 public:
  using Token = Zuq::Engine::Event<>::Token;

  // Adds a handler run by Dispose (multicast, in the order added); a producer puts the stop of
  // its routine here.
  Token AddOnDispose(std::function<void()> handler) {
    return this->Core().onDispose.Add(std::move(handler));
  }
  void RemoveOnDispose(Token token) { this->Core().onDispose.Remove(token); }

 protected:
  using Future<T>::Future;
};

}  // namespace detail

// The producer's face of a typed future. Made with a new, open state.
template <class T>
class FutureInternal : public detail::FutureInternalBase<T> {
 public:
  class DefaultResultScope;

  FutureInternal() : detail::FutureInternalBase<T>(std::make_shared<detail::FutureState<T>>()) {}

  // Stores the result and marks the future complete. Completing again overwrites the result.
  void Complete(T result) {
    auto& state = this->State();
    state.result = std::move(result);
    state.isComplete = true;
  }

  // A guard that completes the future with `defaultResult` when it is disposed (or goes out of
  // scope) while the future is still open; held by a producing routine, it completes the future
  // on every exit: a normal end, a throw, or a stop.
  DefaultResultScope GetDefaultResultScope(T defaultResult) const {
    return DefaultResultScope(*this, std::move(defaultResult));
  }
};

// The producer's face of an untyped future.
template <>
class FutureInternal<void> : public detail::FutureInternalBase<void> {
 public:
  class DefaultResultScope;

  FutureInternal()
      : detail::FutureInternalBase<void>(std::make_shared<detail::FutureState<void>>()) {}

  void Complete() { Core().isComplete = true; }

  inline DefaultResultScope GetDefaultResultScope() const;
};

template <class T>
class FutureInternal<T>::DefaultResultScope {
 public:
  DefaultResultScope(FutureInternal<T> future, T defaultResult)
      : future_(std::move(future)), defaultResult_(std::move(defaultResult)), armed_(true) {}
  DefaultResultScope(DefaultResultScope&& o) noexcept
      : future_(std::move(o.future_)),
        defaultResult_(std::move(o.defaultResult_)),
        armed_(std::exchange(o.armed_, false)) {}
  DefaultResultScope& operator=(DefaultResultScope&&) = delete;
  ~DefaultResultScope() { Dispose(); }

  // Completes the future with the default unless it is complete already; once only.
  void Dispose() {
    if (!std::exchange(armed_, false)) return;
    if (!future_.IsComplete()) future_.Complete(std::move(defaultResult_));
  }

 private:
  FutureInternal<T> future_;
  T defaultResult_;
  bool armed_;
};

class FutureInternal<void>::DefaultResultScope {
 public:
  explicit DefaultResultScope(FutureInternal<void> future)
      : future_(std::move(future)), armed_(true) {}
  DefaultResultScope(DefaultResultScope&& o) noexcept
      : future_(std::move(o.future_)), armed_(std::exchange(o.armed_, false)) {}
  DefaultResultScope& operator=(DefaultResultScope&&) = delete;
  ~DefaultResultScope() { Dispose(); }

  void Dispose() {
    if (!std::exchange(armed_, false)) return;
    if (!future_.IsComplete()) future_.Complete();
  }

 private:
  FutureInternal<void> future_;
  bool armed_;
};

inline FutureInternal<void>::DefaultResultScope FutureInternal<void>::GetDefaultResultScope()
    const {
  return DefaultResultScope(*this);
}

}  // namespace Util
