#include "engine/time.h"

#include <chrono>
#include <ctime>

namespace Zuq::Engine {

namespace {

std::int64_t ToTicks(std::chrono::nanoseconds ns) {
  return ns.count() / 100;
}

}  // namespace

std::int64_t SystemClock::MonotonicTicks() const {
  return ToTicks(std::chrono::steady_clock::now().time_since_epoch());
}

std::int64_t SystemClock::UtcNowTicks() const {
  return kUnixEpochTicks + ToTicks(std::chrono::system_clock::now().time_since_epoch());
}

std::int64_t SystemClock::LocalNowTicks() const {
  std::int64_t utc = UtcNowTicks();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return utc + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace Zuq::Engine
