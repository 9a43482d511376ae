#pragma once

// `Option<T>`: a value or nothing, the framework's answer wherever a null or a flag would
// otherwise be returned. An option never changes after it is made and may be shared between
// threads. It is a thin value type over std::optional: an empty option costs no allocation.
//
// Two ways of making one differ on null: `Option<T>::Some(v)` always holds v, a null pointer
// included (decoders and the packet layer use it), while the free `Some(v)` / `From(v)` /
// `ToOption(v)` give the empty option for a null pointer-like v.

#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Zuq::Comm {

// The marker `None`, which converts to the empty option of any T.
struct NoneType {
  explicit constexpr NoneType(int) noexcept {}
};
inline constexpr NoneType None{0};

// Also converts to the empty option of any T.
struct NoValue {};

template <class T>
class Option;

namespace Detail {

template <class T>
concept NullComparable = requires(const T& v) {
  { v == nullptr } -> std::convertible_to<bool>;
};

template <class T>
constexpr bool IsNull(const T& v) {
  if constexpr (NullComparable<T>) {
    return v == nullptr;
  } else {
    return false;
  }
}

template <class T>
struct IsOption : std::false_type {};
template <class T>
struct IsOption<Option<T>> : std::true_type {};

}  // namespace Detail

template <class T>
class Option {
  static_assert(!std::is_reference_v<T>, "an option holds values");

 public:
  using ValueType = T;

  // The empty option of T.
  static const Option None;

  constexpr Option() noexcept = default;
  constexpr Option(NoneType) noexcept {}
  constexpr Option(NoValue) noexcept {}
  constexpr Option(std::nullopt_t) noexcept {}
  // Holds `value`, whatever it is (a null pointer included).
  constexpr explicit Option(T value) : v_(std::move(value)) {}

  // Always an option holding `value`, a null pointer included.
  static constexpr Option Some(T value) { return Option(std::move(value)); }

  constexpr bool IsEmpty() const noexcept { return !v_.has_value(); }
  constexpr bool NonEmpty() const noexcept { return v_.has_value(); }
  constexpr explicit operator bool() const noexcept { return v_.has_value(); }

  // The value; throws std::out_of_range on the empty option.
  constexpr const T& Get() const& {
    if (!v_) throw std::out_of_range("Option.Get on an empty option");
    return *v_;
  }
  constexpr T Get() && {
    if (!v_) throw std::out_of_range("Option.Get on an empty option");
    return std::move(*v_);
  }
  // Unchecked access, for code that has just tested NonEmpty.
  constexpr const T& operator*() const& noexcept { return *v_; }
  constexpr T&& operator*() && noexcept { return std::move(*v_); }
  constexpr const T* operator->() const noexcept { return &*v_; }

  constexpr T GetOrElse(T other) const& { return v_ ? *v_ : std::move(other); }
  constexpr T GetOrElse(T other) && { return v_ ? std::move(*v_) : std::move(other); }
  // The value, or `orElse()` when empty; `orElse` is not called when there is a value.
  template <class F>
  requires std::invocable<F&> &&(!std::convertible_to<F, T>)constexpr T
      GetOrElse(F&& orElse) const& {
    return v_ ? *v_ : static_cast<T>(std::invoke(orElse));
  }
  template <class F>
  requires std::invocable<F&> &&(!std::convertible_to<F, T>)constexpr T GetOrElse(F&& orElse) && {
    return v_ ? std::move(*v_) : static_cast<T>(std::invoke(orElse));
  }

  // Calls `action` with the value, when there is one.
  template <class F>
  constexpr void ForEach(F&& action) const {
    if (v_) std::invoke(action, *v_);
  }

  // `Some(f(value))` (empty when f gives a null pointer), or empty without calling f.
  template <class F>
  constexpr auto Map(F&& f) const
      -> Option<std::remove_cvref_t<std::invoke_result_t<F&, const T&>>> {
    using U = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;
    if (!v_) return Option<U>();
    U result = std::invoke(f, *v_);
    if (Detail::IsNull(result)) return Option<U>();
    return Option<U>(std::move(result));
  }

  friend constexpr bool operator==(const Option& o, NoneType) noexcept { return o.IsEmpty(); }
  friend constexpr bool operator==(const Option& a,
                                   const Option& b) requires std::equality_comparable<T> {
    return a.v_ == b.v_;
  }

 private:
  std::optional<T> v_;
};

template <class T>
const Option<T> Option<T>::None{};

// The empty option for a null pointer-like `value`, otherwise an option holding it (a zero
// number or enumeration included).
template <class T>
constexpr Option<std::remove_cvref_t<T>> Some(T&& value) {
  using V = std::remove_cvref_t<T>;
  if (Detail::IsNull(value)) return Option<V>();
  return Option<V>(std::forward<T>(value));
}

// Exactly `Some(value)`.
template <class T>
constexpr Option<std::remove_cvref_t<T>> From(T&& value) {
  return Some(std::forward<T>(value));
}

namespace ExtensionMethods {
// Exactly `Some(value)`.
template <class T>
constexpr Option<std::remove_cvref_t<T>> ToOption(T&& value) {
  return Zuq::Comm::Some(std::forward<T>(value));
}
}  // namespace ExtensionMethods

}  // namespace Zuq::Comm
