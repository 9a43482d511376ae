// Feeds arbitrary bytes to the packet reassembler, whole and in pieces, and unwraps every
// frame. The two feeds must agree frame for frame and on the error that ends the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "comm/byte_string_reader.h"
#include "comm/packet.h"
#include "comm/vlong.h"

using namespace Zuq::Comm::IO;

namespace {

struct Outcome {
  std::vector<ByteString> frames;
  std::string error;
};

void Take(Outcome& out, const std::vector<Packet>& packets) {
  for (const auto& packet : packets) {
    out.frames.push_back(packet.ToByteString());
    auto inner = packet.Decode(DummyPacketCipher{});
    if (!packet.Encrypted()) {
      if (!inner || !(*inner == packet)) std::abort();
    } else if (inner) {
      // A decoded inner frame is the window after its length field, and its checksum is the
      // two bytes that follow that window.
      const ByteString& body = packet.Body();
      ByteStringReader reader(body);
      if (!VLong::TryRead(reader)) std::abort();
      std::size_t k = reader.Position(), n = inner->Length();
      if (body.Length() < k + n + 2 || inner->Body() != body.Slice(k, k + n)) std::abort();
      auto crc = static_cast<std::int16_t>(body[k + n] | (body[k + n + 1] << 8));
      if (crc != inner->Crc()) std::abort();
    }
  }
}

Outcome Feed(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> sizes) {
  PacketReader reader;
  Outcome out;
  std::size_t at = 0, k = 0;
  try {
    while (at < stream.size()) {
      std::size_t step = sizes.empty() ? stream.size() : 1 + sizes[k++ % sizes.size()] % 32;
      if (step > stream.size() - at) step = stream.size() - at;
      if (auto packets = reader.Pickup(ByteString::CopyOf(stream.subspan(at, step)))) {
        Take(out, *packets);
      }
      at += step;
    }
  } catch (const PacketStreamError& e) {
    Take(out, e.Completed());
    out.error = e.what();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte says how many of the next bytes choose the piece sizes.
  std::span<const std::uint8_t> input(data, size);
  std::size_t header = input.empty() ? 0 : 1 + input[0] % 8;
  if (header > input.size()) header = input.size();
  auto sizes = input.subspan(input.empty() ? 0 : 1, header - (input.empty() ? 0 : 1));
  auto stream = input.subspan(header);

  Outcome whole = Feed(stream, {});
  Outcome pieces = Feed(stream, sizes);
  if (whole.error != pieces.error || whole.frames != pieces.frames) std::abort();
  return 0;
}
