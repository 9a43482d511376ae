// Cost of the framework's general pieces: a log call below the threshold, a matcher chain, and
// JSON parsing and printing (beside nlohmann/json parsing the same text). Each benchmark also
// times a memcpy of the same bytes, the same number of times, in the same run, and reports our
// time over memcpy's as the counter "x_memcpy".
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "bench/measure.h"
#include "comm/json_parser.h"
#include "comm/logger.h"
#include "comm/matcher.h"

using namespace Zuq::Comm;
using Zuq::Bench::Measure;

namespace {

struct Ping : Object {};
struct Pong : Object {};
struct Other : Object {};

// A settings-like document of about 20 KB: objects of numbers, texts and flags in an array.
std::string SampleDocument() {
  std::string text = "{\"items\":[";
  for (int i = 0; i < 200; ++i) {
    if (i > 0) text += ',';
    text += "{\"id\":" + std::to_string(i * 7919) + ",\"name\":\"item \\u00e9 " +
            std::to_string(i) + "\",\"score\":" + std::to_string(i) +
            ".25e-1,\"on\":" + (i % 2 ? "true" : "false") + ",\"tags\":[\"a\",\"b\",null]}";
  }
  return text + "]}";
}

// A Debug line at the default threshold: one relaxed load, nothing formatted.
void LogBelowThreshold(benchmark::State& state) {
  const std::string host = "example.com";
  Measure(state, 16, [&] { Logger::Debug("TCP connection to {0}:{1} success", host, 443); });
}
BENCHMARK(LogBelowThreshold);

// A chain whose third case fits.
void MatcherThirdCase(benchmark::State& state) {
  const Msg message = MakeMsg<Other>();
  int hits = 0;
  Measure(state, 16, [&] {
    const bool matched = Match(message)
                             .Case<Ping>([&](const Ping&) { hits += 1; })
                             .Case<Pong>([&](const Pong&) { hits += 2; })
                             .Case<Other>([&](const Other&) { hits += 3; })
                             .IsMatched();
    benchmark::DoNotOptimize(matched);
  });
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(MatcherThirdCase);

void JsonParse(benchmark::State& state) {
  const std::string text = SampleDocument();
  Measure(state, text.size(), [&] {
    auto tree = JsonParser(std::string_view(text)).Parse();
    benchmark::DoNotOptimize(tree);
  });
}
BENCHMARK(JsonParse);

void JsonParseNlohmann(benchmark::State& state) {
  const std::string text = SampleDocument();
  Measure(state, text.size(), [&] {
    auto tree = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(tree);
  });
}
BENCHMARK(JsonParseNlohmann);

void JsonPrint(benchmark::State& state) {
  const std::string text = SampleDocument();
  const JValuePtr tree = JsonParser(std::string_view(text)).Parse().Get();
  const std::size_t bytes = tree->ToJsonString().size();
  Measure(state, bytes, [&] {
    std::string printed = tree->ToJsonString();
    benchmark::DoNotOptimize(printed.data());
  });
}
BENCHMARK(JsonPrint);

}  // namespace
