/*
 * Sets recording targets on the process-wide log sink, writes lines through it and compares what
 * each target received. Routes outlive the test that set them, and the recording targets point at
 * a local object, so each test removes its targets before it ends. Together the tests cover which
 * target wins, how tickets age and whether a target may log.
 */
#include "comm/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zuq::Comm {
namespace {

using ::testing::ElementsAre;

// Collects the lines one target receives, named by the target.
struct Lines {
  std::vector<std::string> seen;
  // The target keeps a pointer to this object and its own copy of `name`, so the object must stay
  // in place until the target is removed.
  LogSink::Target As(std::string name) {
    return [this, name](const LogRecord& record) {
      seen.push_back(name + ":" + std::to_string(record.code) + ":" + std::string(record.text));
    };
  }
};

void Write(LogSource source, std::int32_t code, std::string_view text, const void* origin) {
  LogSink::Write(LogRecord{.source = source, .code = code, .text = text}, origin);
}

TEST(LogSink, AnOriginsOwnTargetWinsOverTheTargetForEveryOriginAndSourcesStayApart) {
  Lines lines;
  // Only the addresses of these two matter, as origins; their equal values play no part.
  const int mine = 0;
  const int other = 0;
  const LogSink::Ticket any = LogSink::SetTarget(LogSource::Engine, lines.As("any"));
  // Set second on purpose: the search must not settle for the catch-all route it meets first, but
  // go on to the exact match.
  const LogSink::Ticket own = LogSink::SetTarget(LogSource::Engine, lines.As("own"), &mine);

  Write(LogSource::Engine, 1, "a", &mine);
  Write(LogSource::Engine, 2, "b", &other);
  Write(LogSource::Engine, 3, "c", nullptr);
  Write(LogSource::Realtime, 4, "d", &mine);  // no target for real-time lines: dropped
  EXPECT_THAT(lines.seen, ElementsAre("own:1:a", "any:2:b", "any:3:c"));

  LogSink::ClearTarget(own);
  Write(LogSource::Engine, 5, "e", &mine);
  LogSink::ClearTarget(any);
  Write(LogSource::Engine, 6, "f", &mine);
  EXPECT_THAT(lines.seen, ElementsAre("own:1:a", "any:2:b", "any:3:c", "any:5:e"));
  EXPECT_FALSE(LogSink::TargetOf(LogSource::Engine, &mine));
}

TEST(LogSink, AReplacedTargetsTicketNoLongerRemovesAnythingAndANullTargetRemoves) {
  Lines lines;
  const LogSink::Ticket first = LogSink::SetTarget(LogSource::Client, lines.As("first"));
  // Same source and same origin, so this replaces the first route and gets a new ticket.
  const LogSink::Ticket second = LogSink::SetTarget(LogSource::Client, lines.As("second"));
  EXPECT_NE(first, second);

  LogSink::ClearTarget(first);  // stale: the second stays
  Write(LogSource::Client, 7, "g", nullptr);
  EXPECT_THAT(lines.seen, ElementsAre("second:7:g"));

  EXPECT_EQ(LogSink::SetTarget(LogSource::Client, nullptr), 0u);
  Write(LogSource::Client, 8, "h", nullptr);
  EXPECT_THAT(lines.seen, ElementsAre("second:7:g"));
  LogSink::ClearTarget(0);  // never issued: nothing happens
}

TEST(LogSink, ATargetMayWriteAnotherLineFromInsideItself) {
  // Targets run outside the sink's lock: a target that logs again must not deadlock.
  Lines lines;
  // No ticket is kept here; the route is removed at the end by setting a null target for the same
  // source and origin.
  LogSink::SetTarget(LogSource::Engine, lines.As("inner"), &lines);
  const LogSink::Ticket outer =
      LogSink::SetTarget(LogSource::Realtime, [&](const LogRecord& record) {
        // Runs while the outer Write is still in progress, so `record.text` is still valid. Code
        // 19 goes in and 20 reaches the inner target.
        Write(LogSource::Engine, record.code + 1, record.text, &lines);
      });
  Write(LogSource::Realtime, 19, "cut", nullptr);
  EXPECT_THAT(lines.seen, ElementsAre("inner:20:cut"));
  LogSink::ClearTarget(outer);
  LogSink::SetTarget(LogSource::Engine, nullptr, &lines);
}

}  // namespace
}  // namespace Zuq::Comm
