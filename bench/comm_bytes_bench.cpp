// Throughput of the byte layer: VLong encoding and decoding, packet framing and stream
// reassembly. Each benchmark also times a memcpy of the same bytes, the same number of
// times, in the same run, and reports our time over memcpy's as the counter "x_memcpy".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "comm/byte_string_reader.h"
#include "comm/packet.h"
#include "comm/vlong.h"

using namespace Zuq::Comm::IO;

namespace {

// Seconds per copy of `bytes` bytes, over as many copies as the benchmark ran iterations.
double MemcpySeconds(std::size_t bytes, benchmark::IterationCount iterations) {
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

// Values whose encodings are mostly short, as counts and lengths are, with some long ones.
std::vector<std::int64_t> SampleValues() {
  std::mt19937_64 rng(7);
  std::vector<std::int64_t> values(4096);
  for (auto& v : values) {
    int shift = rng() % 4 == 0 ? static_cast<int>(rng() % 64) : 48 + static_cast<int>(rng() % 16);
    v = static_cast<std::int64_t>(rng()) >> shift;
  }
  return values;
}

void BM_VLongEncode(benchmark::State& state) {
  auto values = SampleValues();
  std::vector<std::uint8_t> out(values.size() * VLong::MaxBytes);
  std::size_t bytes = 0;
  for (auto v : values) bytes += VLong::EncodedLength(v);
  Measure(state, bytes, [&] {
    std::size_t at = 0;
    for (auto v : values) {
      at += VLong::Encode(
          v, std::span<std::uint8_t, VLong::MaxBytes>(out.data() + at, VLong::MaxBytes));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(at);
  });
}
BENCHMARK(BM_VLongEncode);

void BM_VLongDecode(benchmark::State& state) {
  auto values = SampleValues();
  ByteString wire;
  for (auto v : values) wire.Add(VLong(v).ToByteString());
  ByteString flat(wire.ToArray());  // one chunk, as a received piece is
  Measure(state, flat.Length(), [&] {
    ByteStringReader reader(flat);
    std::int64_t sum = 0;
    while (auto v = VLong::TryRead(reader)) sum += *v;
    benchmark::DoNotOptimize(sum);
  });
}
BENCHMARK(BM_VLongDecode);

ByteString Message(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 rng(static_cast<unsigned>(size));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return ByteString(std::move(bytes));
}

// Message to wire: the inner frame, the outer frame and both checksums.
void BM_PacketFrame(benchmark::State& state) {
  ByteString message = Message(static_cast<std::size_t>(state.range(0)));
  DummyPacketCipher cipher;
  Measure(state, message.Length(), [&] {
    ByteString wire = Packet(message, false).Encode(cipher).ToByteString();
    benchmark::DoNotOptimize(wire.Length());
  });
}
BENCHMARK(BM_PacketFrame)->Arg(40)->Arg(1000)->Arg(4990);

// A received stream of 64 framed messages, in 1460-byte pieces, back to message bodies.
void BM_PacketReassemble(benchmark::State& state) {
  ByteString message = Message(static_cast<std::size_t>(state.range(0)));
  ByteString stream;
  for (int i = 0; i < 64; ++i)
    stream.Add(Packet(message, false).Encode(DummyPacketCipher{}).ToByteString());
  std::vector<ByteString> pieces;
  ByteString flat(stream.ToArray());
  for (std::size_t at = 0; at < flat.Length(); at += 1460) {
    pieces.push_back(flat.Slice(at, std::min(flat.Length(), at + 1460)));
  }
  DummyPacketCipher cipher;
  Measure(state, flat.Length(), [&] {
    PacketReader reader;
    std::size_t got = 0;
    for (const auto& piece : pieces) {
      if (auto packets = reader.Pickup(piece)) {
        for (const auto& packet : *packets) got += packet.Decode(cipher)->Length();
      }
    }
    benchmark::DoNotOptimize(got);
  });
}
BENCHMARK(BM_PacketReassemble)->Arg(40)->Arg(1000)->Arg(4990);

}  // namespace
