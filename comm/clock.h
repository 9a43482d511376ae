#pragma once

// The one source of time of the process: the timer service, the sessions' time-outs and the
// engine's frames all read a `Clock`, so a test drives every one of them with one `FakeClock`.
//
// A clock answers monotonic time (arbitrary origin, never goes back) and calendar time in ticks
// of 100 ns counted from 0001-01-01T00:00:00, the protocol's timestamp unit: UTC, and local wall
// time.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Zuq::Comm {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMillisecond = 10'000;
// Ticks between 0001-01-01T00:00:00 and the Unix epoch (1970-01-01T00:00:00).
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

class Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  // Monotonic time.
  virtual TimePoint Now() const = 0;
  // Calendar ticks, UTC.
  virtual std::int64_t UtcNowTicks() const = 0;
  // Calendar ticks of local wall time.
  virtual std::int64_t LocalNowTicks() const = 0;

  // Monotonic time in 100 ns ticks.
  std::int64_t MonotonicTicks() const {
    return std::chrono::duration_cast<
               std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(
               Now().time_since_epoch())
        .count();
  }

  // The machine's clocks, shared by everyone.
  static std::shared_ptr<const Clock> Steady();
};

// The machine's clocks: steady for monotonic time, the system clock for the calendar.
class SystemClock final : public Clock {
 public:
  TimePoint Now() const override;
  std::int64_t UtcNowTicks() const override;
  std::int64_t LocalNowTicks() const override;
};

// A clock that moves only when told to. Safe to read and move from any thread.
class FakeClock final : public Clock {
 public:
  // 2026-01-01T00:00:00Z, a fixed and unremarkable start of the calendar.
  static constexpr std::int64_t kDefaultUtcStart =
      kUnixEpochTicks + 1'767'225'600LL * kTicksPerSecond;

  TimePoint Now() const override { return TimePoint(Duration(monotonic_.load())); }
  std::int64_t UtcNowTicks() const override { return utc_.load(); }
  std::int64_t LocalNowTicks() const override { return utc_.load() + localOffset_.load(); }

  // Moves monotonic and calendar time alike.
  void Advance(Duration by);
  void SetUtcNow(std::int64_t ticks) { utc_.store(ticks); }
  void SetLocalOffset(Duration offset);

 private:
  std::atomic<Duration::rep> monotonic_{0};
  std::atomic<std::int64_t> utc_{kDefaultUtcStart};
  std::atomic<std::int64_t> localOffset_{0};  // ticks
};

}  // namespace Zuq::Comm
