// Throughput of the byte layer: VLong encoding and decoding, packet framing and stream
// reassembly. Each benchmark also times a memcpy of the same bytes, the same number of
// times, in the same run, and reports our time over memcpy's as the counter "x_memcpy".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "bench/measure.h"
#include "comm/byte_string_reader.h"
#include "comm/packet.h"
#include "comm/vlong.h"

using namespace Zuq::Comm::IO;
using Zuq::Bench::Measure;

namespace {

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

void VLongEncode(benchmark::State& state) {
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
BENCHMARK(VLongEncode);

// The yardstick of VLong decoding: a plain loop over a pointer into contiguous bytes, one byte at
// a time, with no reader and no checks beyond the end of the buffer.
std::int64_t PlainVLongSum(const std::uint8_t* at, const std::uint8_t* end) {
  std::int64_t sum = 0;
  while (at < end) {
    const std::uint8_t first = *at++;
    std::uint64_t m = first & 0x3F;
    if (!(first & 0x80)) {
      for (int shift = 6, k = 1; at < end && k < 10; shift += 7, ++k) {
        const std::uint8_t b = *at++;
        m |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (b & 0x80) break;
      }
    }
    sum += static_cast<std::int64_t>(first & 0x40 ? ~m : m);
  }
  return sum;
}

// Ours through a reader over one received chunk, beside the plain loop over the same bytes in
// the same run: "x_pointer_loop" is our time over the loop's.
void VLongDecode(benchmark::State& state) {
  auto values = SampleValues();
  ByteString wire;
  for (auto v : values) wire.Add(VLong(v).ToByteString());
  ByteString flat(wire.ToArray());  // one chunk, as a received piece is
  std::int64_t expected = 0;
  for (auto v : values) expected += v;
  std::int64_t sum = 0;
  const double ours = Measure(state, flat.Length(), [&] {
    ByteStringReader reader(flat);
    sum = 0;
    while (auto v = VLong::TryRead(reader)) sum += *v;
    benchmark::DoNotOptimize(sum);
  });
  const auto bytes = flat.Parts().front().View();
  std::int64_t plainSum = 0;
  const auto plainStart = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    benchmark::DoNotOptimize(bytes.data());
    plainSum = PlainVLongSum(bytes.data(), bytes.data() + bytes.size());
    benchmark::DoNotOptimize(plainSum);
  }
  const std::chrono::duration<double> plain = std::chrono::steady_clock::now() - plainStart;
  if (sum != expected || plainSum != expected) state.SkipWithError("wrong values");
  state.counters["x_pointer_loop"] = plain.count() > 0 ? ours / plain.count() : 0;
}
BENCHMARK(VLongDecode);

ByteString Message(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 rng(static_cast<unsigned>(size));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return ByteString(std::move(bytes));
}

// Message to wire: the inner frame, the outer frame and both checksums.
void PacketFrame(benchmark::State& state) {
  ByteString message = Message(static_cast<std::size_t>(state.range(0)));
  DummyPacketCipher cipher;
  Measure(state, message.Length(), [&] {
    ByteString wire = Packet(message, false).Encode(cipher).ToByteString();
    benchmark::DoNotOptimize(wire.Length());
  });
}
BENCHMARK(PacketFrame)->Arg(40)->Arg(1000)->Arg(4990);

// A received stream of 64 framed messages, in 1460-byte pieces, back to message bodies.
void PacketReassemble(benchmark::State& state) {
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
  // As a connection reads: one list of completed frames reused from piece to piece.
  std::vector<Packet> packets;
  Measure(state, flat.Length(), [&] {
    PacketReader reader;
    std::size_t got = 0;
    for (const auto& piece : pieces) {
      reader.Pickup(piece, packets);
      for (const auto& packet : packets) got += packet.Decode(cipher)->Length();
      packets.clear();
    }
    benchmark::DoNotOptimize(got);
  });
}
BENCHMARK(PacketReassemble)->Arg(40)->Arg(1000)->Arg(4990);

}  // namespace
