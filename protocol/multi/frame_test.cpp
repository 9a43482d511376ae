#include "protocol/multi/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "comm/byte_string.h"

namespace Zuqg::Protocol::Multi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = FrameRecord::InnerKind;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// State Running, then the acknowledgement of position packet 7.
const Bytes kAck = {0x03, 0x00, 0x00, 0x07, 0, 0, 0, 0, 0, 0, 0};
// Frame 42, then the own position as the server holds it: (10, 0, -2), direction 16, user state
// 3, counter 5, state 3, ten zero bytes.
const Bytes kHead = {0x2A, 0x00,                                                         //
                     0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,                     //
                     0x00, 0x00, 0x00, 0xC0, 0x10, 0x00, 0x03, 0x00,                     //
                     0x05, 0x00, 0x03, 0x00, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0};  //
// User 11 at half offsets (1, -2, 10), direction 320, user state 2, extra bytes 1 to 10.
const Bytes kUser = {0x0B, 0,    0,    0,    0, 0, 0, 0, 0x00, 0x3C, 0x00, 0xC0, 0x00, 0x49,
                     0x40, 0x01, 0x02, 0x00, 1, 2, 3, 4, 5,    6,    7,    8,    9,    10};

TEST(FrameRecord, PlacesUsersInTheLocalFrameFromTheServersCopyOfTheOwnPosition) {
  FrameRecord frame;
  // The origin is the own position less the offset: (6, 0, -2).
  frame.Read(Cat({kAck, kHead, {1}, kUser}), true, {4, 0, 0});
  EXPECT_EQ(frame.Error, nullptr);
  EXPECT_EQ(frame.State, 3);
  EXPECT_EQ(frame.Inner, Kind::Idol);
  EXPECT_EQ(frame.RequestId, 7);
  EXPECT_EQ(frame.ServerFrame, 42);
  EXPECT_EQ(frame.Own, (PlayerPosition{{10, 0, -2}, 16, 3, 5, 3, Bytes(10, 0)}));
  ASSERT_TRUE(frame.HasUsers);
  ASSERT_EQ(frame.Users.size(), 1u);
  EXPECT_EQ(frame.Users[0], (FrameUser{11, {7, -2, 8}, 320, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));
}

TEST(FrameRecord, InnerResponses) {
  struct Case {
    const char* name;
    Bytes bytes;
    Kind inner;
    std::int64_t requestId;
    std::int16_t status;
  };
  const std::vector<Case> cases = {
      {"acknowledgement", kAck, Kind::Idol, 7, 0},
      {"hello answered with 503",
       {0x01, 0x01, 0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0xF7, 0x01},
       Kind::Hello,
       9,
       503},
      {"another command carries nothing", {0x02, 0x05, 0x00}, Kind::None, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRecord frame;
    frame.Read(c.bytes, false, {});
    EXPECT_EQ(frame.Error, nullptr);
    EXPECT_TRUE(frame.HasState);
    EXPECT_EQ(frame.State, c.bytes[0]);
    EXPECT_EQ(frame.Inner, c.inner);
    if (c.inner != Kind::None) {
      EXPECT_EQ(frame.RequestId, c.requestId);
      EXPECT_EQ(frame.ResultStatus, c.status);
    }
    // An inactive session reads nothing after the inner response.
    EXPECT_FALSE(frame.HasOwn);
    EXPECT_FALSE(frame.HasUsers);
  }
}

// Where a frame may end, and what is kept of it; the same record reads every case in turn, so
// nothing of an earlier frame may leak into a later one.
TEST(FrameRecord, EndsOfTheFrame) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool active;
    bool cut;
    bool hasState, hasOwn;
    Kind inner;
    int users;  // -1: no position update
  };
  const std::vector<Case> cases = {
      {"two users", Cat({kAck, kHead, {2}, kUser, kUser}), true, false, true, true, Kind::Idol, 2},
      {"ends after the own position", Cat({kAck, kHead}), true, false, true, true, Kind::Idol, -1},
      {"count 0: every nearby user left", Cat({kAck, kHead, {0}}), true, false, true, true,
       Kind::Idol, 0},
      {"empty", {}, true, true, false, false, Kind::None, -1},
      {"cut inside the command", {0x03, 0x00}, true, true, true, false, Kind::None, -1},
      {"cut inside the acknowledgement", Bytes(kAck.begin(), kAck.begin() + 10), true, true, true,
       false, Kind::None, -1},
      {"cut inside the hello's answer",
       {0x01, 0x01, 0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0xF7},
       false,
       true,
       true,
       false,
       Kind::None,
       -1},
      {"cut inside the own position", Cat({kAck, Bytes(kHead.begin(), kHead.begin() + 20)}), true,
       true, true, false, Kind::Idol, -1},
      {"cut inside a user", Cat({kAck, kHead, {1}, Bytes(kUser.begin(), kUser.begin() + 27)}), true,
       true, true, true, Kind::Idol, -1},
      {"count beyond the bytes", Cat({kAck, kHead, {2}, kUser}), true, true, true, true, Kind::Idol,
       -1},
      {"inactive: positions are not read", Cat({kAck, kHead, {1}, kUser}), false, false, true,
       false, Kind::Idol, -1},
  };
  FrameRecord frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.Read(c.bytes, c.active, {});
    EXPECT_EQ(frame.Error != nullptr, c.cut);
    EXPECT_EQ(frame.HasState, c.hasState);
    EXPECT_EQ(frame.Inner, c.inner);
    EXPECT_EQ(frame.HasOwn, c.hasOwn);
    EXPECT_EQ(frame.HasUsers, c.users >= 0);
    EXPECT_EQ(frame.Users.size(), static_cast<std::size_t>(c.users < 0 ? 0 : c.users));
  }
}

TEST(FrameRecord, AFrameInSeveralSlicesReadsAsInOne) {
  const Bytes whole = Cat({kAck, kHead, {2}, kUser, kUser});
  IO::ByteString rope;
  for (std::size_t at = 0; at < whole.size(); at += 13) {
    rope.Add(Bytes(whole.begin() + at, whole.begin() + std::min(whole.size(), at + 13)));
  }
  ASSERT_GT(rope.Parts().size(), 1u);
  FrameRecord sliced, flat;
  sliced.Read(rope, true, {1, 2, 3});
  flat.Read(whole, true, {1, 2, 3});
  EXPECT_EQ(sliced.Error, nullptr);
  EXPECT_EQ(sliced.Own, flat.Own);
  EXPECT_EQ(sliced.Users, flat.Users);
}

}  // namespace
}  // namespace Zuqg::Protocol::Multi
