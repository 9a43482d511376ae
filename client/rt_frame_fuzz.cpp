// Feeds arbitrary bytes, as a real-time server could send them after a frame's inner response,
// to the reading of the frame's positions. It either fails with an error or reads exactly the
// frame number, the own position and, when anything follows, the count and that many users.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "client/rt_session.h"
#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ZuqgNetworkClient::InternalApi::RtPacketProcessor;
  constexpr std::size_t kHead = 2 + 30;  // frame number, own position
  constexpr std::size_t kUser = 28;
  Zuq::Comm::IO::ByteStringReader reader(
      Zuq::Comm::IO::ByteString::CopyOf(std::span<const std::uint8_t>(data, size)));
  RtPacketProcessor::Positions positions;
  try {
    positions = RtPacketProcessor::ReadPositions(reader, {1, 2, 3});
  } catch (const std::exception&) {
    return 0;
  }
  if (!positions.Users) {
    if (size != kHead || reader.Position() != kHead) std::abort();
    return 0;
  }
  const std::size_t count = data[kHead];
  if (positions.Users->size() != count) std::abort();
  if (reader.Position() != kHead + 1 + count * kUser || reader.Position() > size) std::abort();
  for (const auto& user : *positions.Users) {
    if (user.ExParam.size() != 10) std::abort();
  }
  return 0;
}
