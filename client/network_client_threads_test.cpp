// A client that never signs in runs no thread of its own: its sessions start their dispatchers
// and its timers their thread only when first used. A program of its own, so that no thread of
// another test comes or goes while this one counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/network_client.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace ZuqgNetworkClient {
namespace {

std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

TEST(NetworkClientThreadsTest, ANeverSignedInClientAddsNoThread) {
  const std::size_t without = ThreadCount();
  {
    Zuq::Engine::World world;
    world.CreateObject("Network").AddComponent<NetworkClient>();
    world.StepFrames(3);
    EXPECT_EQ(ThreadCount(), without);
  }
  EXPECT_EQ(ThreadCount(), without);
}

}  // namespace
}  // namespace ZuqgNetworkClient
