// The clock shift of the debug options on a network client signed in to the loopback test
// server: kept while there is no clock, applied whole with the next change once there is one.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <stdexcept>

#include "client/test_support.h"
#include "engine/debug_console.h"
#include "foundation/debug/debug_options.h"
#include "foundation/settings/settings_testing.h"

namespace Util {
namespace {

using namespace std::chrono_literals;
using ZuqgNetworkClient::testing::ClientWorld;
using ZuqgNetworkClient::testing::kWait;
using ZuqgNetworkClient::testing::LoopbackOptions;
using ZuqgNetworkClient::testing::VenueServer;

TEST(DebugOptionsClockTest, TheShiftWaitsForAClockThenMovesItOnEachChange) {
  VenueServer server(LoopbackOptions());
  ClientWorld w(server);
  DebugOptions::Install(w.world);
  auto& console = Zuq::Engine::DebugConsole::Of(w.world);
  w.world.CreateObject("Connection").AddComponent<Testing::FakeConnectionSource>().client =
      &w.client;

  console.Set("OffsetHour", 2);  // no clock yet: kept
  const auto login = w.client.LoginAsFuture2();
  ASSERT_TRUE(w.StepUntil([&] { return login->IsComplete(); }));
  const auto& clock = w.client.NetworkClock();
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->Offset(), 0h);  // the login's clock starts unshifted

  const auto before = clock->Current();
  console.Set("OffsetMinute", 30);
  EXPECT_EQ(clock->Offset(), 2h + 30min);
  const auto moved = clock->Current() - before;
  EXPECT_GE(moved, 2h + 30min);
  EXPECT_LT(moved, 2h + 30min + kWait);

  // The same value again is no change: the clock is not touched.
  ASSERT_TRUE(w.client.SetNetworkClockOffset({}));
  console.Set("OffsetHour", 2);
  EXPECT_EQ(clock->Offset(), 0h);

  // A shift beyond the clock's calendar is refused and the part is not kept.
  EXPECT_THROW(console.Set("OffsetDay", std::numeric_limits<int>::max()), std::out_of_range);
  EXPECT_EQ(std::get<int>(console.Get("OffsetDay")), 0);
  EXPECT_EQ(clock->Offset(), 0h);
}

}  // namespace
}  // namespace Util
