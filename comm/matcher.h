#pragma once

// `Matcher`: a one-message type switch and the result of every receive function.
//
//   return Match(message)
//       .Case<ByteString>([&](const ByteString& bytes) { ... })
//       .Case<Response>([&](const std::shared_ptr<const Response>& response) { ... })
//       .Default([&] { ... });
//
// Cases are tried in the order listed; the first that fits runs and every later one is
// skipped, so list a more specific type before a more general one. The chain's result tells
// whether a case ran (`IsMatched`). A receive function that decides without a chain returns
// `Matched::Success` or `Matched::Failure`.
//
// A matcher is a two-word value that views the message it was started on: it allocates
// nothing, and it must not outlive that message (like a std::string_view).
//
// How a case fits a message m (a `Msg`):
// - `Case<T>` with T derived from `Object`: m is not null and its dynamic type is T or derives
//   from T. The action takes `const T&` or `std::shared_ptr<const T>`.
// - `Case<T>` with any other T (an enumeration, a byte string): m is exactly a `Boxed<T>`. The
//   action takes `const T&`.
// - `CaseSome<T>`: m is a `Boxed<Option<T>>` holding a value; the action takes `const T&`.
// - `CaseNone<T>`: m is a `Boxed<Option<T>>` that is empty (the empty option of another type
//   does not fit).
// - `Default`: always.
// An action may be null (nullptr, an empty std::function): the case still fits and ends the
// chain, and nothing is called.

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "comm/object.h"
#include "comm/option.h"

namespace Zuq::Comm {

class Matcher;

namespace Detail {

template <class F>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

template <class F>
bool IsNullAction(const F& action) {
  using D = std::remove_cvref_t<F>;
  if constexpr (std::is_same_v<D, std::nullptr_t>) {
    return true;
  } else if constexpr (std::is_pointer_v<D> || IsStdFunction<D>::value) {
    return !action;
  } else {
    return false;
  }
}

// Calls `action` with the fitting message `m` taken as T: as a const T& when the action takes
// one, else as a shared pointer to it.
template <class T, class F>
void Deliver(F& action, const Msg& m, const T& value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t>) {
    return;
  } else if constexpr (std::invocable<F&, const T&>) {
    std::invoke(action, value);
  } else {
    static_assert(std::invocable<F&, std::shared_ptr<const T>>,
                  "a case's action takes const T& or std::shared_ptr<const T>");
    std::invoke(action, std::shared_ptr<const T>(m, &value));
  }
}

template <class F>
void Call(F& action) {
  if constexpr (!std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t>) std::invoke(action);
}

}  // namespace Detail

class Matcher {
 public:
  // A matcher on no message: no case but `Default` fits it.
  constexpr Matcher() noexcept = default;
  // A matcher on `message`, which must outlive the matcher.
  constexpr explicit Matcher(const Msg& message) noexcept : message_(&message) {}
  // A temporary message would be gone before the chain's cases run.
  explicit Matcher(Msg&&) = delete;

  constexpr bool IsMatched() const noexcept { return matched_; }

  template <class T, class F>
  Matcher Case(F&& action) const {
    if (matched_ || !Target()) return *this;
    if constexpr (std::is_base_of_v<Comm::Object, T>) {
      const T* fit = dynamic_cast<const T*>(Target());
      if (!fit) return *this;
      if (!Detail::IsNullAction(action)) Detail::Deliver<T>(action, *message_, *fit);
    } else {
      const auto* fit = dynamic_cast<const Boxed<T>*>(Target());
      if (!fit) return *this;
      if (!Detail::IsNullAction(action)) Detail::Deliver<T>(action, *message_, fit->Value());
    }
    return Success();
  }

  template <class T, class F>
  Matcher CaseSome(F&& action) const {
    if (matched_ || !Target()) return *this;
    const auto* fit = dynamic_cast<const Boxed<Option<T>>*>(Target());
    if (!fit || fit->Value().IsEmpty()) return *this;
    if constexpr (!std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t>) {
      if (!Detail::IsNullAction(action)) std::invoke(action, *fit->Value());
    }
    return Success();
  }

  template <class T, class F>
  Matcher CaseNone(F&& action) const {
    if (matched_ || !Target()) return *this;
    const auto* fit = dynamic_cast<const Boxed<Option<T>>*>(Target());
    if (!fit || fit->Value().NonEmpty()) return *this;
    if (!Detail::IsNullAction(action)) Detail::Call(action);
    return Success();
  }

  template <class F>
  Matcher Default(F&& action) const {
    if (matched_) return *this;
    if (!Detail::IsNullAction(action)) Detail::Call(action);
    return Success();
  }

 private:
  friend struct Matched;
  struct MatchedTag {};
  constexpr explicit Matcher(MatchedTag) noexcept : matched_(true) {}
  static constexpr Matcher Success() noexcept { return Matcher(MatchedTag{}); }

  const Object* Target() const noexcept { return message_ ? message_->get() : nullptr; }

  const Msg* message_ = nullptr;
  bool matched_ = false;
};

// The two shared results of a receive function that decides without a chain.
struct Matched {
  // A case ran: `IsMatched` is true and every further case is a no-op.
  static constexpr Matcher Success = Matcher::Success();
  // Nothing ran: a matcher on no message.
  static constexpr Matcher Failure = Matcher();
};

// Starts a chain on `message`.
inline Matcher Match(const Msg& message) noexcept {
  return Matcher(message);
}

// Runs `chain` on a matcher over `message` and answers `Matched::Success` when a case ran, else
// `Matched::Failure`. The matcher itself never leaves this call. (A matcher is a value on the
// stack, so there is nothing to pool.)
template <class F>
requires std::is_invocable_r_v<Matcher, F&, Matcher> Matcher Match(const Msg& message, F&& chain) {
  return std::invoke(chain, Matcher(message)).IsMatched() ? Matched::Success : Matched::Failure;
}

namespace ExtensionMethods {
using Zuq::Comm::Match;
}  // namespace ExtensionMethods

}  // namespace Zuq::Comm
