// Feeds arbitrary bytes, as a real-time server could send them, to the frame reader. The first
// byte says whether the session was active (bit 0); the rest is the frame. The reader must mark
// exactly the parts whose bytes were all there, and agree field by field with the per-record
// readers over the same bytes; a record reused for a second, shorter frame keeps nothing of the
// first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"
#include "protocol/multi/frame.h"

namespace {

namespace M = Zuqg::Protocol::Multi;
using Zuq::Comm::IO::ByteString;
using Zuq::Comm::IO::ByteStringReader;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameFloat(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the frame holds, from its layout alone.
void CheckFrame(const M::FrameRecord& frame, std::span<const std::uint8_t> bytes, bool active,
                const M::Float3& offset) {
  const std::size_t size = bytes.size();
  Check(frame.HasState == (size >= 1));
  if (size < 3) {
    Check(frame.Error != nullptr && frame.Inner == M::FrameRecord::InnerKind::None);
    return;
  }
  const auto command = static_cast<std::int16_t>(bytes[1] | (bytes[2] << 8));
  const std::size_t inner = command == 0 ? 8 : command == 1 ? 10 : 0;
  const std::size_t head = 3 + inner;
  const bool innerWhole = size >= head;
  Check(frame.Inner == (!innerWhole || inner == 0 ? M::FrameRecord::InnerKind::None
                        : command == 0            ? M::FrameRecord::InnerKind::Idol
                                                  : M::FrameRecord::InnerKind::Hello));
  if (!innerWhole) {
    Check(frame.Error != nullptr && !frame.HasOwn);
    return;
  }
  if (!active) {
    Check(frame.Error == nullptr && !frame.HasOwn && !frame.HasUsers && frame.Users.empty());
    return;
  }
  const std::size_t own = head + 2 + M::FrameRecord::kPlayerPositionSize;
  Check(frame.HasOwn == (size >= own));
  if (size <= own) {
    Check((frame.Error == nullptr) == (size == own) && !frame.HasUsers && frame.Users.empty());
    return;
  }
  const std::size_t count = bytes[own];
  const bool whole = size >= own + 1 + count * M::FrameRecord::kRelativeUserSize;
  Check(frame.HasUsers == whole && (frame.Error == nullptr) == whole);
  Check(frame.Users.size() == (whole ? count : 0));
  if (!whole) return;

  // The same users through the record codecs, one field at a time.
  ByteStringReader reader(ByteString::CopyOf(bytes.subspan(head + 2)));
  const auto origin = M::PlayerPosition::Read(reader);
  // Bit by bit: a NaN read from the wire is not equal to itself.
  Check(SameFloat(origin.Position.X, frame.Own.Position.X) &&
        SameFloat(origin.Position.Y, frame.Own.Position.Y) &&
        SameFloat(origin.Position.Z, frame.Own.Position.Z));
  Check(origin.Direction == frame.Own.Direction && origin.UserState == frame.Own.UserState &&
        origin.Timestamp == frame.Own.Timestamp && origin.State == frame.Own.State &&
        origin.ExParam == frame.Own.ExParam);
  reader.ReadByte();
  for (const M::FrameUser& user : frame.Users) {
    const auto rel = M::RelativeUserPosition::Read(reader);
    Check(user.Uid == rel.Uid && user.Direction == rel.Direction &&
          user.UserState == rel.UserState);
    Check(std::memcmp(user.ExParam.data(), rel.ExParam.data(), 10) == 0);
    Check(SameFloat(user.Position.X,
                    (origin.Position.X - offset.X) + M::UnpackFloatFromShort(rel.Position.X)));
    Check(SameFloat(user.Position.Y,
                    (origin.Position.Y - offset.Y) + M::UnpackFloatFromShort(rel.Position.Y)));
    Check(SameFloat(user.Position.Z,
                    (origin.Position.Z - offset.Z) + M::UnpackFloatFromShort(rel.Position.Z)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool active = (data[0] & 1) != 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const M::Float3 offset{1, 2, 3};
  M::FrameRecord frame;
  frame.Read(bytes, active, offset);
  CheckFrame(frame, bytes, active, offset);
  // Reused for the frame cut in half, then for the whole frame again.
  frame.Read(bytes.first(bytes.size() / 2), active, offset);
  CheckFrame(frame, bytes.first(bytes.size() / 2), active, offset);
  frame.Read(bytes, active, offset);
  CheckFrame(frame, bytes, active, offset);
  return 0;
}
