// Cost of the generic message codec on the messages that travel most: the login reply, the
// 40-byte position packet and a chat-sized list. Each figure stands beside a memcpy of the same
// bytes (counter "x_memcpy").
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/measure.h"
#include "protocol/api/records.h"
#include "protocol/login/login.h"
#include "protocol/multi/multi.h"

using namespace Zuqg::Protocol;
using Zuq::Bench::Measure;

namespace {

// The request is built once, outside the timed body, so the figure covers encoding alone and not
// the copying of the key or strings.
void EncodeLoginRequest(benchmark::State& state) {
  const std::vector<std::uint8_t> key(16, 0x42);
  auto request = Login::LoginWithServerTimeRequest::Make(1, key, key, 1, Login::String2("JP"),
                                                         Login::String2("ja"));
  // This first encoding only supplies the byte count for the memcpy baseline; it runs as an
  // argument, before the clock starts.
  Measure(state, request->ToByteString().Length(), [&] {
    auto bytes = request->ToByteString();
    benchmark::DoNotOptimize(bytes);
  });
}
BENCHMARK(EncodeLoginRequest);

void DecodeLoginResponse(benchmark::State& state) {
  const auto bytes =
      Login::LoginWithServerTimeResponse::Make(9, 0, 123456, 1000000000000)->ToByteString();
  Login::LoginProtocolDecoder decoder;
  Measure(state, bytes.Length(), [&] {
    // Each pass needs a new reader, so that decoding starts again at the first byte of the same
    // encoded reply.
    IO::ByteStringReader reader(bytes);
    auto response = decoder.DecodeResponse(reader);
    benchmark::DoNotOptimize(response);
  });
}
BENCHMARK(DecodeLoginResponse);

void EncodePositionPacket(benchmark::State& state) {
  const Multi::PlayerPosition position{{1, 2, 3}, 90, 1, 7, 3, std::vector<std::uint8_t>(10)};
  // The size is a literal here, not taken from the encoded bytes, so a change to either message's
  // fields must be matched by hand or x_memcpy compares different sizes.
  Measure(state, 40, [&] {
    // Building the request, both encodings and the joining are all timed.
    auto bytes = Multi::IdolRequest::Make(5)->ToByteString() + position.ToByteString();
    benchmark::DoNotOptimize(bytes);
  });
}
BENCHMARK(EncodePositionPacket);

// Encoding happens once up front; the timed body builds a new list of 100 records per pass, so its
// allocations count in allocs_per_op.
void DecodeAreaList(benchmark::State& state) {
  std::vector<Api::AreaInfo> areas(100);
  for (int i = 0; i < 100; ++i) areas[i] = {i, 10, 50};
  const auto bytes = Api::AreaInfoListHelper::Encode(areas);
  Measure(state, bytes.Length(), [&] {
    IO::ByteStringReader reader(bytes);
    auto list = Api::AreaInfoListHelper::Decode(reader);
    benchmark::DoNotOptimize(list);
  });
}
BENCHMARK(DecodeAreaList);

}  // namespace
