#pragma once

// The baseline of every benchmark: each figure is timed beside a memcpy of the same bytes, the
// same number of times, in the same run, and reported as the counter "x_memcpy" (our time over
// memcpy's). Each benchmark also reports "allocs_per_op", the heap allocations of one operation
// (every operator new in the program is counted, see bench/allocation_count.cpp).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Zuq::Bench {

// Allocations made by the program so far (all threads).
std::uint64_t AllocationCount();

// Records "allocs_per_op" when it goes: the allocations since it was made over the benchmark's
// iterations. For benchmarks timed without Measure; make it before the timed loop.
class AllocationsPerOperation {
 public:
  explicit AllocationsPerOperation(benchmark::State& state)
      : state_(state), before_(AllocationCount()) {}
  ~AllocationsPerOperation() {
    const auto iterations = static_cast<double>(state_.iterations());
    state_.counters["allocs_per_op"] =
        iterations > 0 ? static_cast<double>(AllocationCount() - before_) / iterations : 0;
  }
  AllocationsPerOperation(const AllocationsPerOperation&) = delete;
  AllocationsPerOperation& operator=(const AllocationsPerOperation&) = delete;

 private:
  benchmark::State& state_;
  std::uint64_t before_;
};

// Seconds per copy of `bytes` bytes, over as many copies as the benchmark ran iterations. The
// destination starts half a page away from the source modulo 4096: copies whose source and
// destination share their page offset stall on 4 KB aliasing on common processors (at exactly
// 4,096 bytes, 25 times slower than at 4,000), which would make the baseline, not our code, slow.
inline double MemcpySeconds(std::size_t bytes, benchmark::IterationCount iterations) {
  constexpr std::size_t kPage = 4096;
  const std::size_t span = (bytes + kPage - 1) / kPage * kPage;
  std::vector<std::uint8_t> buffer(2 * span + 3 * kPage, 0x5A);
  const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
  std::uint8_t* from = buffer.data() + (kPage - base % kPage) % kPage;
  std::uint8_t* to = from + span + kPage / 2;
  auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < iterations; ++i) {
    std::memcpy(to, from, bytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Runs the timed loop, then the memcpy baseline, and records both figures and the allocations
// per iteration. Answers the seconds of the timed loop, for benchmarks that carry a baseline of
// their own.
template <class Body>
double Measure(benchmark::State& state, std::size_t bytesPerIteration, Body&& body) {
  std::chrono::duration<double> ours{};
  {
    AllocationsPerOperation allocations(state);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    ours = std::chrono::steady_clock::now() - start;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
  double baseline = MemcpySeconds(bytesPerIteration, state.iterations());
  state.counters["x_memcpy"] = baseline > 0 ? ours.count() / baseline : 0;
  return ours.count();
}

}  // namespace Zuq::Bench
