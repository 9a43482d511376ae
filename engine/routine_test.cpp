/*
 * Drives the scheduler through a World that each test steps by hand and compares the journal lines
 * or frame numbers the routines leave behind. Most routines are capturing lambdas: the coroutine
 * frame reaches its captures through the closure, so a closure is kept in a named local while its
 * routine can still run. A routine's first step happens inside the start call, and the later ones
 * inside Step. Stops are made from outside a routine, from within it and by destroying its host or
 * world, since each takes a different path through the scheduler.
 */
#include "engine/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include <memory>
#include <stdexcept>

#include "engine/test_support.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;
using Testing::Journal;
using Testing::Probe;

// Writes a line when it goes out of scope: the routine's clean-up.
struct Guard {
  // Held by reference, so the journal must outlive every routine frame that holds a Guard.
  Journal& j;
  std::string line;
  ~Guard() { j.Add(line); }
};

// A result completed by hand. Dispose only counts its calls and leaves complete alone, which lets
// a test tell a disposing stop from a plain one.
struct Flag {
  bool complete = false;
  int disposed = 0;
  bool IsComplete() const { return complete; }
  void Dispose() { ++disposed; }
};

static_assert(Pollable<Flag>);
// Pointers qualify through the second half of Pollable: they dereference to a pollable value and
// convert to bool. A shared_ptr<int> passes the bool test but fails below because int reports no
// completion.
static_assert(Pollable<std::shared_ptr<Flag>>);
static_assert(Pollable<const Flag*>);
struct Done {
  bool IsDone() const { return true; }
};
struct Completed {
  bool IsCompleted() const { return true; }
};
static_assert(Pollable<Done> && Pollable<Completed>);
static_assert(!Pollable<int> && !Pollable<std::shared_ptr<int>>);

struct RoutineTest : ::testing::Test {
  // Declared before world and so destroyed after it: tearing the world down still writes lines
  // here.
  Journal j;
  World world;
  Probe& host = world.CreateObject("Host").AddComponent<Probe>(j, "host");

  std::string Frame() const { return "f" + std::to_string(world.Time().frameCount); }
};

// Never waits, so awaiting it runs the body and returns to the caller within one scheduler step.
Routine Quick(Journal& j) {
  j.Add("child ran");
  co_return;
}

TEST_F(RoutineTest, TheFirstStepRunsAtOnceAndANestedRoutineThatDoesNotWaitCostsNoFrame) {
  auto outer = [&]() -> Routine {
    j.Add("outer " + Frame());
    co_await Quick(j);
    j.Add("after child " + Frame());
    co_await NextFrame{};
    j.Add("next " + Frame());
  };
  // Drops the lines the probe wrote while the fixture was being built.
  j.lines.clear();
  RoutineHandle h = host.StartRoutine(outer());
  EXPECT_THAT(j.lines, ElementsAre("outer f0", "child ran", "after child f0"));
  EXPECT_TRUE(h.IsRunning());
  world.Step();
  EXPECT_LT(j.IndexOf("next f1"), j.lines.size());
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutinePassesSitBetweenTheFrameAndLateCallsAndEndOfFrameAfterTheFlush) {
  // Uses up the host's first frame, which would otherwise add a "host:first" line to the expected
  // list.
  world.Step();
  auto routine = [&]() -> Routine {
    // Resumes in the routine pass of the step below. The EndOfFrame wait then asks for the next
    // end-of-frame pass, which belongs to that same frame, so one Step yields both lines.
    co_await NextFrame{};
    j.Add("routine");
    co_await EndOfFrame{};
    j.Add("end of frame");
  };
  host.onLateFrame = [&](Probe&) {
    Probe& temp = world.CreateObject("Temp").AddComponent<Probe>(j, "temp");
    // Destroyed during the late calls, so its disabled and destroyed lines come from the flush and
    // show that the end-of-frame pass runs after it.
    world.Destroy(temp.sceneObject());
    host.onLateFrame = nullptr;
  };
  host.StartRoutine(routine());
  j.lines.clear();
  world.Step();
  EXPECT_THAT(j.lines,
              ElementsAre("host:frame", "routine", "host:late", "temp:wake", "temp:enabled",
                          "temp:disabled", "temp:destroyed", "end of frame"));
}

