#pragma once

// Routines: C++20 coroutines stepped by the world's scheduler. A routine is a function that
// returns `Routine` and suspends with `co_await`:
//
//   co_await NextFrame{};              // resumes in the routine pass of the next frame
//   co_await WaitSeconds{1.5};         // the first frame whose game time is at least 1.5 s later
//   co_await EndOfFrame{};             // the end-of-frame pass of this frame
//   co_await WaitUntil{[&] { return ready; }};
//   co_await future;                   // anything Pollable: resumes in the first pass it is done
//   co_await Child();                  // a nested routine: runs at once, to its end
//
// The first step of a started routine runs inside Start. A nested routine that finishes without
// waiting costs no frame, and its caller continues in the same step; an exception it throws is
// rethrown at the caller's co_await. An exception that leaves the outermost routine ends it and
// is logged. Stopping a routine resumes it at the wait it is suspended in, which then throws a
// private cancellation that unwinds the frames innermost first, so scope guards and awaited
// temporaries are destroyed exactly once; a suspended frame is never destroyed directly. A
// routine that stops itself (or its host) is unwound at its next suspension. A stopped routine
// that catches the cancellation is cancelled again at each later co_await and never resumed by
// the scheduler.

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/time.h"

namespace Zuq::Engine {

class Component;
class World;

// A result a routine can wait on: it reports completion through IsComplete(), IsDone() or
// IsCompleted(). Pointers and shared pointers to such results are pollable too.
template <class T>
concept PollableValue = requires(const T& t) {
  { t.IsComplete() } -> std::convertible_to<bool>;
}
|| requires(const T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
}
|| requires(const T& t) {
  { t.IsCompleted() } -> std::convertible_to<bool>;
};

template <class T>
concept Pollable = PollableValue<T> || requires(const T& t) {
  { *t } -> PollableValue;
  {static_cast<bool>(t)};
};

// A waited result that can also be told to give up (StopMode::Dispose calls it).
template <class T>
concept DisposableValue = requires(T& t) {
  t.Dispose();
};

// Plain: unwind the routine's frames (their scope guards run). Dispose: first call Dispose()
// on the result the routine is waiting for, when it has one, then unwind the frames.
enum class StopMode { Plain, Dispose };

namespace detail {

struct RoutineRun;

template <class T>
bool PollDone(const T& t) {
  if constexpr (PollableValue<T>) {
    if constexpr (requires { t.IsComplete(); }) {
      return static_cast<bool>(t.IsComplete());
    } else if constexpr (requires { t.IsDone(); }) {
      return static_cast<bool>(t.IsDone());
    } else {
      return static_cast<bool>(t.IsCompleted());
    }
  } else {
    if (!t) throw std::invalid_argument("a routine awaited an empty pointer");
    return PollDone(*t);
  }
}

template <class T>
void DisposeIfDisposable(T& t) {
  if constexpr (PollableValue<T>) {
    if constexpr (DisposableValue<T>) t.Dispose();
  } else {
    if (t) DisposeIfDisposable(*t);
  }
}

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Poll };

struct Wait {
  WaitKind kind = WaitKind::None;
  std::int64_t frame = 0;            // the frame in which the routine suspended
  std::int64_t dueTicks = 0;         // Seconds: the game time to reach
  std::uint64_t endOfFramePass = 0;  // EndOfFrame: the first pass that may resume it
  bool (*poll)(const void*) = nullptr;
  const void* target = nullptr;
  void (*dispose)(void*) = nullptr;
  void* disposeTarget = nullptr;
};

// Thrown at the co_await of a stopped routine. Not a std::exception, so that only a catch-all
// can catch it; the outermost routine's promise swallows it.
struct RoutineCancelled {};

struct PromiseBase {
  RoutineRun* run = nullptr;       // the outermost routine's state, shared by the chain
  std::coroutine_handle<> parent;  // the routine awaiting this one, if any
  std::exception_ptr error;

  bool Cancelled() const;
};

// Wraps every awaiter a routine uses: once the routine is stopped, no wait suspends and each one
// throws RoutineCancelled. `A` is the awaiter or, for an awaited engine wait, a reference to it.
template <class A>
struct CancellableAwaiter {
  A inner;
  const PromiseBase* promise;

  bool await_ready() { return promise->Cancelled() || inner.await_ready(); }
  template <class P>
  decltype(auto) await_suspend(std::coroutine_handle<P> h) {
    return inner.await_suspend(h);
  }
  decltype(auto) await_resume() {
    if (promise->Cancelled()) throw RoutineCancelled{};
    return inner.await_resume();
  }
};

// Records what the suspended coroutine `h` waits for; the scheduler resumes it later.
void Suspend(PromiseBase& promise, std::coroutine_handle<> h, Wait wait);

template <class>
inline constexpr bool kAlwaysFalse = false;

}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return h_ && h_.done(); }

 private:
  friend class Scheduler;
  friend struct detail::RoutineRun;
  struct ChildAwaiter;

  explicit Routine(Handle h) : h_(h) {}
  void Reset() {
    if (h_) std::exchange(h_, {}).destroy();
  }

  Handle h_;
};

