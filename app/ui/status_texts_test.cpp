// The clock text's form; the server and area texts are shown by the start-up run over the server.

#include "app/ui/status_texts.h"

#include <gtest/gtest.h>

namespace Scenes {
namespace {

using TimePoint = ZuqgNetworkClient::CustomClock::TimePoint;

TimePoint Utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  using namespace std::chrono;
  return TimePoint{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s}};
}

TEST(NetworkClockSetterTest, TheInstantAtTheOffsetInACultureNeutralForm) {
  struct Case {
    TimePoint utc;
    int offset;
    const char* text;
  };
  const Case cases[] = {
      {Utc(2026, 12, 29, 3, 0, 0), 540, "2026/12/29 12:00:00 +09:00"},
      {Utc(2026, 12, 31, 20, 30, 5), 540, "2027/01/01 05:30:05 +09:00"},
      {Utc(2026, 1, 1, 2, 0, 0), -330, "2025/12/31 20:30:00 -05:30"},
      {Utc(2024, 2, 29, 23, 59, 59), 0, "2024/02/29 23:59:59 +00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetworkClockSetter::Format(c.utc, std::chrono::minutes(c.offset)), c.text);
  }
  // A fraction of a second is cut, never rounded up.
  EXPECT_EQ(NetworkClockSetter::Format(Utc(2026, 1, 1, 0, 0, 0) + std::chrono::milliseconds(999),
                                       std::chrono::minutes(0)),
            "2026/01/01 00:00:00 +00:00");
}

}  // namespace
}  // namespace Scenes
