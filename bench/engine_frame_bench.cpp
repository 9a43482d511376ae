// Cost of one engine frame: N components with a per-frame call, and N routines waiting one
// frame at a time. Each figure is timed beside a baseline in the same run: a plain loop of N
// virtual calls (frames) or N std::function calls (routines), reported as the counter
// "x_baseline" (our time over the baseline's).

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "bench/measure.h"
#include "engine/world.h"

using namespace Zuq::Engine;

namespace {

struct Work {
  int counter = 0;
  void Tick() { benchmark::DoNotOptimize(++counter); }
};

class Ticker : public Component {
 public:
  Work work;

 protected:
  void OnFrame() override { work.Tick(); }
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Tick() = 0;
};
struct PlainTicker : PlainBase {
  Work work;
  void Tick() override { work.Tick(); }
};

template <class Body, class Baseline>
void MeasureAgainst(benchmark::State& state, Body&& body, Baseline&& baseline) {
  std::chrono::duration<double> ours{};
  {
    Zuq::Bench::AllocationsPerOperation allocations(state);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    ours = std::chrono::steady_clock::now() - start;
  }
  auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) baseline();
  std::chrono::duration<double> base = std::chrono::steady_clock::now() - start;
  state.counters["x_baseline"] = base.count() > 0 ? ours.count() / base.count() : 0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FrameWithComponents(benchmark::State& state) {
  World world;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.CreateObject("o").AddComponent<Ticker>();
  world.Step();
  std::vector<std::unique_ptr<PlainBase>> plain;
  for (int i = 0; i < n; ++i) plain.push_back(std::make_unique<PlainTicker>());
  MeasureAgainst(
      state, [&] { world.Step(); },
      [&] {
        for (auto& p : plain) p->Tick();
      });
}
BENCHMARK(FrameWithComponents)->Arg(100)->Arg(1000)->Arg(10000);

Routine Forever(Work& work) {
  for (;;) {
    work.Tick();
    co_await NextFrame{};
  }
}

void FrameWithRoutines(benchmark::State& state) {
  World world;
  const auto n = static_cast<int>(state.range(0));
  std::vector<Work> works(static_cast<std::size_t>(n));
  for (auto& w : works) world.Routines().Start(Forever(w));
  std::vector<std::function<void()>> calls;
  for (auto& w : works) calls.emplace_back([&w] { w.Tick(); });
  MeasureAgainst(
      state, [&] { world.Step(); },
      [&] {
        for (auto& c : calls) c();
      });
}
BENCHMARK(FrameWithRoutines)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