TEST_F(RoutineTest, WaitSecondsResumesOnTheFirstFrameAtOrAfterTheDuration) {
  struct Case {
    int fps;
    int expectedFrame;
  };
  // 60 fps: 60 frames are 10 000 020 ticks; 50 fps lands on 1 s exactly; at 30 fps frame 30
  // falls 10 ticks short.
  for (Case c : {Case{60, 60}, Case{50, 50}, Case{30, 31}}) {
    std::int64_t resumed = 0;
    auto wait = [&]() -> Routine {
      co_await WaitSeconds{1.0};
      resumed = world.Time().frameCount;
    };
    // The world keeps counting across the cases, so frames are measured from here. At 30 fps a
    // frame is 333 333 ticks: 30 frames give 9 999 990, short of the 10 000 000 due, and frame 31
    // resumes the routine.
    std::int64_t start = world.Time().frameCount;
    host.StartRoutine(wait());
    // The five spare frames let a late resumption show up as a wrong number.
    world.StepFrames(c.expectedFrame + 5, TimeSpan::FromFrameRate(c.fps));
    EXPECT_EQ(resumed - start, c.expectedFrame) << c.fps << " fps";
  }
}

TEST_F(RoutineTest, WaitsThatAreAlreadySatisfiedBehaveAsDocumented) {
  std::vector<std::int64_t> frames;
  Flag done{true};
  auto routine = [&]() -> Routine {
    co_await WaitUntil{[] { return true; }};  // true at once: no suspension
    co_await done;                            // complete before it is awaited: no frame
    frames.push_back(world.Time().frameCount);
    // The due time is already reached, but a timed wait also requires a later frame number than
    // the one it suspended in, hence 0 and then 1.
    co_await WaitSeconds{0.0};  // a timed wait always yields at least one frame
    frames.push_back(world.Time().frameCount);
  };
  host.StartRoutine(routine());
  world.StepFrames(3);
  EXPECT_THAT(frames, ElementsAre(0, 1));
}

TEST_F(RoutineTest, APollableResumesInTheRoutinePassOfTheFrameItCompletes) {
  auto future = std::make_shared<Flag>();
  std::int64_t resumed = -1;
  auto routine = [&]() -> Routine {
    co_await future;
    resumed = world.Time().frameCount;
  };
  host.StartRoutine(routine());
  // Completed by a per-frame call, as the network client's queue does.
  host.onFrame = [&](Probe&) {
    if (world.Time().frameCount == 3) future->complete = true;
  };
  world.StepFrames(5);
  // Frame calls come before the routine pass, so a result completed in frame 3 is seen in frame 3,
  // not 4.
  EXPECT_EQ(resumed, 3);
}

TEST_F(RoutineTest, TemporariesAwaitedLiveUntilTheRoutineResumes) {
  auto future = std::make_shared<Flag>();
  bool ready = false;
  std::vector<std::int64_t> frames;
  auto copyOf = [](const std::shared_ptr<Flag>& f) { return f; };  // a prvalue, as ...AsFuture()
  auto routine = [&]() -> Routine {
    // The awaiter keeps only the address of this temporary shared_ptr. Polling it in later frames
    // works because the temporary lives in the coroutine frame until the co_await expression ends.
    co_await copyOf(future);
    frames.push_back(world.Time().frameCount);
    co_await WaitUntil{[&] { return ready; }};
    frames.push_back(world.Time().frameCount);
  };
  host.StartRoutine(routine());
  world.Step();
  future->complete = true;
  world.Step();
  world.Step();
  ready = true;
  world.Step();
  // The flag is set before the second step and ready before the fourth; the third step polls the
  // condition and finds it false.
  EXPECT_THAT(frames, ElementsAre(2, 4));
}

TEST_F(RoutineTest, ARoutineStoppedWhileAwaitingATemporaryDestroysItOnce) {
  // A condition with captures large enough that std::function keeps it on the heap: destroying
  // the awaited temporary twice would free it twice. The condition is named first: g++ 12
  // destroys an owning lambda written inside the co_await twice even when nothing stops it.
  auto counted = std::make_shared<int>(0);
  std::array<std::int64_t, 4> padding{};
  auto routine = [&]() -> Routine {
    // False on every poll, since padding[0] stays 0, so only a stop can end the wait.
    auto never = [counted, padding] { return padding[0] > 0 && *counted < 0; };
    co_await WaitUntil{never};
  };
  auto handle = host.StartRoutine(routine());
  world.Step();
  EXPECT_GT(counted.use_count(), 1);
  host.StopAllRoutines();
  world.Step();
  // Only the test's own reference is left: both the named condition and the copy inside WaitUntil
  // are gone.
  EXPECT_EQ(counted.use_count(), 1);
}

