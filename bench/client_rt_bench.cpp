// Cost of one real-time frame holding the most users a frame can carry (176 in 5000 bytes): reading
// it, then updating the network views from its users on the main thread, with users coming and
// going or not. Each
// figure stands beside a memcpy of the same frame bytes (counter "x_memcpy").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/measure.h"
#include "client/network_client.h"
#include "comm/byte_string.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "protocol/multi/frame.h"

namespace {

namespace M = Zuqg::Protocol::Multi;
using Zuq::Bench::Measure;
using Zuq::Comm::IO::ByteString;

constexpr int kUsers = 176;

// A frame as the real-time server sends it while the session is active: state Running, the
// acknowledgement of a position packet, the frame number, the own position, then the users with
// half-precision offsets (normal halves between 2 and 4) from it.
ByteString Frame(std::int64_t firstUid) {
  std::vector<std::uint8_t> bytes = {3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 42, 0};
  const auto append = [&](const ByteString& part) {
    const auto array = part.ToArray();
    bytes.insert(bytes.end(), array.begin(), array.end());
  };
  append(
      M::PlayerPosition{{100, 0, 100}, 0, 0, 7, 3, std::vector<std::uint8_t>(10)}.ToByteString());
  bytes.push_back(kUsers);
  for (int i = 0; i < kUsers; ++i) {
    const auto half = [&](int k) {
      return static_cast<std::int16_t>(0x4000 + (i * 37 + k) % 0x400);
    };
    append(M::RelativeUserPosition{firstUid + i,
                                   {half(0), half(1), half(2)},
                                   static_cast<std::int16_t>(i * 16),
                                   3,
                                   std::vector<std::uint8_t>(10, static_cast<std::uint8_t>(i))}
               .ToByteString());
  }
  return ByteString::CopyOf(bytes);  // one chunk, as the connection hands a frame over
}

// The client with its main-thread view update reachable from here.
class Client final : public ZuqgNetworkClient::NetworkClient {
 public:
  using NetworkClientCommon::ApplyPositions;
};

// Read the way the real-time session reads each frame: into one record, reused.
void ReadRtFrame176(benchmark::State& state) {
  const ByteString frame = Frame(1000);
  M::FrameRecord record;
  Measure(state, frame.Length(), [&] {
    record.Read(frame, true, {0, 0, 0});
    benchmark::DoNotOptimize(record.Users.data());
  });
  if (record.Users.size() != kUsers) state.SkipWithError("users lost");
}
BENCHMARK(ReadRtFrame176);

// The same 176 users frame after frame: every view is updated, none made or dropped.
void ReadAndApplyRtFrame176(benchmark::State& state) {
  const ByteString frame = Frame(1000);
  Zuq::Engine::World world{Zuq::Engine::WorldOptions{}};
  Client& client = world.CreateObject("Network").AddComponent<Client>();
  M::FrameRecord record;
  record.Read(frame, true, {0, 0, 0});
  client.ApplyPositions(record.Users);
  Measure(state, frame.Length(), [&] {
    record.Read(frame, true, {0, 0, 0});
    client.ApplyPositions(record.Users);
  });
  if (client.OthersUserIdList().size() != kUsers) state.SkipWithError("views lost");
}
BENCHMARK(ReadAndApplyRtFrame176);

// Frames of two sets of 176 users in turn, `state.range(0)` users apart: every frame drops that
// many views and makes as many (all 176 when the sets are disjoint).
void ReadAndApplyRtFrame176Churn(benchmark::State& state) {
  const ByteString frames[2] = {Frame(1000), Frame(1000 + state.range(0))};
  Zuq::Engine::World world{Zuq::Engine::WorldOptions{}};
  Client& client = world.CreateObject("Network").AddComponent<Client>();
  M::FrameRecord record;
  std::size_t next = 0;
  Measure(state, frames[0].Length(), [&] {
    record.Read(frames[next], true, {0, 0, 0});
    client.ApplyPositions(record.Users);
    next ^= 1;
  });
  if (client.OthersUserIdList().size() != kUsers) state.SkipWithError("views lost");
}
BENCHMARK(ReadAndApplyRtFrame176Churn)->Arg(20)->Arg(kUsers);

}  // namespace
