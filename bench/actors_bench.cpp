// The cost of telling an actor a message, beside a bare locked deque of the same pointers.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

#include "bench/measure.h"
#include "comm/actor.h"

namespace Zuq::Comm {
namespace {

struct Ping : Object {};

// Baseline: what a tell and a take cost at the least, one lock each around a deque.
void LockedDequePushPop(benchmark::State& state) {
  std::mutex lock;
  std::deque<std::pair<ActorRefPtr, Msg>> q;
  const Msg msg = std::make_shared<Ping>();
  Zuq::Bench::AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    {
      std::lock_guard g(lock);
      q.emplace_back(nullptr, msg);
    }
    std::lock_guard g(lock);
    benchmark::DoNotOptimize(q.front());
    q.pop_front();
  }
}
BENCHMARK(LockedDequePushPop);

// A tell to a polled reference and the take of it, on one thread.
void TellAndPeek(benchmark::State& state) {
  ContextActorRef context;
  const Msg msg = std::make_shared<Ping>();
  Zuq::Bench::AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    context.Tell(nullptr, msg);
    benchmark::DoNotOptimize(context.Peek());
  }
}
BENCHMARK(TellAndPeek);

// Tells to a running actor until it has handled them all: the producer's and the actor's
// threads contend for the mailbox.
void TellRunningActor(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  const Msg msg = std::make_shared<Ping>();
  std::mutex lock;
  std::condition_variable done;
  int handled = 0;
  auto actor = ActorSystem::ActorOf([&](const ActorRefPtr&, const Msg&) {
    {
      std::lock_guard g(lock);
      ++handled;
    }
    done.notify_one();
    return Matched::Success;
  });
  Zuq::Bench::AllocationsPerOperation allocations(state);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) actor->Tell(nullptr, msg);
    std::unique_lock g(lock);
    done.wait(g, [&] { return handled == batch; });
    handled = 0;
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(TellRunningActor)->Arg(1000);

}  // namespace
}  // namespace Zuq::Comm
