/*
 * Walks timetables of timed entries and compares which events come out, in what order and at which
 * instant. Take sets the current time, advances until nothing more is due and writes each event as
 * text, so a test is a row of set times with the expected lists. The walk keeps its place between
 * calls until Reset, so the order of the calls matters. Entry times carry a +09:00 offset while
 * the set times are UTC, so due events are also checked by instant.
 */
#include "foundation/schedules/scheduled_enumerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Zuq::Engine::DateTimeOffset;
using Zuq::Engine::kTicksPerSecond;
using Control = IScheduled::RepeatControlEnum;

constexpr std::int64_t kMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kDay = 24 * 60 * kMinute;
// 2026-03-01T00:00:00Z
constexpr std::int64_t kDayStart = Zuq::Engine::kUnixEpochTicks + 20'513 * kDay;

// An instant of that day in UTC.
DateTimeOffset Utc(int hour, int minute) {
  return DateTimeOffset::FromUtcTicks(kDayStart + (hour * 60 + minute) * kMinute);
}
// The same instant written in Japan's local time (+09:00), as settings texts carry it.
DateTimeOffset Written(int hour, int minute) {
  // The local ticks are nine hours ahead and the offset of 540 minutes takes them off again:
  // Written(10, 0) is 19:00 local and the same instant as Utc(10, 0).
  return DateTimeOffset::FromLocalTicks(kDayStart + ((hour + 9) * 60 + minute) * kMinute, 540);
}

struct Entry : IScheduled {
  std::string name;
  DateTimeOffset time;
  Control control;
  Entry(std::string n, DateTimeOffset t, Control c) : name(std::move(n)), time(t), control(c) {}
  DateTimeOffset Time() const override { return time; }
  Control RepeatControl() const override { return control; }
};

// Sets the time and takes every due event as "name hh:mm" of its scheduled (UTC) time.
template <class T>
std::vector<std::string> Take(ScheduledEnumerator<T>& timetable, DateTimeOffset now) {
  timetable.SetCurrentTime(now);
  std::vector<std::string> out;
  while (timetable.Advance()) {
    // The scheduled time is printed, not Entry::time, because a repeated entry keeps its written
    // time: E4 is written for 10:10 but comes out as 10:25.
    std::int64_t minutes = (timetable.CurrentScheduledTime().utcTicks - kDayStart) / kMinute;
    auto twoDigits = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    const Entry& e = *timetable.Current();
    out.push_back(e.name + " " + twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60));
    if (out.size() > 100) break;  // a walk that never ends fails here instead of hanging
  }
  return out;
}

std::vector<Entry> Cycle() {
  return {{"E1", Written(10, 0), Control::Nop},
          {"E2", Written(10, 5), Control::Anchor},
          {"E3", Written(10, 6), Control::Nop},
          {"E4", Written(10, 10), Control::GoBack}};
}

TEST(ScheduledEnumeratorTest, RepeatsTheAnchoredBlockByWholePeriodsSkippingMissedOnes) {
  auto timetable = ScheduledEnumeratorExtensions::GetScheduledEnumerator(Cycle());
  EXPECT_EQ(timetable.Current(), nullptr);
  EXPECT_THAT(Take(timetable, Utc(9, 59)), IsEmpty());
  // The block from the Anchor at 10:05 to the GoBack at 10:10 has a period of 5 minutes. At 10:27
  // the GoBack moves on by 3 periods to 10:25, the last one due, and the block starts again at
  // that instant: E2 10:25, E3 10:26. The rounds at 10:10, 10:15 and 10:20 are skipped.
  EXPECT_THAT(Take(timetable, Utc(10, 27)),
              ElementsAre("E1 10:00", "E2 10:05", "E3 10:06", "E4 10:25", "E2 10:25", "E3 10:26"));
  EXPECT_THAT(Take(timetable, Utc(10, 31)), ElementsAre("E4 10:30", "E2 10:30", "E3 10:31"));
  EXPECT_THAT(Take(timetable, Utc(10, 20)), IsEmpty()) << "an earlier time does not rewind";
  // A walk with nothing due leaves Current() on the last event taken.
  EXPECT_EQ(timetable.Current()->name, "E3");

  timetable.Reset();
  EXPECT_EQ(timetable.Current(), nullptr);
  EXPECT_THAT(Take(timetable, Utc(10, 27)),
              ElementsAre("E1 10:00", "E2 10:05", "E3 10:06", "E4 10:25", "E2 10:25", "E3 10:26"));
  EXPECT_THROW(timetable.Dispose(), std::logic_error);
}

TEST(ScheduledEnumeratorTest, EndsAfterTheLastEventAndRepeatsFromTheStartWithoutAnAnchor) {
  std::vector<std::shared_ptr<Entry>> once = {
      std::make_shared<Entry>("A", Written(10, 0), Control::Nop),
      std::make_shared<Entry>("B", Written(10, 1), Control::Nop)};
  ScheduledEnumerator<std::shared_ptr<Entry>> plain(once);
  plain.SetCurrentTime(Utc(10, 1));  // due means not later than the set time
  EXPECT_TRUE(plain.Advance());
  EXPECT_TRUE(plain.Advance());
  EXPECT_EQ(plain.CurrentScheduledTime(), Utc(10, 1));
  plain.SetCurrentTime(Utc(23, 0));
  EXPECT_FALSE(plain.Advance());
  EXPECT_EQ((*plain.Current())->name, "B");

  // With no Anchor the block starts at the first entry, so the period is 10:02 - 10:00 = 2 minutes
  // and the GoBack lands on 10:04, the last round not later than 10:05.
  auto fromStart = ScheduledEnumeratorExtensions::GetScheduledEnumerator(std::vector<Entry>{
      {"A", Written(10, 0), Control::Nop}, {"Back", Written(10, 2), Control::GoBack}});
  EXPECT_THAT(Take(fromStart, Utc(10, 5)), ElementsAre("A 10:00", "Back 10:04", "A 10:04"));
}

TEST(ScheduledEnumeratorTest, AGoBackThatIsNotAfterItsAnchorEndsTheWalkWithOneWarning) {
  Zuq::Engine::World world;
  auto timetable = ScheduledEnumeratorExtensions::GetScheduledEnumerator(
      std::vector<Entry>{{"E1", Written(10, 0), Control::Nop},
                         {"E2", Written(10, 5), Control::Anchor},
                         {"Back", Written(10, 5), Control::GoBack}});
  // The period would be 10:05 - 10:05 = 0, so no number of rounds moves time on. The GoBack still
  // comes out once, at its own time, and nothing follows.
  EXPECT_THAT(Take(timetable, Utc(10, 27)), ElementsAre("E1 10:00", "E2 10:05", "Back 10:05"));
  EXPECT_THAT(Take(timetable, Utc(11, 0)), IsEmpty());
  // Counted after the second Take, so a later time does not repeat the warning; the 2 in its text
  // is the entry's zero-based index.
  EXPECT_EQ(world.Log().Count(Zuq::Engine::LogLevel::Warning), 1u);
  EXPECT_TRUE(world.Log().Contains(Zuq::Engine::LogLevel::Warning,
                                   "ScheduledEnumerator: the GoBack at 2 is not after"));
}

}  // namespace
}  // namespace Util
