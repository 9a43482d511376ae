#include "client/custom_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace ZuqgNetworkClient {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// 2026-12-26T08:00:00.250Z as the login server sends it.
constexpr std::int64_t kServerMilliseconds = 1'798'272'000'250;

struct FakeEngineTime {
  float seconds = 0;
  CustomClock::RealtimeSource Source() {
    return [this] { return seconds; };
  }
};

CustomClock::TimePoint AtServerTime(std::int64_t ms) {
  return CustomClock::UnixEpoch + milliseconds(ms);
}

TEST(CustomClockTest, ReadsTheServerTimePlusTheEngineTimeSinceTheLogin) {
  FakeEngineTime engine{12.5f};
  auto clock = CustomClock::FromMilliseconds(kServerMilliseconds, engine.Source());
  EXPECT_EQ(clock.Current(), AtServerTime(kServerMilliseconds));

  engine.seconds = 13.5f;
  EXPECT_EQ(clock.Current(), AtServerTime(kServerMilliseconds) + 1s);
  engine.seconds = 73.75f;
  EXPECT_EQ(clock.Current(), AtServerTime(kServerMilliseconds) + 61250ms);
}

TEST(CustomClockTest, OffsetShiftsTheReadingAndZeroRestoresIt) {
  FakeEngineTime engine{3.0f};
  auto clock = CustomClock::FromMilliseconds(kServerMilliseconds, engine.Source());
  const auto unshifted = clock.Current();

  clock.Offset(std::chrono::duration_cast<CustomClock::Ticks>(1h));
  EXPECT_EQ(clock.Current(), unshifted + 1h);
  clock.Offset(std::chrono::duration_cast<CustomClock::Ticks>(1h));  // the same value again
  EXPECT_EQ(clock.Current(), unshifted + 1h);
  clock.Offset(std::chrono::duration_cast<CustomClock::Ticks>(-30min));
  EXPECT_EQ(clock.Current(), unshifted - 30min);
  clock.Offset(CustomClock::Ticks::zero());
  EXPECT_EQ(clock.Current(), unshifted);
  EXPECT_EQ(clock.Offset(), CustomClock::Ticks::zero());
}

TEST(CustomClockTest, FromSecondsIsTheSameInWholeSeconds) {
  FakeEngineTime engine{0.5f};
  auto clock = CustomClock::FromSeconds(1'798'272'000, engine.Source());
  EXPECT_EQ(clock.Current(), AtServerTime(1'798'272'000'000));
}

TEST(CustomClockTest, EngineMillisecondsHaveTheResolutionOfASingleFloat) {
  struct Case {
    float seconds;
    std::int64_t milliseconds;
  };
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  const Case cases[] = {
      {0.0f, 0},
      {1.5f, 1500},
      {0.0019f, 1},                // truncated toward zero
      {-0.0019f, -1},              // likewise below zero
      {864000.001f, 864'000'000},  // ten days up: the float cannot hold the extra millisecond
      {std::numeric_limits<float>::infinity(), kNone},
      {3.0e38f, kNone},  // the product is infinite
      {std::nanf(""), kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CustomClock::EngineMilliseconds(c.seconds), c.milliseconds) << c.seconds;
  }
}

TEST(CustomClockTest, ServerTimeOutsideTheCalendarIsRefused) {
  FakeEngineTime engine{1.0f};
  EXPECT_THROW(
      CustomClock::FromMilliseconds(std::numeric_limits<std::int64_t>::max(), engine.Source()),
      std::out_of_range);
  EXPECT_THROW(CustomClock::FromMilliseconds(400'000'000'000'000, engine.Source()),
               std::out_of_range);  // about the year 12,700
  EXPECT_THROW(CustomClock::FromSeconds(std::numeric_limits<std::int64_t>::min(), engine.Source()),
               std::out_of_range);
}

}  // namespace
}  // namespace ZuqgNetworkClient