TEST_F(RoutineTest, ARoutineStoppedWhileAwaitingAFutureTemporaryReleasesItOnce) {
  auto future = std::make_shared<Flag>();
  auto copyOf = [](const std::shared_ptr<Flag>& f) { return f; };
  auto routine = [&]() -> Routine { co_await copyOf(future); };
  host.StartRoutine(routine());
  world.Step();
  // One owner is the test, the other the temporary held in the suspended frame.
  EXPECT_EQ(future.use_count(), 2);
  host.StopAllRoutines();
  world.Step();
  EXPECT_EQ(future.use_count(), 1);
}

TEST_F(RoutineTest, AStoppedRoutineThatCatchesEverythingIsCancelledAgainAtEachWait) {
  auto counted = std::make_shared<int>(0);
  int caught = 0;
  auto inner = [&]() -> Routine {
    Guard g{j, "inner clean-up"};
    auto never = [counted] { return *counted < 0; };
    for (int i = 0; i < 3; ++i) {
      try {
        // The stop resumes the first wait, which throws. In the next two rounds the wait counts as
        // ready without its condition being asked and throws again, giving three catches in a
        // single Stop call.
        co_await WaitUntil{never};
      } catch (...) {
        ++caught;
      }
    }
    j.Add("inner after the loop");
    co_await NextFrame{};
    j.Add("unreachable");
  };
  auto outer = [&]() -> Routine {
    Guard g{j, "outer clean-up"};
    try {
      // The inner promise swallows its own cancellation and hands control back here, where the
      // outer awaiter sees the run cancelled and throws afresh.
      co_await inner();
    } catch (const std::exception&) {
      j.Add("the cancellation is no std::exception");
    }
    co_await NextFrame{};
    j.Add("unreachable");
  };
  RoutineHandle h = host.StartRoutine(outer());
  world.Step();
  j.lines.clear();
  world.Routines().Stop(h);
  EXPECT_EQ(caught, 3);
  EXPECT_THAT(j.lines, ElementsAre("inner after the loop", "inner clean-up", "outer clean-up"));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(counted.use_count(), 1);
  world.StepFrames(2);
  EXPECT_EQ(j.IndexOf("unreachable"), j.lines.size()) << "the scheduler resumed it again";
  EXPECT_FALSE(world.Log().Contains(LogLevel::Error, "routine failed"));
}

TEST_F(RoutineTest, StoppingAWaitingRoutineRunsItsScopeGuardsInnermostFirst) {
  Flag never;
  auto inner = [&]() -> Routine {
    Guard g{j, "inner clean-up"};
    co_await never;
  };
  auto outer = [&]() -> Routine {
    Guard g{j, "outer clean-up"};
    co_await inner();
    j.Add("unreachable");
  };
  RoutineHandle h = host.StartRoutine(outer());
  world.Step();
  j.lines.clear();
  world.Routines().Stop(h);
  // The inner body unwinds completely before control returns to the outer one, which fixes this
  // order.
  EXPECT_THAT(j.lines, ElementsAre("inner clean-up", "outer clean-up"));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(never.disposed, 0) << "a plain stop leaves the awaited result alone";
  world.Routines().Stop(h);  // a second stop does nothing
}

TEST_F(RoutineTest, ADisposingStopDisposesTheAwaitedResultBeforeTheCleanUp) {
  Flag pending;
  auto routine = [&]() -> Routine {
    Guard g{j, "clean-up"};
    co_await pending;
  };
  RoutineHandle h = host.StartRoutine(routine());
  // No Step is needed first: the start call already ran the routine up to its wait. Finishing the
  // run calls Dispose on the awaited flag and only then unwinds the frame.
  world.Routines().Stop(h, StopMode::Dispose);
  EXPECT_EQ(pending.disposed, 1);
  EXPECT_THAT(j.lines.back(), "clean-up");
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextSuspension) {
  // Assigned only after the start call returns, so the routine must suspend once before it reads
  // the handle.
  RoutineHandle self;
  auto routine = [&]() -> Routine {
    Guard g{j, "clean-up"};
    co_await NextFrame{};
    // The run is marked as running, so this only records a request. The scheduler acts on it when
    // control comes back from the routine, at the second NextFrame.
    world.Routines().Stop(self);
    j.Add("still running until it suspends");
    co_await Quick(j);  // finishes without suspending: no suspension yet
    co_await NextFrame{};
    j.Add("unreachable");
  };
  self = host.StartRoutine(routine());
  j.lines.clear();
  world.Step();
  EXPECT_THAT(j.lines, ElementsAre("host:first", "host:frame", "still running until it suspends",
                                   "child ran", "clean-up", "host:late"));
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, DestroyingTheHostFromInsideItsRoutineIsDeferredToTheSuspension) {
  auto routine = [&]() -> Routine {
    Guard g{j, "clean-up"};
    // The host goes at once, but its routine is on the call stack and can only be unwound when it
    // next suspends. From here on the test works through world and the handle alone.
    world.DestroyImmediate(host.sceneObject());
    j.Add("after destroy");
    co_await NextFrame{};
    j.Add("unreachable");
  };
  j.lines.clear();
  RoutineHandle h = host.StartRoutine(routine());
  EXPECT_THAT(j.lines, ElementsAre("host:disabled", "host:destroyed", "after destroy", "clean-up"));
  EXPECT_FALSE(h.IsRunning());
  world.Step();
}

