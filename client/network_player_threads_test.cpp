// The position timer copies the own player on its thread while the main thread writes each
// frame: a copy never mixes two frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "client/network_player.h"

namespace ZuqgNetworkClient {
namespace {

TEST(NetworkPlayerThreadsTest, ATickNeverSeesTwoFramesInOneRecord) {
  NetworkPlayer player;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<std::uint8_t> ex(10, 0);
    for (std::int16_t frame = 1; !done.load(std::memory_order_acquire); ++frame) {
      const auto f = static_cast<float>(frame);
      ex.assign(10, static_cast<std::uint8_t>(frame));
      player.Write({f, f, f}, frame, frame, ex);
      if (frame == 30000) frame = 0;
    }
  });
  int mixed = 0;
  for (int i = 0; i < 10'000; ++i) {
    const auto tick = player.OnTick();
    const auto frame = tick.Direction;
    const auto f = static_cast<float>(frame);
    bool same = tick.UserState == frame && tick.Position.X == f && tick.Position.Y == f &&
                tick.Position.Z == f && tick.ExParam.size() == 10;
    for (std::uint8_t b : tick.ExParam) same = same && b == static_cast<std::uint8_t>(frame);
    mixed += !same;
  }
  done.store(true, std::memory_order_release);
  writer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace ZuqgNetworkClient
