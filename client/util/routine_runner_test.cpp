/*
 * Checks the order in which RoutineRunner runs nested routines within and across Step calls.
 * Scripted enumerators append names to a shared log, so comparing one vector shows both what ran
 * and in which step. Futures act as the work being waited on, completed within their start
 * function, by hand between steps, or on a second thread. The last test drives a coroutine through
 * the engine's world instead of a RoutineRunner.
 */
#include "client/util/routine_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/util/client_future.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace ZuqgNetworkClient::util {
namespace {

using Log = std::vector<std::string>;

// A routine written as an enumerator: each step journals its name and yields the given
// enumerator (none: wait for the next Step).
class ScriptedRoutine final : public IEnumerator {
 public:
  // An empty yield and one that returns a null pointer mean the same: the step ends there.
  struct StepSpec {
    std::string name;
    std::function<std::shared_ptr<IEnumerator>()> yield;
  };
  ScriptedRoutine(Log& log, std::vector<StepSpec> steps) : log_(log), steps_(std::move(steps)) {}

  // Finishing takes one call more than there are steps: a script of three returns true three
  // times, then false. The name is journaled before yield runs, so it precedes whatever the
  // callback logs.
  bool Advance() override {
    if (next_ == steps_.size()) {
      current_ = nullptr;
      return false;
    }
    const StepSpec& step = steps_[next_++];
    log_.push_back(step.name);
    current_ = step.yield ? step.yield() : nullptr;
    return true;
  }
  std::shared_ptr<IEnumerator> Current() const override { return current_; }
  void Reset() override {}

 private:
  // Borrowed, so the log must outlive the runner that holds this routine.
  Log& log_;
  std::vector<StepSpec> steps_;
  std::size_t next_ = 0;
  std::shared_ptr<IEnumerator> current_;
};

// Calls done from within the start function, so a routine never has to wait for a later step to
// see the result.
std::shared_ptr<FutureWithOneTypeResult<int>> CompletedFuture() {
  return FutureWithOneTypeResult<int>::Start([](std::function<void(int)> done) { done(1); });
}

TEST(RoutineRunnerTest, RoutineThatYieldsAFinishedFutureResumesInTheSameStep) {
  Log log;
  RoutineRunner runner;
  runner.Start(std::make_shared<ScriptedRoutine>(
      log,
      std::vector<ScriptedRoutine::StepSpec>{
          {"before", [] { return CompletedFuture(); }}, {"after", nullptr}, {"last", nullptr}}));
  // Logs "before", pushes the future, pops it as finished and advances the parent again, which
  // logs "after" and yields nothing.
  runner.Step();
  EXPECT_EQ(log, (Log{"before", "after"}));
  runner.Step();
  EXPECT_EQ(log, (Log{"before", "after", "last"}));
  // The script is used up, but its last Advance returned true, so the routine still counts until
  // the next Step.
  EXPECT_EQ(runner.Count(), 1u);
  runner.Step();  // finishes
  EXPECT_EQ(runner.Count(), 0u);
}

TEST(RoutineRunnerTest, RoutineWaitsOnAPendingFutureOneAdvancePerStep) {
  Log log;
  std::function<void(int)> complete;
  // Keeps the callback instead of calling it, which leaves the future pending until the test
  // completes it.
  auto future = FutureWithOneTypeResult<int>::Start(
      [&](std::function<void(int)> done) { complete = std::move(done); });
  RoutineRunner runner;
  runner.Start(std::make_shared<ScriptedRoutine>(
      log, std::vector<ScriptedRoutine::StepSpec>{{"wait", [&] { return future; }},
                                                  {"resumed", nullptr}}));
  runner.Step();
  // Only the future on top of the stack is advanced here; the routine below it is not, so "wait"
  // is logged once.
  runner.Step();
  EXPECT_EQ(log, (Log{"wait"}));
  complete(7);
  runner.Step();  // resumes in the step that sees the completion
  EXPECT_EQ(log, (Log{"wait", "resumed"}));
}

// A routine that journals `name` once and, in that step, runs `during`.
std::shared_ptr<ScriptedRoutine> Once(Log& log, std::string name,
                                      std::function<void()> during = nullptr) {
  return std::make_shared<ScriptedRoutine>(
      log, std::vector<ScriptedRoutine::StepSpec>{{std::move(name), [during] {
                                                     // Runs while the runner is inside Step, which lets a
                                                     // test start further routines from there.
                                                     if (during) during();
                                                     return std::shared_ptr<IEnumerator>();
                                                   }}});
}

TEST(RoutineRunnerTest, RoutineStartedDuringAStepRunsInItUnlessTheLastOneStartedIt) {
  Log log;
  RoutineRunner runner;
  // When "a" runs, "b" is its noted successor. The new routine is appended behind "b" and becomes
  // the successor noted for "b".
  runner.Start(Once(log, "a", [&] { runner.Start(Once(log, "started by a")); }));
  runner.Start(Once(log, "b"));
  runner.Step();
  EXPECT_EQ(log, (Log{"a", "b", "started by a"}));

  log.clear();
  RoutineRunner other;
  other.Start(Once(log, "a"));
  // Here the noted successor is already the end of the list, so the appended routine waits for the
  // second Step.
  other.Start(Once(log, "last", [&] { other.Start(Once(log, "started by the last")); }));
  other.Step();
  EXPECT_EQ(log, (Log{"a", "last"}));
  other.Step();
  EXPECT_EQ(log, (Log{"a", "last", "started by the last"}));
}

TEST(RoutineRunnerTest, ContextStackCannotBeReset) {
  // A null routine leaves the stack empty, so Advance returns false at once.
  RoutineRunner::ContextStack stack(nullptr);
  EXPECT_FALSE(stack.Advance());
  EXPECT_THROW(stack.Reset(), std::logic_error);
}

// An engine routine waits on a client future that another thread completes.
TEST(RoutineRunnerTest, EngineRoutineSeesAFutureCompletedOnAnotherThread) {
  Zuq::Engine::World world;
  std::thread worker;
  auto future =
      FutureWithOneTypeResult<std::string>::Start([&](std::function<void(std::string)> done) {
        worker = std::thread([done] { done("from the worker"); });
      });
  std::string seen;
  // The future and the output are parameters, not captures: a coroutine frame keeps its
  // parameters, while captures stay in the lambda object.
  auto routine = [](std::shared_ptr<FutureWithOneTypeResult<std::string>> waited,
                    std::string& out) -> Zuq::Engine::Routine {
    co_await waited;
    out = waited->Response();
  };
  world.Routines().Start(routine(future, seen));
  EXPECT_TRUE(world.StepUntil([&] { return !seen.empty(); }, 100000));
  EXPECT_EQ(seen, "from the worker");
  // The checks above are EXPECTs, so a failure still gets here; destroying a joinable std::thread
  // would terminate the process.
  worker.join();
}

}  // namespace
}  // namespace ZuqgNetworkClient::util
