#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace ZuqgNetworkClient {

// The server's current time on the client, without asking the server again: made once per login
// from the server time the login server returns, it advances with the engine's real time since
// start-up. It is never resynchronised; the next login makes a new clock.
class CustomClock {
 public:
  // 100-nanosecond ticks, the resolution of the clock's answers.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  // A UTC instant (its offset from UTC is always 0).
  using TimePoint = std::chrono::sys_time<Ticks>;
  // The engine's real time since start-up, in seconds.
  using RealtimeSource = std::function<float()>;

  // 1970-01-01T00:00:00Z.
  static constexpr TimePoint UnixEpoch{};

  // From the server's milliseconds since the Unix epoch. Throws std::out_of_range when the time
  // falls outside the years 1 to 9999.
  static CustomClock FromMilliseconds(std::int64_t fromUnixEpoch, RealtimeSource realtime);
  static CustomClock FromSeconds(std::int64_t fromUnixEpoch, RealtimeSource realtime);

  // The server's current time.
  TimePoint Current() const;

  // A shift added to every later reading; setting zero restores the unshifted clock.
  Ticks Offset() const { return offset_; }
  void Offset(Ticks value);

  // The engine's real time in whole milliseconds, as the clock counts it: seconds times 1000 in
  // single precision, truncated toward zero. A product that does not fit (infinite, not a number)
  // is the smallest 64-bit value. The resolution is therefore the float's: whole milliseconds
  // while the application is young, coarser after long uptimes.
  static std::int64_t EngineMilliseconds(float realtimeSeconds);

 private:
  CustomClock(TimePoint epoch, RealtimeSource realtime);

  TimePoint epoch_;  // the server time at which the engine's real time was zero
  Ticks offset_{};
  RealtimeSource realtime_;
};

}  // namespace ZuqgNetworkClient
