#pragma once

// Time in the engine is counted in integer ticks of 100 ns, so that every wait and every frame
// boundary is exact and the same on every machine. Game time advances only through
// World::Step; the clocks below supply real time (monotonic, UTC and local).

#include <chrono>
#include <compare>
#include <cstdint>
#include <string_view>

#include "comm/clock.h"

namespace Zuq::Engine {

using Comm::kTicksPerMillisecond;
using Comm::kTicksPerSecond;
// The offset between the engine's calendar ticks and Unix time.
using Comm::kUnixEpochTicks;

struct TimeSpan {
  std::int64_t ticks = 0;

  static constexpr TimeSpan FromTicks(std::int64_t t) { return TimeSpan{t}; }
  static constexpr TimeSpan FromMilliseconds(std::int64_t ms) {
    return TimeSpan{ms * kTicksPerMillisecond};
  }
  // Rounded to the nearest tick.
  static constexpr TimeSpan FromSeconds(double s) {
    double t = s * static_cast<double>(kTicksPerSecond);
    return TimeSpan{static_cast<std::int64_t>(t < 0 ? t - 0.5 : t + 0.5)};
  }
  // One frame at `framesPerSecond`, rounded to the nearest tick (60 -> 166667 ticks).
  static constexpr TimeSpan FromFrameRate(int framesPerSecond) {
    return TimeSpan{(kTicksPerSecond + framesPerSecond / 2) / framesPerSecond};
  }

  constexpr double TotalSeconds() const {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
  }
  constexpr std::int64_t TotalMilliseconds() const { return ticks / kTicksPerMillisecond; }

  // The same span as a duration of the clocks (100 ns a tick).
  constexpr operator Comm::Clock::Duration() const {
    return std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>(ticks);
  }

  // Culture-neutral text of a span: "[-]d" (whole days) or "[-][d.]hh:mm[:ss[.fffffff]]", with
  // hours below 24, minutes and seconds below 60, one or two digits each, and one to seven
  // fraction digits. Nothing else (no spaces, no sign but a leading "-") is accepted. False,
  // leaving `span` alone, for any other text or a span beyond 64 bits of ticks.
  static bool TryParse(std::string_view text, TimeSpan& span);

  constexpr auto operator<=>(const TimeSpan&) const = default;
  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan{ticks + o.ticks}; }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan{ticks - o.ticks}; }
  constexpr TimeSpan& operator+=(TimeSpan o) {
    ticks += o.ticks;
    return *this;
  }
  constexpr TimeSpan& operator-=(TimeSpan o) {
    ticks -= o.ticks;
    return *this;
  }
};

// The default frame of the stepping helpers: 60 frames per second.
inline constexpr TimeSpan kDefaultFrame = TimeSpan::FromFrameRate(60);

// Source of real time: the one clock interface of the process (comm/clock.h). Monotonic ticks
// have an arbitrary origin; calendar ticks count from 0001-01-01 (UTC, or local wall time for
// LocalNowTicks). SystemClock reads the machine; FakeClock moves only when told to, and a world
// built on one advances it by each frame's delta, so real time and game time agree unless a test
// advances the clock on its own.
using IClock = Comm::Clock;
using Comm::FakeClock;
using Comm::SystemClock;

// What components and routines read about the current frame.
struct FrameTime {
  std::int64_t frameCount = 0;      // 1 during the first frame; 0 before any
  TimeSpan time{};                  // game time at the start of this frame
  TimeSpan deltaTime{};             // game time since the previous frame
  TimeSpan fixedDeltaTime{};        // the physics step
  TimeSpan realtimeSinceStartup{};  // real time since the world was made

  double Seconds() const { return time.TotalSeconds(); }
  float DeltaSeconds() const { return static_cast<float>(deltaTime.TotalSeconds()); }
  float FixedDeltaSeconds() const { return static_cast<float>(fixedDeltaTime.TotalSeconds()); }
  double RealtimeSeconds() const { return realtimeSinceStartup.TotalSeconds(); }
};

}  // namespace Zuq::Engine

namespace Zuq::Engine {

// A calendar instant together with the UTC offset it was written in. Values compare, and are
// equal, by their instant alone: 10:00+09:00 equals 01:00Z.
struct DateTimeOffset {
  std::int64_t utcTicks = 0;       // since 0001-01-01T00:00:00Z
  std::int16_t offsetMinutes = 0;  // of the local time it was written in

  static constexpr DateTimeOffset FromUtcTicks(std::int64_t ticks, std::int16_t offsetMinutes = 0) {
    return DateTimeOffset{ticks, offsetMinutes};
  }
  // From the local wall time `localTicks` at `offsetMinutes` from UTC.
  static constexpr DateTimeOffset FromLocalTicks(std::int64_t localTicks,
                                                 std::int16_t offsetMinutes) {
    return DateTimeOffset{localTicks - offsetMinutes * 60 * kTicksPerSecond, offsetMinutes};
  }

  // The first and last instants of the calendar: 0001-01-01T00:00:00Z and the last tick of
  // 9999-12-31 (UTC).
  static constexpr std::int64_t kMinUtcTicks = 0;
  static constexpr std::int64_t kMaxUtcTicks = 3'155'378'975'999'999'999;

  // Culture-neutral ISO 8601: "yyyy-MM-ddTHH:mm[:ss[.fffffff]]" followed by "Z" or "+hh:mm" /
  // "-hh:mm" (at most 14:00). A date without an offset is refused: its instant would depend
  // on the reader's time zone. False, leaving `value` alone, for any other text, a day that the
  // month lacks, or an instant outside the calendar (before year 1 or after 9999 in UTC).
  static bool TryParse(std::string_view text, DateTimeOffset& value);
  // Whether the instant lies within the calendar.
  constexpr bool IsInCalendar() const {
    return utcTicks >= kMinUtcTicks && utcTicks <= kMaxUtcTicks;
  }

  constexpr TimeSpan Offset() const { return TimeSpan{offsetMinutes * 60 * kTicksPerSecond}; }
  constexpr std::int64_t LocalTicks() const { return utcTicks + Offset().ticks; }

  constexpr bool operator==(const DateTimeOffset& o) const { return utcTicks == o.utcTicks; }
  constexpr std::strong_ordering operator<=>(const DateTimeOffset& o) const {
    return utcTicks <=> o.utcTicks;
  }
  constexpr DateTimeOffset operator+(TimeSpan d) const {
    return {utcTicks + d.ticks, offsetMinutes};
  }
  constexpr DateTimeOffset operator-(TimeSpan d) const {
    return {utcTicks - d.ticks, offsetMinutes};
  }
  constexpr TimeSpan operator-(const DateTimeOffset& o) const {
    return TimeSpan{utcTicks - o.utcTicks};
  }
};

}  // namespace Zuq::Engine
