#include "client/custom_clock.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ZuqgNetworkClient {
namespace {

using Ticks = CustomClock::Ticks;
using TimePoint = CustomClock::TimePoint;

constexpr std::int64_t kTicksPerMillisecond = 10'000;
// The calendar the clock answers in runs from 0001-01-01 to 9999-12-31 (inclusive), in ticks
// relative to the Unix epoch.
constexpr std::int64_t kMinTicks = -621'355'968'000'000'000;
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999 + kMinTicks;

std::int64_t CheckedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw std::out_of_range("server time out of range");
  return sum;
}

std::int64_t CheckedSub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    throw std::out_of_range("server time out of range");
  }
  return difference;
}

std::int64_t MillisecondsToTicks(std::int64_t milliseconds) {
  std::int64_t ticks = 0;
  if (__builtin_mul_overflow(milliseconds, kTicksPerMillisecond, &ticks)) {
    throw std::out_of_range("server time out of range");
  }
  return ticks;
}

TimePoint InCalendar(std::int64_t ticks) {
  if (ticks < kMinTicks || ticks > kMaxTicks) throw std::out_of_range("server time out of range");
  return TimePoint(Ticks(ticks));
}

}  // namespace

std::int64_t CustomClock::EngineMilliseconds(float realtimeSeconds) {
  const float product = realtimeSeconds * 1000.0f;
  constexpr float kLimit = 9.223372036854775808e18f;  // 2^63
  if (!std::isfinite(product) || product >= kLimit || product < -kLimit) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(product);
}

CustomClock::CustomClock(TimePoint epoch, RealtimeSource realtime)
    : epoch_(epoch), realtime_(std::move(realtime)) {}

CustomClock CustomClock::FromMilliseconds(std::int64_t fromUnixEpoch, RealtimeSource realtime) {
  if (!realtime) throw std::invalid_argument("CustomClock needs a real-time source");
  std::int64_t elapsed = EngineMilliseconds(realtime());
  std::int64_t sinceZero = CheckedSub(fromUnixEpoch, elapsed);
  return CustomClock(InCalendar(MillisecondsToTicks(sinceZero)), std::move(realtime));
}

CustomClock CustomClock::FromSeconds(std::int64_t fromUnixEpoch, RealtimeSource realtime) {
  std::int64_t milliseconds = 0;
  if (__builtin_mul_overflow(fromUnixEpoch, std::int64_t{1000}, &milliseconds)) {
    throw std::out_of_range("server time out of range");
  }
  return FromMilliseconds(milliseconds, std::move(realtime));
}

TimePoint CustomClock::Current() const {
  std::int64_t elapsed = MillisecondsToTicks(EngineMilliseconds(realtime_()));
  return InCalendar(CheckedAdd(epoch_.time_since_epoch().count(), elapsed));
}

void CustomClock::Offset(Ticks value) {
  std::int64_t unshifted = CheckedSub(epoch_.time_since_epoch().count(), offset_.count());
  epoch_ = InCalendar(CheckedAdd(unshifted, value.count()));
  offset_ = value;
}

}  // namespace ZuqgNetworkClient
