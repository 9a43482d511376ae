#pragma once

// `Either<L, R>`: exactly one of a left value (by convention the failure) and a right value
// (the success), so `GetOrElse` favours the right side. A default-made `Either` holds neither:
// it reports false for both sides, `Match` on it calls nothing, and `Fold` and `GetOrElse` on it
// throw GeneralError "You can not call this function on base class".
//
// Values never change after they are made and may be shared between threads. `Left()` and
// `Right()` give projections, views that read the `Either` at each call and must not outlive it.

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "comm/errors.h"
#include "comm/option.h"

namespace Zuq::Comm {

template <class L, class R>
class Either;

namespace Detail {

[[noreturn]] inline void ThrowNeitherSide() {
  throw GeneralError("You can not call this function on base class");
}

// A view on the side `Index` (1 left, 2 right) of an `Either`.
template <class L, class R, std::size_t Index>
class Projection {
 public:
  using ValueType = std::conditional_t<Index == 1, L, R>;

  explicit Projection(const Either<L, R>& either) noexcept : e_(&either) {}

  const Either<L, R>& E() const noexcept { return *e_; }

  // The held value; throws std::out_of_range when the `Either` is not of this side.
  const ValueType& Get() const {
    if (!OnSide()) throw std::out_of_range("Either projection on the other side");
    return std::get<Index>(e_->v_);
  }
  ValueType GetOrElse(ValueType other) const {
    return OnSide() ? std::get<Index>(e_->v_) : std::move(other);
  }
  // The held value (a null pointer included) or the empty option.
  Option<ValueType> ToOption() const {
    return OnSide() ? Option<ValueType>::Some(std::get<Index>(e_->v_)) : Option<ValueType>();
  }

 private:
  bool OnSide() const noexcept { return Index == 1 ? e_->IsLeft() : e_->IsRight(); }

  const Either<L, R>* e_;
};

}  // namespace Detail

template <class L, class R>
class LeftProjection : public Detail::Projection<L, R, 1> {
  using Detail::Projection<L, R, 1>::Projection;
};

template <class L, class R>
class RightProjection : public Detail::Projection<L, R, 2> {
  using Detail::Projection<L, R, 2>::Projection;
};

template <class L, class R>
class Either {
 public:
  // Neither side.
  Either() = default;

  static Either Left(L value) { return Either(std::in_place_index<1>, std::move(value)); }
  static Either Right(R value) { return Either(std::in_place_index<2>, std::move(value)); }

  bool IsLeft() const noexcept { return v_.index() == 1; }
  bool IsRight() const noexcept { return v_.index() == 2; }

  LeftProjection<L, R> Left() const noexcept { return LeftProjection<L, R>(*this); }
  RightProjection<L, R> Right() const noexcept { return RightProjection<L, R>(*this); }

  // `onLeft(a)` or `onRight(b)`.
  template <class FL, class FR>
  auto Fold(FL&& onLeft, FR&& onRight) const {
    using T = std::common_type_t<std::invoke_result_t<FL&, const L&>,
                                 std::invoke_result_t<FR&, const R&>>;
    if (IsLeft()) return static_cast<T>(std::invoke(onLeft, std::get<1>(v_)));
    if (IsRight()) return static_cast<T>(std::invoke(onRight, std::get<2>(v_)));
    Detail::ThrowNeitherSide();
  }

  // Calls `caseLeft(a)` or `caseRight(b)`; nothing for neither side.
  template <class FL, class FR>
  void Match(FL&& caseLeft, FR&& caseRight) const {
    if (IsLeft()) {
      std::invoke(caseLeft, std::get<1>(v_));
    } else if (IsRight()) {
      std::invoke(caseRight, std::get<2>(v_));
    }
  }

  // The right value, or `other` for a left one.
  R GetOrElse(R other) const {
    if (IsRight()) return std::get<2>(v_);
    if (IsLeft()) return other;
    Detail::ThrowNeitherSide();
  }

 private:
  template <class, class, std::size_t>
  friend class Detail::Projection;

  template <std::size_t I, class V>
  Either(std::in_place_index_t<I> side, V&& value) : v_(side, std::forward<V>(value)) {}

  std::variant<std::monostate, L, R> v_;
};

}  // namespace Zuq::Comm
