#pragma once

// The downstream real-time frame as the session receives it, read in one pass: the server state
// byte, the inner response (an acknowledgement or the hello's answer), then, for a session that
// was active before the frame, the server frame number, the own position as the server holds it
// and the nearby users with half-precision offsets from it.
//
//   state u8 | command i16 | command 0: request id i64
//                          | command 1: request id i64, result status i16
//                          | any other: nothing
//   active sessions only:  server frame i16 | own PlayerPosition (30)
//                          | [ count u8 | count x RelativeUserPosition (28) ]   (only when bytes
//                                                                              remain)

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "comm/byte_string.h"
#include "protocol/multi/multi.h"

namespace Zuqg::Protocol::Multi {

// Another user of a frame, at an absolute position in the receiving client's local frame.
struct FrameUser {
  std::int64_t Uid = 0;
  Float3 Position;
  std::int16_t Direction = 0;
  std::int16_t UserState = 0;
  std::array<std::uint8_t, 10> ExParam{};

  bool operator==(const FrameUser&) const = default;
};

// One frame, read into a record that is kept and reused frame after frame: its buffers keep
// their capacity, so a steady stream of frames allocates nothing. Each part is marked present
// only when all of its bytes were there; a frame that ends early sets Error and keeps the parts
// read before the cut.
struct FrameRecord {
  enum class InnerKind : std::uint8_t {
    None,   // no inner response: a command of neither kind, or the frame ended inside it
    Idol,   // command 0, the acknowledgement of a position packet: RequestId
    Hello,  // command 1, the hello's answer: RequestId and ResultStatus
  };

  static constexpr std::size_t kPlayerPositionSize = 30;
  static constexpr std::size_t kRelativeUserSize = 28;

  bool HasState = false;
  std::uint8_t State = 0;

  InnerKind Inner = InnerKind::None;
  std::int16_t Command = 0;
  std::int64_t RequestId = 0;
  std::int16_t ResultStatus = 0;

  // The server frame number and the own position (active sessions only).
  bool HasOwn = false;
  std::int16_t ServerFrame = 0;
  PlayerPosition Own;

  // Bytes followed the own position: Users is the full set of nearby users (possibly none).
  bool HasUsers = false;
  std::vector<FrameUser> Users;

  // Why the frame could not be read whole; none when it was.
  const char* Error = nullptr;

  FrameRecord();

  // Reads one frame body. `active`: the session was active before this frame, so positions
  // follow the inner response. The users are placed at the origin (the server's copy of the own
  // position less `offset`) plus their unpacked offsets.
  void Read(std::span<const std::uint8_t> bytes, bool active, const Float3& offset);
  // The same for a frame as the connection hands it over; a frame in several slices is gathered
  // into a buffer of the record first.
  void Read(const IO::ByteString& bytes, bool active, const Float3& offset);

 private:
  std::vector<std::uint8_t> gathered_;
};

}  // namespace Zuqg::Protocol::Multi
