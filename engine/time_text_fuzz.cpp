// Reads arbitrary texts (downloaded settings carry them) as a time span and as an instant. The
// readers must not fail; what one accepts lies within its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Zuq::Engine::TimeSpan span;
  Zuq::Engine::TimeSpan::TryParse(text, span);
  Zuq::Engine::DateTimeOffset instant;
  if (Zuq::Engine::DateTimeOffset::TryParse(text, instant)) {
    if (!instant.IsInCalendar() || instant.offsetMinutes > 14 * 60 ||
        instant.offsetMinutes < -14 * 60) {
      std::abort();
    }
  }
  return 0;
}
