#include "comm/clock.h"

#include <ctime>

namespace Zuq::Comm {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;

std::int64_t ToTicks(Clock::Duration d) {
  return std::chrono::duration_cast<Ticks>(d).count();
}

}  // namespace

std::shared_ptr<const Clock> Clock::Steady() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

Clock::TimePoint SystemClock::Now() const {
  return std::chrono::steady_clock::now();
}

std::int64_t SystemClock::UtcNowTicks() const {
  return kUnixEpochTicks +
         std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
             .count();
}

std::int64_t SystemClock::LocalNowTicks() const {
  const std::int64_t utc = UtcNowTicks();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return utc + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

void FakeClock::Advance(Duration by) {
  monotonic_.fetch_add(by.count());
  utc_.fetch_add(ToTicks(by));
}

void FakeClock::SetLocalOffset(Duration offset) {
  localOffset_.store(ToTicks(offset));
}

}  // namespace Zuq::Comm
