/*
 * Checks three ways of running routines: on the shared static executor, through a one-at-a-time
 * gate, and through a semaphore with a limited number of places. Item routines journal the frames
 * of their start and end, so order and timing can be read back after the world is stepped. A
 * semaphore item takes its first step inside Advance or when another item ends, so the tests call
 * Advance by hand or from a driver routine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/async/disposable_routine.h"
#include "foundation/async/semaphore_routine.h"
#include "foundation/async/single_routine_executor.h"
#include "foundation/async/testing.h"

namespace Util::RoutineExecution {
namespace {

using ::testing::ElementsAre;
using Zuq::Engine::LogLevel;
using Zuq::Engine::NextFrame;
using Zuq::Engine::Routine;
using Zuq::Engine::Testing::Journal;

struct RunnersTest : Util::Testing::HostedRoutineTest {
  int running = 0;
  int mostRunning = 0;

  // Runs for `frames` frames, noting its start and end and how many items run at once.
  Routine Item(std::string name, int frames) {
    j.Add(name + " start " + Frame());
    mostRunning = std::max(mostRunning, ++running);
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    // Reached only when the item runs to its end. A stopped item stays counted, so mostRunning is
    // meaningful only where the items finish.
    --running;
    j.Add(name + " end " + Frame());
  }

  Routine Wait(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
  }
};

TEST_F(RunnersTest, TheStaticExecutorHostsRoutinesOnThePersistentSingletonObject) {
  auto handle = StaticRoutineExecutor::StartRoutine(Wait(5));
  ASSERT_TRUE(handle.IsRunning());
  EXPECT_EQ(StaticRoutineExecutor::Current()->sceneObject().Name(), "Singleton");
  StaticRoutineExecutor::StopRoutine(handle);
  EXPECT_FALSE(handle.IsRunning());

  DisposableRoutine started = DisposableRoutine::Start(Wait(1));
  EXPECT_TRUE(started.IsRunning());
  world.Step();
  EXPECT_FALSE(started.IsRunning());
  EXPECT_TRUE(started.WasStarted());
}

TEST_F(RunnersTest, TheGateRefusesASecondRoutineUntilTheFirstEndsEvenByThrowing) {
  SingleRoutineExecutor gate;
  auto failing = [&]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("window failed to open");
  };
  DisposableRoutine handle;
  EXPECT_TRUE(gate.TryStart(failing(), handle));
  EXPECT_TRUE(handle.IsRunning());
  // The refusal empties `handle`, but the first routine goes on: the gate keeps its own
  // DisposableRoutine for it. That is why the next step still sees it throw, which releases the
  // gate.
  EXPECT_FALSE(gate.TryStart(Item("refused", 0), handle));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(j.IndexOf("refused start f0"), j.lines.size()) << "a refused routine never runs";

  world.Step();
  EXPECT_EQ(world.Log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "window failed to open"));
  EXPECT_FALSE(gate.IsExecuting());
  // Ten frames of waiting keep the gate taken, so only the stop below can free it in this test.
  EXPECT_TRUE(gate.TryStart(Wait(10)));

  // A stop releases it too; stopping with nothing started does nothing.
  gate.Stop();
  EXPECT_FALSE(gate.IsExecuting());
  gate.Stop();
  EXPECT_TRUE(gate.TryStart(Wait(1)));
}

TEST_F(RunnersTest, TheSemaphoreRunsItemsInOrderAtMostTwoAtATime) {
  SemaphoreRoutine<> semaphore(2, &host);
  const std::vector<std::pair<std::string, int>> items = {
      {"A", 3}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 2}};
  for (const auto& [name, frames] : items) semaphore.Enqueue(Item(name, frames));
  EXPECT_EQ(semaphore.RunningCount(), 2u);
  EXPECT_TRUE(j.Only(" f0").empty()) << "items run their first step at the next Advance";

  std::vector<bool> advanced;
  auto driver = [&]() -> Routine {
    while (true) {
      advanced.push_back(semaphore.Advance());
      if (!advanced.back()) break;
      co_await NextFrame{};
    }
    j.Add("done " + Frame());
  };
  j.lines.clear();
  host.StartRoutine(driver());
  world.StepFrames(8);

  auto notes = j.lines;
  std::erase_if(notes, [](const std::string& l) { return l.starts_with("host:"); });
  // With two places, B ends in frame 1 and C takes its place at once. In frame 3, A resumes before
  // C, so D starts between their two ends, and E starts as C ends. E then runs from frame 3 to 5.
  // The driver steps ahead of E in frame 5 and still sees it running, so Advance first returns
  // false in frame 6, its seventh call.
  EXPECT_THAT(notes, ElementsAre("A start f0", "B start f0", "B end f1", "C start f1", "A end f3",
                                 "D start f3", "C end f3", "E start f3", "D end f4", "E end f5",
                                 "done f6"));
  EXPECT_EQ(mostRunning, 2);
  EXPECT_THAT(advanced, ElementsAre(true, true, true, true, true, true, false));

  // It can be stepped again after more items come.
  semaphore.Enqueue(Item("F", 0));
  // F takes a free place on Enqueue, and its whole run happens inside this call, so its place is
  // empty again before Advance looks at what still runs.
  EXPECT_FALSE(semaphore.Advance()) << "an item that does not wait ends in its first step";
  EXPECT_LT(j.IndexOf("F end f8"), j.lines.size());
}

TEST_F(RunnersTest, ASemaphoreWithoutPlacesStartsNothingAndResetForgetsWithoutStopping) {
  SemaphoreRoutine<> closed(0, &host);
  closed.Enqueue(Item("never", 0));
  EXPECT_FALSE(closed.Advance());
  EXPECT_EQ(closed.WaitingCount(), 1u);

  SemaphoreRoutine<> open(1, &host);
  open.Enqueue(Item("first", 2));
  open.Enqueue(Item("second", 1));
  EXPECT_TRUE(open.Advance());
  // Empties both lists and moves the semaphore to a new generation. When "first" ends in frame 2,
  // its notice carries the old generation and is ignored, and "second" is gone from the queue.
  open.Reset();
  EXPECT_FALSE(open.Advance());
  world.StepFrames(3);
  EXPECT_LT(j.IndexOf("first end f2"), j.lines.size()) << "a forgotten item runs on";
  EXPECT_TRUE(std::none_of(j.lines.begin(), j.lines.end(),
                           [](const std::string& l) { return l.starts_with("second"); }));
}

TEST_F(RunnersTest, ItemsStoppedWithTheirHostLeaveTheRestWaitingForTheNextAdvance) {
  SemaphoreRoutine<> semaphore(1, &host);
  semaphore.Enqueue(Item("first", 5));
  semaphore.Enqueue(Item("second", 1));
  EXPECT_TRUE(semaphore.Advance());
  // Stopping the host's routines destroys the frame of "first", and that frees its place. The host
  // is no longer usable at that moment, so "second" stays queued until an Advance finds the host
  // active again.
  host.sceneObject().SetActive(false);
  EXPECT_EQ(semaphore.RunningCount(), 0u);
  EXPECT_EQ(semaphore.WaitingCount(), 1u);
  EXPECT_EQ(world.Log().Count(LogLevel::Warning), 0u) << "nothing is started on a gone host";

  host.sceneObject().SetActive(true);
  EXPECT_TRUE(semaphore.Advance());
  EXPECT_LT(j.IndexOf("second start f0"), j.lines.size());
}

struct Loader : IRequireStart {
  Journal& j;
  std::string name;
  int frames;
  Loader(Journal& journal, std::string n, int f) : j(journal), name(std::move(n)), frames(f) {}
  void Start() override { j.Add(name + " told"); }
  // The coroutine reads members through `this`, so the Loader must outlive it; the semaphore's
  // routine holds a copy of the shared pointer for that time.
  Routine Run() {
    j.Add(name + " runs");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
  }
};

TEST_F(RunnersTest, ItemsThatRequireAStartAreToldWhenTheyTakeAPlace) {
  j.lines.clear();
  SemaphoreRoutine<std::shared_ptr<Loader>> semaphore(1);  // on the shared host
  semaphore.Enqueue(std::make_shared<Loader>(j, "a", 1));
  // The single place is taken, so this item is queued untold. It is told in frame 1, when "a"
  // ends, just before its own first step.
  semaphore.Enqueue(std::make_shared<Loader>(j, "b", 1));
  auto driver = [&]() -> Routine {
    while (semaphore.Advance()) co_await NextFrame{};
  };
  host.StartRoutine(driver());
  world.StepFrames(3);
  EXPECT_THAT(j.Only("s"), ElementsAre("a runs", "b runs"));
  EXPECT_LT(j.IndexOf("a told"), j.IndexOf("a runs"));
  EXPECT_GT(j.IndexOf("b told"), j.IndexOf("a runs")) << "b waited for a free place";
}

}  // namespace
}  // namespace Util::RoutineExecution