// Suspend until the routine pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Suspend until the first frame (after this one) whose game time is at least `duration` past the
// time of the frame in which the routine suspended.
struct WaitSeconds {
  TimeSpan duration;
  explicit WaitSeconds(double seconds) : duration(TimeSpan::FromSeconds(seconds)) {}
  explicit WaitSeconds(TimeSpan d) : duration(d) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Suspend until the end-of-frame pass (after the late calls and the destroy flush); one awaited
// during that pass waits for the next frame's.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Suspend until `done()` is true; tested at once, then in every routine pass.
struct WaitUntil {
  // A constructor rather than aggregate initialisation: g++ 12 leaves the clean-up of an
  // aggregate's member armed across a co_await and destroys it a second time when the wait
  // throws (as it does when the routine is stopped).
  template <class F>
  requires std::is_invocable_r_v<bool, F&> WaitUntil(F&& condition)
      : done(std::forward<F>(condition)) {  // NOLINT: implicit by design
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ <= 12
    // g++ 12 destroys a temporary nested in a co_await operand twice, on every path: a lambda
    // that owns what it captures (a shared_ptr by copy, say) would be freed twice. Name it
    // first (`auto ready = [p] { ... }; co_await WaitUntil{ready};`) or capture by reference.
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<F>,
                  "g++ 12: pass a condition that owns its captures to WaitUntil as a named "
                  "variable, not as a temporary");
#endif
  }

  std::function<bool()> done;
  bool await_ready() const {
    return done();
  }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

namespace detail {

template <class T>
concept EngineAwaiter = std::same_as<T, NextFrame> || std::same_as<T, WaitSeconds> ||
    std::same_as<T, EndOfFrame> || std::same_as<T, WaitUntil>;

template <class T>
struct PollAwaiter {
  T* target;

  bool await_ready() const { return PollDone(*target); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    Wait w;
    w.kind = WaitKind::Poll;
    w.poll = [](const void* p) { return PollDone(*static_cast<const T*>(p)); };
    w.target = target;
    if constexpr (!std::is_const_v<T>) {
      w.dispose = [](void* p) { DisposeIfDisposable(*static_cast<T*>(p)); };
      w.disposeTarget = target;
    }
    Suspend(h.promise(), h, w);
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

struct Routine::ChildAwaiter {
  Routine child;

  bool await_ready() const noexcept { return !child.h_ || child.h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const;
};

struct Routine::promise_type : detail::PromiseBase {
  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      if (auto parent = h.promise().parent) return parent;
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept {
    try {
      throw;
    } catch (const detail::RoutineCancelled&) {
      // A stop unwinding the routine: nothing failed.
    } catch (...) {
      error = std::current_exception();
    }
  }

  // Routines wait only on what the scheduler understands: engine waits, nested routines and
  // pollable results. Anything else is a compile-time error rather than a silent hang.
  template <class A>
  auto await_transform(A&& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::same_as<D, Routine>) {
      static_assert(std::is_rvalue_reference_v<A&&>, "co_await a nested routine by value");
      return detail::CancellableAwaiter<ChildAwaiter>{ChildAwaiter{std::move(a)}, this};
    } else if constexpr (detail::EngineAwaiter<D>) {
      // An awaited temporary wait is moved into the awaiter, which the coroutine keeps.
      using Held = std::conditional_t<std::is_lvalue_reference_v<A>, A, D>;
      return detail::CancellableAwaiter<Held>{std::forward<A>(a), this};
    } else if constexpr (Pollable<D>) {
      using Poll = detail::PollAwaiter<std::remove_reference_t<A>>;
      return detail::CancellableAwaiter<Poll>{Poll{&a}, this};
    } else {
      static_assert(detail::kAlwaysFalse<A>,
                    "a routine can only co_await engine waits, "
                    "nested routines and pollable results");
    }
  }
};

inline std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(
    std::coroutine_handle<promise_type> parent) noexcept {
  auto& p = child.h_.promise();
  p.run = parent.promise().run;
  p.parent = parent;
  return child.h_;
}

inline void Routine::ChildAwaiter::await_resume() const {
  if (child.h_ && child.h_.promise().error) std::rethrow_exception(child.h_.promise().error);
}

// A handle to a started routine; it does not keep the routine alive.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  // True until the routine ends, fails or is stopped.
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  bool operator==(const RoutineHandle& o) const {
    return !run_.owner_before(o.run_) && !o.run_.owner_before(run_);
  }

 private:
  friend class Scheduler;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineRun> run) : run_(std::move(run)) {}
  std::weak_ptr<detail::RoutineRun> run_;
};

// Steps every started routine once per frame, in start order. Owned by the world; main thread.
class Scheduler {
 public:
  explicit Scheduler(World& world);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts a routine that belongs to no component; its first step runs now.
  RoutineHandle Start(Routine routine);
  // Starts a routine on `host`; it stops when the host's object is deactivated or the host is
  // destroyed. Refused, with a warning, on a host whose object is inactive.
  RoutineHandle Start(Component& host, Routine routine);
  void Stop(const RoutineHandle& handle, StopMode mode = StopMode::Plain);
  void StopAll(const Component& host, StopMode mode = StopMode::Plain);
  void StopAll();
  // Routines started and not yet ended.
  std::size_t Count() const;

  // Driven by the world's frame.
  void RunFramePass();
  void RunEndOfFramePass();

 private:
  friend void detail::Suspend(detail::PromiseBase&, std::coroutine_handle<>, detail::Wait);

  RoutineHandle Launch(Component* host, Routine routine);
  void Resume(const std::shared_ptr<detail::RoutineRun>& run);
  void Finish(detail::RoutineRun& run, bool dispose);
  bool Ready(detail::RoutineRun& run, bool endOfFrame);
  void RunPass(bool endOfFrame);
  void LogFailure(const detail::RoutineRun& run, std::exception_ptr error);

  World& world_;
  std::vector<std::shared_ptr<detail::RoutineRun>> runs_;
  std::uint64_t endOfFramePasses_ = 0;
  int passDepth_ = 0;
};

}  // namespace Zuq::Engine
