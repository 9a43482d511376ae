#pragma once

// The baseline of every benchmark: each figure is timed beside a memcpy of the same bytes, the
// same number of times, in the same run, and reported as the counter "x_memcpy" (our time over
// memcpy's).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Zuq::Bench {

// Seconds per copy of `bytes` bytes, over as many copies as the benchmark ran iterations.
inline double MemcpySeconds(std::size_t bytes, benchmark::IterationCount iterations) {
  std::vector<std::uint8_t> from(bytes, 0x5A), to(bytes);
  auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < iterations; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Runs the timed loop, then the memcpy baseline, and records both figures.
template <class Body>
void Measure(benchmark::State& state, std::size_t bytesPerIteration, Body&& body) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
  double baseline = MemcpySeconds(bytesPerIteration, state.iterations());
  state.counters["x_memcpy"] = baseline > 0 ? ours.count() / baseline : 0;
}

}  // namespace Zuq::Bench
