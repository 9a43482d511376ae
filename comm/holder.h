#pragma once

// Small general-purpose types: two mutable tuples and a box through which two objects share
// one changing value.

#include <mutex>
#include <utility>

namespace Zuq::Comm {

template <class T, class U>
struct Pair {
  T First{};
  U Second{};

  Pair() = default;
  Pair(T first, U second) : First(std::move(first)), Second(std::move(second)) {}
  friend bool operator==(const Pair&, const Pair&) = default;
};

template <class S, class T, class U>
struct Trio {
  S First{};
  T Second{};
  U Third{};

  Trio() = default;
  Trio(S first, T second, U third)
      : First(std::move(first)), Second(std::move(second)), Third(std::move(third)) {}
  friend bool operator==(const Trio&, const Trio&) = default;
};

// A value shared by whoever holds the same `Holder` (by reference or shared pointer). Reads and
// writes are whole under the holder's own lock, so the two sides may be on different threads.
template <class T>
class Holder {
 public:
  Holder() = default;
  explicit Holder(T v) : v_(std::move(v)) {}
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // The last value written.
  T V() const {
    std::lock_guard lock(lock_);
    return v_;
  }
  void V(T v) {
    std::lock_guard lock(lock_);
    v_ = std::move(v);
  }

 private:
  mutable std::mutex lock_;
  T v_{};
};

}  // namespace Zuq::Comm
