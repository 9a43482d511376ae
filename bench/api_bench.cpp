// The API decoder on the replies that arrive most: a typed chat push and a 50-entry page of the
// followee list, in messages per second, each beside a memcpy of the same bytes ("x_memcpy").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/measure.h"
#include "protocol/api/api.h"

using namespace Zuqg::Protocol;
using Zuq::Bench::Measure;

namespace {

void DecodeFrames(benchmark::State& state, const IO::ByteString& bytes) {
  Api::ProtocolDecoder decoder;
  Measure(state, bytes.Length(), [&] {
    IO::ByteStringReader reader(bytes);
    auto response = decoder.DecodeResponse(reader);
    benchmark::DoNotOptimize(response);
  });
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void DecodeChatPush(benchmark::State& state) {
  const auto bytes =
      Api::ReceiveChatMessageWithTypeResponse::Make(
          0, 0, 1, 638400000000000000, 0, 123456789,
          Api::String240("\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF, see you "
                         "at the arena tonight!"))
          ->ToByteString();
  DecodeFrames(state, bytes);
}
BENCHMARK(DecodeChatPush);

void DecodeFolloweeList(benchmark::State& state) {
  std::vector<Api::FollowingInfo> page(50);
  for (int i = 0; i < 50; ++i) {
    page[i] = {1000 + i, Api::String24("follower " + std::to_string(i)), i % 3 == 0};
  }
  const auto bytes = Api::GetFolloweeListResponse::Make(4, 0, page, 420, 9)->ToByteString();
  DecodeFrames(state, bytes);
}
BENCHMARK(DecodeFolloweeList);

}  // namespace
