// The culture-neutral readers of time spans and of instants with their offset, as tables of
// texts against hand-counted ticks.

#include "engine/time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Zuq::Engine {
namespace {

// The reader's own units are local to time.cpp. Restating them here also keeps the expected values
// independent of the code under test.
constexpr std::int64_t kMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

struct SpanCase {
  std::string text;
  std::optional<std::int64_t> ticks;  // none: refused
};

// The rows sit on both sides of each limit: one tick beyond INT64_MAX is refused, and
// 23:59:59.9999999 is one tick short of a day. "123456789" fails because the first read stops
// after eight digits; with neither the end nor a '.' next, the text is tried as a clock time, and
// "12" has no ':' after it.
TEST(TimeSpanTryParseTest, ReadsDaysAndClockFormsAndRefusesTheRest) {
  const SpanCase cases[] = {
      {"5", 5 * kDay},
      {"-5", -5 * kDay},
      {"0", 0},
      {"00:05", 5 * kMinute},
      {"1:2", kHour + 2 * kMinute},
      {"1.02:03:04.5", kDay + 2 * kHour + 3 * kMinute + 4 * kTicksPerSecond + 5'000'000},
      {"-00:10", -10 * kMinute},
      {"00:00:00.1234567", 1'234'567},
      {"23:59:59.9999999", kDay - 1},
      {"10675199.02:48:05.4775807", INT64_MAX},
      {"10675199", 10675199 * kDay},
      {"24:00", std::nullopt},
      {"00:60", std::nullopt},
      {"00:00:60", std::nullopt},
      {"1.2.3", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.", std::nullopt},
      {"00:", std::nullopt},
      {"00:00:", std::nullopt},
      {"00:00:00.", std::nullopt},
      {"00:00:00.12345678", std::nullopt},
      {"001:00", std::nullopt},
      {" 00:05", std::nullopt},
      {"00:05 ", std::nullopt},
      {"+00:05", std::nullopt},
      {"--1", std::nullopt},
      {"10675200", std::nullopt},
      {"10675199.02:48:05.4775808", std::nullopt},
      {"123456789", std::nullopt},
      {"1e3", std::nullopt},
      {"2024-02-30T00:00:00Z", std::nullopt},
  };
  for (const SpanCase& c : cases) {
    // No row expects -42, so it serves as a marker: after a refusal the span must still hold it,
    // which catches a reader that writes before it has finished checking.
    TimeSpan span = TimeSpan::FromTicks(-42);
    const bool ok = TimeSpan::TryParse(c.text, span);
    // The text goes into the message because one line of code serves every row, and a failure
    // would not otherwise name its row. EXPECT lets the remaining rows run.
    EXPECT_EQ(ok, c.ticks.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(span.ticks, c.ticks.value_or(-42)) << '"' << c.text << '"';
  }
}

// 2024-05-01T00:00:00Z in ticks since 0001-01-01: the Unix epoch plus 19844 days.
constexpr std::int64_t kMay2024 = kUnixEpochTicks + 19'844 * kDay;

struct InstantCase {
  std::string text;
  std::optional<std::int64_t> utcTicks;  // none: refused
  // Left out in refused rows, where the loop expects its marker offset instead.
  std::int16_t offsetMinutes = 0;
};

// Expected values are in UTC: 10:00 at +09:00 and 20:30 at -04:30 on the day before both come to
// 01:00Z on 1 May, hence kHour. 29 February lies 1 + 31 + 30 = 62 days before 1 May.
TEST(DateTimeOffsetTryParseTest, ReadsIsoInstantsWithTheirOffsetAndRefusesTheRest) {
  const InstantCase cases[] = {
      {"2024-05-01T10:00:00+09:00", kMay2024 + kHour, 540},
      {"2024-05-01T01:00:00Z", kMay2024 + kHour, 0},
      {"2024-05-01T01:00Z", kMay2024 + kHour, 0},
      {"2024-04-30T20:30:00.25-04:30", kMay2024 + kHour + 2'500'000, -270},
      {"2024-05-01T00:00:00.1234567Z", kMay2024 + 1'234'567, 0},
      {"2024-02-29T00:00:00Z", kMay2024 - 62 * kDay, 0},
      {"0001-01-01T00:00:00Z", 0, 0},
      {"9999-12-31T23:59:59.9999999Z", DateTimeOffset::kMaxUtcTicks, 0},
      {"0001-01-01T09:00:00+09:00", 0, 540},
      {"2024-05-01T00:00:00+14:00", kMay2024 - 14 * kHour, 840},
      // Refused: before year 1 or after 9999 in UTC.
      {"0001-01-01T00:00:00+00:01", std::nullopt},
      {"9999-12-31T23:59:59-00:01", std::nullopt},
      // Refused: no offset (its instant would depend on the reader's zone).
      {"2024-05-01T10:00:00", std::nullopt},
      // Refused: days the month lacks, out-of-range fields, broken forms.
      {"2024-02-30T00:00:00Z", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-00-01T00:00:00Z", std::nullopt},
      {"0000-01-01T00:00:00Z", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-05-01T10:60:00Z", std::nullopt},
      {"2024-05-01T10:00:60Z", std::nullopt},
      {"2024-05-01T10:00:00+14:01", std::nullopt},
      {"2024-05-01T10:00:00+09:60", std::nullopt},
      {"2024-05-01T10:00:00+0900", std::nullopt},
      {"2024-05-01T10:00:00.12345678Z", std::nullopt},
      {"2024-05-01 10:00:00Z", std::nullopt},
      {"2024-5-01T10:00:00Z", std::nullopt},
      {"2024-05-01T1:00:00Z", std::nullopt},
      {"2024-05-01T10:00:00ZZ", std::nullopt},
      {"2024-05-01", std::nullopt},
      {"", std::nullopt},
      {"00:05", std::nullopt},
  };
  for (const InstantCase& c : cases) {
    // Both fields get a marker that no row expects, so a write to either one on a refused text
    // shows up.
    DateTimeOffset value = DateTimeOffset::FromUtcTicks(-42, 7);
    const bool ok = DateTimeOffset::TryParse(c.text, value);
    EXPECT_EQ(ok, c.utcTicks.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(value.utcTicks, c.utcTicks.value_or(-42)) << '"' << c.text << '"';
    // Checked apart from the ticks, because DateTimeOffset equality looks at the instant alone and
    // would miss a wrong offset.
    EXPECT_EQ(value.offsetMinutes, c.utcTicks ? c.offsetMinutes : 7) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace Zuq::Engine