Routine Thrower() {
  co_await NextFrame{};
  throw std::runtime_error("deep failure");
}
Routine Middle(Journal& j) {
  Guard g{j, "middle clean-up"};
  // The error is stored in the child's promise and rethrown here, so it passes this frame's guard
  // before reaching whoever awaits Middle.
  co_await Thrower();
  j.Add("unreachable");
}

TEST_F(RoutineTest, AnErrorThreeLevelsDownReachesTheAwaitingRoutine) {
  std::string caught;
  auto top = [&]() -> Routine {
    try {
      co_await Middle(j);
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    co_await NextFrame{};
    j.Add("top continues");
  };
  RoutineHandle h = host.StartRoutine(top());
  world.Step();
  EXPECT_EQ(caught, "deep failure");
  EXPECT_EQ(j.IndexOf("unreachable"), j.lines.size());
  EXPECT_LT(j.IndexOf("middle clean-up"), j.lines.size());
  world.Step();
  EXPECT_LT(j.IndexOf("top continues"), j.lines.size());
  // An error caught along the way never reaches the outermost promise, and that is the one the
  // scheduler logs.
  EXPECT_FALSE(world.Log().Contains(LogLevel::Error, "deep failure"));
}

TEST_F(RoutineTest, AnErrorThatLeavesTheOutermostRoutineIsLoggedWithItsHost) {
  auto top = [&]() -> Routine { co_await Middle(j); };
  RoutineHandle h = host.StartRoutine(top());
  world.Step();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "routine failed on Host"));
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "deep failure"));
  EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, HostedRoutinesStopWithTheirObjectButNotWithTheComponentsEnabledFlag) {
  int steps = 0;
  auto counter = [&]() -> Routine {
    Guard g{j, "stopped"};
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  };
  RoutineHandle h = host.StartRoutine(counter());
  host.SetEnabled(false);
  world.StepFrames(2);
  // One step inside the start call and one in each of the two frames: the disabled component did
  // not hold the routine back.
  EXPECT_EQ(steps, 3);
  host.sceneObject().SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(j.lines.back(), "stopped");

  // Refused before its first resumption, so the body never runs and the handle is empty.
  RoutineHandle refused = host.StartRoutine(counter());
  EXPECT_FALSE(refused.IsRunning());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "routine not started: \"Host\""));
}

TEST_F(RoutineTest, RoutinesRunInStartOrderAndOneStartedInsideAnotherRunsAtOnce) {
  auto second = [&]() -> Routine {
    j.Add("second starts");
    co_await NextFrame{};
    j.Add("second resumes");
  };
  auto first = [&]() -> Routine {
    co_await NextFrame{};
    j.Add("first resumes");
    // Appended to the list the current pass is walking, so the pass still reaches it, but its
    // NextFrame wait is not due until the frame number grows. It therefore resumes in the next
    // step, after the routine that started it.
    world.Routines().Start(second());
    j.Add("first continues");
    co_await NextFrame{};
    j.Add("first again");
  };
  world.Routines().Start(first());
  world.Step();
  j.lines.clear();
  world.Step();
  EXPECT_THAT(j.Only("again"), ElementsAre("first again"));
  EXPECT_LT(j.IndexOf("first again"), j.IndexOf("second resumes"));
}

TEST_F(RoutineTest, TeardownStopsRoutinesBeforeTheirHosts) {
  Journal local;
  {
    World w;
    Probe& p = w.CreateObject("P").AddComponent<Probe>(local, "p");
    // Goes out of scope before w does. The stop at teardown is a plain one, which neither polls
    // nor disposes the awaited flag, and the guard refers straight to the outer journal.
    Flag never;
    auto routine = [&]() -> Routine {
      Guard g{local, "routine clean-up"};
      co_await never;
    };
    p.StartRoutine(routine());
    local.lines.clear();
  }
  EXPECT_THAT(local.lines, ElementsAre("routine clean-up", "p:disabled", "p:destroyed"));
}

}  // namespace
}  // namespace Zuq::Engine
