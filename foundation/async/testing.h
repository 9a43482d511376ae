#pragma once

// The fixture of the routine tests: a world stepped at 60 frames per second on a fake clock, and
// a host component that writes its steps to a journal.

#include <gtest/gtest.h>

#include <string>

#include "engine/test_support.h"
#include "engine/world.h"

namespace Util::Testing {

struct HostedRoutineTest : ::testing::Test {
  Zuq::Engine::Testing::Journal j;
  Zuq::Engine::World world;
  Zuq::Engine::Testing::Probe& host =
      world.CreateObject("Host").AddComponent<Zuq::Engine::Testing::Probe>(j, "host");

  // "f3" during frame 3.
  std::string Frame() const { return "f" + std::to_string(world.Time().frameCount); }
};

}  // namespace Util::Testing
