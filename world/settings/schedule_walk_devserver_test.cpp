// The walk of a schedule against the network clock of a client signed in to the development
// venue server, whose login gives the server time; the clock is moved with its offset setter.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/test_support.h"
#include "foundation/settings/settings_testing.h"
#include "world/settings/schedule_times.h"
#include "world/settings/settings_record.h"

namespace Scenes::Field {
namespace {

using namespace std::chrono_literals;
using ZuqgNetworkClient::testing::ClientWorld;
using ZuqgNetworkClient::testing::LoopbackOptions;

struct Schedule {
  std::vector<ScheduledEvent> events;
  void Initialize() { ScheduleTimes::Initialize(events); }
};
void from_json(const nlohmann::json& json, Schedule& schedule) {
  SettingsJson::Read(json, "events", schedule.events);
}

// 2024-05-01T01:00:00Z in milliseconds since the Unix epoch.
constexpr std::int64_t kServerTimeMs = (19'844LL * 24 + 1) * 3'600'000;

TEST(ScheduleWalkTest, NothingWithoutANetworkClockThenEveryDueEventInOrder) {
  auto options = LoopbackOptions();
  options.server_time_ms = kServerTimeMs;
  Zuq::DevServer::VenueServer server(options);
  ClientWorld w(server);
  w.world.CreateObject("Connection").AddComponent<Util::Testing::FakeConnectionSource>().client =
      &w.client;

  auto schedule = ParseSettings<Schedule>(R"({"events": [{"time": "2024-05-01T10:00:00+09:00"},
                                                         {"timeOffset": "00:05"},
                                                         {"timeOffset": "00:10"}]})");
  ScheduleWalker<ScheduledEvent> walker;
  walker.Reset(schedule, &schedule->events);
  std::vector<const ScheduledEvent*> taken;
  auto take = [&](const ScheduledEvent& e, Zuq::Engine::DateTimeOffset due) {
    EXPECT_EQ(due, e.Time());
    taken.push_back(&e);
  };

  EXPECT_EQ(walker.Walk(w.world, take), 0);  // no clock before the login
  EXPECT_FALSE(NetworkNow(w.world));

  const auto login = w.client.LoginAsFuture2();
  ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
  ASSERT_TRUE(w.client.NetworkClock());

  // The clock reads the login's server time plus the few seconds this test has run.
  ASSERT_TRUE(w.client.SetNetworkClockOffset(6min));
  EXPECT_EQ(walker.Walk(w.world, take), 2);
  ASSERT_TRUE(w.client.SetNetworkClockOffset(9min + 50s));
  EXPECT_EQ(walker.Walk(w.world, take), 0);
  ASSERT_TRUE(w.client.SetNetworkClockOffset(10min));
  EXPECT_EQ(walker.Walk(w.world, take), 1);
  EXPECT_EQ(walker.Walk(w.world, take), 0);
  ASSERT_EQ(taken.size(), 3u);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], &schedule->events[i]);

  // A new record starts a new walk; none stops walking.
  walker.Reset(schedule, &schedule->events);
  EXPECT_EQ(walker.Walk(w.world, take), 3);
  walker.Reset(schedule, static_cast<const std::vector<ScheduledEvent>*>(nullptr));
  EXPECT_EQ(walker.Walk(w.world, take), 0);
}

}  // namespace
}  // namespace Scenes::Field
