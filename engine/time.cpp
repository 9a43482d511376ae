/*
 * Parses culture-neutral text into tick counts, for spans and for calendar instants. Both public
 * readers move a small cursor over the text and share one reader for the time of day, but spans
 * allow one or two digits a field where instants demand two. Each builds its result in locals,
 * checks that the whole text was consumed and the range holds, and only then writes the output
 * argument, so a refused text leaves it untouched.
 */
#include "engine/time.h"

#include <chrono>
#include <limits>
#include <optional>

namespace Zuq::Engine {

namespace {

constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

// Reads texts from left to right; every read either takes what it asked for or fails.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  // Between `minDigits` and `maxDigits` decimal digits as a number; none when fewer are there.
  std::optional<std::int64_t> Digits(std::size_t minDigits, std::size_t maxDigits,
                                     std::size_t* count = nullptr) {
    // The sum has no overflow check of its own. The callers here ask for at most eight digits, far
    // below what 64 bits hold.
    std::int64_t value = 0;
    std::size_t n = 0;
    while (n < maxDigits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_] - '0');
      ++pos_;
      ++n;
    }
    // Digits read before this failure stay consumed, so a caller that gets none must give up.
    if (n < minDigits) return std::nullopt;
    if (count) *count = n;
    return value;
  }
  // A fraction of a second after its '.': one to seven digits, as ticks.
  std::optional<std::int64_t> FractionTicks() {
    std::size_t count = 0;
    std::optional<std::int64_t> digits = Digits(1, 7, &count);
    if (!digits) return std::nullopt;
    std::int64_t ticks = *digits;
    // Scales to seven places: "25" gives 25 with a count of 2, and five multiplications make
    // 2'500'000 ticks.
    for (std::size_t i = count; i < 7; ++i) ticks *= 10;
    return ticks;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// hh:mm[:ss[.fffffff]] as ticks: hours below 24, minutes and seconds below 60, each field of
// `minFieldDigits` to two digits.
std::optional<std::int64_t> ReadTimeOfDay(Cursor& in, std::size_t minFieldDigits) {
  auto hours = in.Digits(minFieldDigits, 2);
  if (!hours || *hours >= 24 || !in.Take(':')) return std::nullopt;
  auto minutes = in.Digits(minFieldDigits, 2);
  if (!minutes || *minutes >= 60) return std::nullopt;
  std::int64_t ticks = *hours * kTicksPerHour + *minutes * kTicksPerMinute;
  if (in.Take(':')) {
    auto seconds = in.Digits(minFieldDigits, 2);
    if (!seconds || *seconds >= 60) return std::nullopt;
    ticks += *seconds * kTicksPerSecond;
    if (in.Take('.')) {
      auto fraction = in.FractionTicks();
      if (!fraction) return std::nullopt;
      ticks += *fraction;
    }
  }
  return ticks;
}

}  // namespace

bool TimeSpan::TryParse(std::string_view text, TimeSpan& span) {
  Cursor in(text);
  const bool negative = in.Take('-');
  // The largest span has 10675199 days; eight digits are checked against it below.
  constexpr std::int64_t kMaxDays = std::numeric_limits<std::int64_t>::max() / kTicksPerDay;
  // The first number may be days or hours, which only the character after it tells. It is read on
  // a copy, so that for "1:2" `in` still stands before the 1 and ReadTimeOfDay can read it again
  // as the hours.
  Cursor probe = in;
  auto lead = probe.Digits(1, 8);
  if (!lead) return false;
  std::int64_t ticks = 0;
  if (probe.AtEnd()) {  // whole days
    // Must come before the multiplication, which would overflow from 10675200 days on.
    if (*lead > kMaxDays) return false;
    ticks = *lead * kTicksPerDay;
  } else {
    std::int64_t days = 0;
    if (probe.Peek('.')) {  // days, then the time of day
      probe.Take('.');
      if (*lead > kMaxDays) return false;
      days = *lead;
      in = probe;
    }
    auto time = ReadTimeOfDay(in, 1);
    if (!time || !in.AtEnd()) return false;
    // Compares by subtraction, so the test itself cannot overflow. At 10675199 days the time may
    // reach 02:48:05.4775807, exactly the 64-bit maximum.
    if (days * kTicksPerDay > std::numeric_limits<std::int64_t>::max() - *time) return false;
    ticks = days * kTicksPerDay + *time;
  }
  // The sign covers days and time together. Negating cannot overflow, since the magnitude never
  // passes the 64-bit maximum.
  span = TimeSpan{negative ? -ticks : ticks};
  return true;
}

bool DateTimeOffset::TryParse(std::string_view text, DateTimeOffset& value) {
  Cursor in(text);
  auto year = in.Digits(4, 4);
  if (!year || !in.Take('-')) return false;
  auto month = in.Digits(2, 2);
  if (!month || !in.Take('-')) return false;
  auto day = in.Digits(2, 2);
  if (!day || !in.Take('T')) return false;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // ok() refuses month 13 or 30 February, but year 0 is valid to chrono and needs its own test.
  if (*year < 1 || !date.ok()) return false;
  auto time = ReadTimeOfDay(in, 2);
  if (!time) return false;

  std::int64_t offsetMinutes = 0;
  if (!in.Take('Z')) {
    int sign = 0;
    if (in.Take('+')) {
      sign = 1;
    } else if (in.Take('-')) {
      sign = -1;
    } else {
      return false;  // no offset
    }
    auto hours = in.Digits(2, 2);
    if (!hours || !in.Take(':')) return false;
    auto minutes = in.Digits(2, 2);
    if (!minutes || *minutes >= 60) return false;
    offsetMinutes = sign * (*hours * 60 + *minutes);
    // Tested on the sum, so +14:01 fails as 841. The bound also makes the narrowing to 16 bits
    // below lossless.
    if (offsetMinutes > 14 * 60 || offsetMinutes < -14 * 60) return false;
  }
  if (!in.AtEnd()) return false;

  constexpr std::chrono::sys_days kFirstDay{
      std::chrono::year_month_day{std::chrono::year(1), std::chrono::January, std::chrono::day(1)}};
  const std::int64_t days = (std::chrono::sys_days(date) - kFirstDay).count();
  const std::int64_t localTicks = days * kTicksPerDay + *time;
  const DateTimeOffset parsed =
      FromLocalTicks(localTicks, static_cast<std::int16_t>(offsetMinutes));
  // Tested after the offset is applied: 0001-01-01T00:00+00:01 has a valid local date but lands
  // one minute before the first instant.
  if (!parsed.IsInCalendar()) return false;
  value = parsed;
  return true;
}

}  // namespace Zuq::Engine
