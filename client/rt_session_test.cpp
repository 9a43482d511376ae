#include "client/rt_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "comm/byte_string.h"
#include "comm/byte_string_reader.h"

namespace ZuqgNetworkClient::InternalApi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Float3 = RtPacketProcessor::Float3;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Frame 42, then the own position as the server holds it: (10, 0, -2), direction 16, user state
// 3, counter 5, state 3, ten zero bytes.
const Bytes kHead = {0x2A, 0x00,                                                         //
                     0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,                     //
                     0x00, 0x00, 0x00, 0xC0, 0x10, 0x00, 0x03, 0x00,                     //
                     0x05, 0x00, 0x03, 0x00, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0};  //
// User 11 at half offsets (1, -2, 10), direction 320, user state 2, extra bytes 1 to 10.
const Bytes kUser = {0x0B, 0,    0,    0,    0, 0, 0, 0, 0x00, 0x3C, 0x00, 0xC0, 0x00, 0x49,
                     0x40, 0x01, 0x02, 0x00, 1, 2, 3, 4, 5,    6,    7,    8,    9,    10};

RtPacketProcessor::Positions Read(const Bytes& bytes, const Float3& offset) {
  Zuq::Comm::IO::ByteStringReader reader(Zuq::Comm::IO::ByteString::CopyOf(bytes));
  return RtPacketProcessor::ReadPositions(reader, offset);
}

TEST(RtFramePositionsTest, PlacesUsersInTheLocalFrameFromTheServersCopyOfTheOwnPosition) {
  // The origin is the own position less the offset: (6, 0, -2).
  const auto positions = Read(Cat({kHead, {1}, kUser}), {4, 0, 0});
  EXPECT_EQ(positions.ServerFrame, 42);
  ASSERT_TRUE(positions.Users);
  ASSERT_EQ(positions.Users->size(), 1u);
  const auto& user = positions.Users->front();
  EXPECT_EQ(user.Uid, 11);
  EXPECT_EQ(user.Position, (Float3{7, -2, 8}));
  EXPECT_EQ(user.Direction, 320);
  EXPECT_EQ(user.UserState, 2);
  EXPECT_EQ(user.ExParam, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(RtFramePositionsTest, EndsOfTheFrame) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool fails;
    std::optional<std::size_t> users;  // none: no position update
  };
  const std::vector<Case> cases = {
      {"ends after the own position", kHead, false, std::nullopt},
      {"count 0: every nearby user left", Cat({kHead, {0}}), false, 0},
      {"two users", Cat({kHead, {2}, kUser, kUser}), false, 2},
      {"cut inside the own position", Bytes(kHead.begin(), kHead.begin() + 20), true, {}},
      {"cut inside a user", Cat({kHead, {1}, Bytes(kUser.begin(), kUser.begin() + 27)}), true, {}},
      {"count beyond the bytes", Cat({kHead, {2}, kUser}), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails) {
      EXPECT_ANY_THROW(Read(c.bytes, {}));
      continue;
    }
    const auto positions = Read(c.bytes, {});
    ASSERT_EQ(positions.Users.has_value(), c.users.has_value());
    if (c.users) {
      EXPECT_EQ(positions.Users->size(), *c.users);
    }
  }
}

}  // namespace
}  // namespace ZuqgNetworkClient::InternalApi
