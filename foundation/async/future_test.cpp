/*
 * Checks futures from both ends: a producer completes a FutureInternal, and a consumer waits on
 * the Future converted from it. Consumer journals the frame it resumed in and the value it read,
 * while ForwardingProducer chains one future to the next under a default-result scope. Frames
 * advance through world.Step and StepFrames, so a test can fix the frame in which a completion, a
 * stop or a dispose reaches the waiting side.
 */
#include "foundation/async/future.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/async/disposable_routine.h"
#include "foundation/async/run_as_future.h"
#include "foundation/async/testing.h"

namespace Util {
namespace {

using RoutineExecution::DisposableRoutine;
using ::testing::ElementsAre;
using Zuq::Engine::NextFrame;
using Zuq::Engine::Ref;
using Zuq::Engine::Routine;
using Zuq::Engine::Testing::Probe;

static_assert(Zuq::Engine::Pollable<Future<int>> && Zuq::Engine::DisposableValue<Future<int>>,
              "routines wait on futures, and a disposing stop reaches them");

struct FutureTest : Testing::HostedRoutineTest {
  // Waits for `future` and notes when it went on and what it read.
  Routine Consumer(Future<int> future) {
    co_await future;
    j.Add("consumer " + Frame() + " got " + std::to_string(future.Result()));
  }
};

// A producer that waits for `inner` and passes its result on, holding a default of -1.
Routine ForwardingProducer(FutureInternal<int> outer, Future<int> inner) {
  // Taken before the wait, so a stop while `inner` is pending still completes `outer`, with -1, as
  // the coroutine frame is destroyed.
  auto scope = outer.GetDefaultResultScope(-1);
  co_await inner;
  outer.Complete(inner.Result() * 10);
}

TEST_F(FutureTest, AWaiterGoesOnAtOnceWhenCompleteElseInTheRoutinePassOfTheFrameItCompletes) {
  FutureInternal<int> ready;
  ready.Complete(5);
  host.StartRoutine(Consumer(ready));
  EXPECT_THAT(j.lines, ElementsAre("host:wake", "host:enabled", "consumer f0 got 5"));

  FutureInternal<int> later;
  host.StartRoutine(Consumer(later));
  // The consumer has waited since frame 0. This callback completes the future in frame 3, ahead of
  // that frame's routine pass, so the consumer's line falls between host:frame and host:late of
  // the same frame.
  host.onFrame = [&](Probe&) {
    if (world.Time().frameCount == 3) later.Complete(7);
  };
  j.lines.clear();
  world.StepFrames(4);
  EXPECT_THAT(j.lines, ElementsAre("host:first", "host:frame", "host:late", "host:frame",
                                   "host:late", "host:frame", "consumer f3 got 7", "host:late",
                                   "host:frame", "host:late"));
}

TEST_F(FutureTest, StoppingAProducerDisposesWhatItWaitsForOnceAndItsScopeCompletesTheFuture) {
  FutureInternal<int> inner;
  int innerDisposed = 0;
  inner.AddOnDispose([&] { ++innerDisposed; });
  FutureInternal<int> outer;
  DisposableRoutine producer(ForwardingProducer(outer, inner));
  producer.Start(host);
  host.StartRoutine(Consumer(outer));
  world.StepFrames(2);

  // Two effects follow from this one call: the disposing stop reaches `inner`, which the producer
  // waits for, and the unwound scope gives `outer` its -1. The waiting consumer resumes when frame
  // 3 is stepped.
  producer.Stop();
  EXPECT_EQ(innerDisposed, 1);
  EXPECT_TRUE(outer.IsComplete());
  EXPECT_EQ(outer.Result(), -1);
  EXPECT_FALSE(producer.IsRunning());
  EXPECT_EQ(j.IndexOf("consumer f2 got -1"), j.lines.size()) << "resumes in a routine pass only";
  world.Step();
  EXPECT_LT(j.IndexOf("consumer f3 got -1"), j.lines.size());

  producer.Stop();
  producer.Dispose();
  EXPECT_EQ(innerDisposed, 1);
  EXPECT_FALSE(inner.IsComplete()) << "Dispose never completes a future by itself";
}

TEST_F(FutureTest, APlainStopUnwindsTheProducerTooButLeavesWhatItWaitsFor) {
  FutureInternal<int> inner;
  int innerDisposed = 0;
  inner.AddOnDispose([&] { ++innerDisposed; });
  FutureInternal<int> outer;
  // Started directly on the host, with no DisposableRoutine to pass a dispose on: the stop
  // destroys the frame, which yields -1, but `inner` is not disposed.
  host.StartRoutine(ForwardingProducer(outer, inner));
  host.StopAllRoutines();
  EXPECT_EQ(outer.Result(), -1);
  EXPECT_EQ(innerDisposed, 0);
}

TEST_F(FutureTest, AFutureNobodyListensToIgnoresDisposeAndCompletesLater) {
  FutureInternal<int> inner;
  FutureInternal<int> outer;
  DisposableRoutine producer(ForwardingProducer(outer, inner));
  producer.Start(host);
  Future<int> consumerSide = inner;
  // No handler was added to `inner`, so this changes nothing and the producer keeps waiting;
  // completing with 4 then gives 4 * 10 = 40.
  consumerSide.Dispose();
  EXPECT_FALSE(inner.IsComplete());
  inner.Complete(4);
  world.Step();
  EXPECT_EQ(outer.Result(), 40);
}

TEST_F(FutureTest, ProducerFaceCompletesScopesGuardAndDisposeHandlersRunInOrder) {
  {
    FutureInternal<std::string> f;
    auto scope = f.GetDefaultResultScope("default");
    f.Complete("first");
    f.Complete("second");  // the last call wins
    // The scope supplies its default only to a future still incomplete, so neither disposal
    // replaces "second".
    scope.Dispose();
    scope.Dispose();
    EXPECT_EQ(f.Result(), "second");
  }
  {
    FutureInternal<std::string> f;
    { auto scope = f.GetDefaultResultScope("default"); }
    EXPECT_TRUE(f.IsComplete());
    EXPECT_EQ(f.Result(), "default");
    f.Complete("late");
    EXPECT_EQ(f.Result(), "late");
  }
  {
    FutureInternal<> f;
    std::vector<int> order;
    f.AddOnDispose([&] { order.push_back(1); });
    auto removed = f.AddOnDispose([&] { order.push_back(2); });
    f.AddOnDispose([&] { order.push_back(3); });
    f.RemoveOnDispose(removed);
    Future<> consumer = f;
    consumer.Dispose();
    EXPECT_THAT(order, ElementsAre(1, 3));
    EXPECT_FALSE(f.IsComplete());
    { auto scope = f.GetDefaultResultScope(); }
    EXPECT_TRUE(consumer.IsComplete());
    f.AddOnDispose([] { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(consumer.Dispose(), std::runtime_error);
  }
  Future<int> empty;
  EXPECT_FALSE(empty.Valid());
  EXPECT_THROW((void)empty.IsComplete(), std::logic_error);
  empty.Dispose();
}

TEST_F(FutureTest, RunAsFutureCompletesWithTheDefaultWhateverWayTheProducerEnds) {
  auto throwing = [](FutureInternal<int>) -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("load failed");
  };
  // The producer passes its first step in frame 0 and throws in frame 1; the scope around it then
  // completes the future with -1, in time for the consumer to read it in that same frame.
  Future<int> failed = RunAsFuture(&host, -1, throwing);
  host.StartRoutine(Consumer(failed));
  world.Step();
  EXPECT_EQ(failed.Result(), -1);
  EXPECT_LT(j.IndexOf("consumer f1 got -1"), j.lines.size());
  EXPECT_EQ(world.Log().Count(Zuq::Engine::LogLevel::Error), 1u);
  EXPECT_TRUE(world.Log().Contains(Zuq::Engine::LogLevel::Error, "load failed"));

  // Ending without completing, and a consumer's Dispose stopping the producer.
  auto silent = [](FutureInternal<>) -> Routine { co_return; };
  EXPECT_TRUE(RunAsFuture(nullptr, silent).IsComplete());
  FutureInternal<int> inner;
  int innerDisposed = 0;
  inner.AddOnDispose([&] { ++innerDisposed; });
  // Two defaults compete here: 0 from RunAsFuture and -1 from ForwardingProducer. The producer's
  // scope completes the future first, so the outer scope finds it complete and its 0 is not used.
  Future<int> abandoned =
      RunAsFuture(nullptr, 0, [&](FutureInternal<int> f) { return ForwardingProducer(f, inner); });
  abandoned.Dispose();
  EXPECT_EQ(innerDisposed, 1);
  EXPECT_EQ(abandoned.Result(), -1) << "the producer's own scope came first";

  // No host to run on: completed at once.
  host.sceneObject().SetActive(false);
  // The inactive host refuses the routine, so its body never runs; dropping its frame releases the
  // scope, which sets the default before the call returns.
  EXPECT_TRUE(RunAsFuture(&host, 3, throwing).IsComplete());
}

TEST_F(FutureTest, AFutureOfAnEngineObjectReadsNoneOnceItIsDestroyed) {
  FutureInternal<Ref<Probe>> f;
  Probe& made = world.CreateObject("Made").AddComponent<Probe>(j, "made");
  f.Complete(&made);
  Future<Ref<Probe>> consumer = f;
  EXPECT_EQ(consumer.Result().Get(), &made);
  // The future still holds its Ref; it is the Ref that reads null once its object is gone.
  world.DestroyImmediate(made.sceneObject());
  EXPECT_EQ(consumer.Result().Get(), nullptr);
}

}  // namespace
}  // namespace Util
