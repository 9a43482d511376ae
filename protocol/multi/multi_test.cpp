#include "protocol/multi/multi.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace Zuqg::Protocol::Multi {
namespace {

// binary16 -> float from the definition, without bit tricks; exponent fields 0 and 31 taken as
// normal numbers the way the real-time peers widen them.
float Widened(std::uint16_t h) {
  const int sign = (h & 0x8000) ? -1 : 1;
  const int exponent = (h >> 10) & 0x1F;
  const int fraction = h & 0x3FF;
  return static_cast<float>(sign * std::ldexp(1.0 + fraction / 1024.0, exponent - 15));
}

// The IEEE 754 value of a normal binary16 (exponent field 1 to 30).
float Ieee(std::uint16_t h) {
  const int sign = (h & 0x8000) ? -1 : 1;
  const int exponent = (h >> 10) & 0x1F;
  const int fraction = h & 0x3FF;
  return static_cast<float>(sign * (1024 + fraction) * std::ldexp(1.0, exponent - 25));
}

TEST(FP163, EveryHalfWidens) {
  for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
    const auto h = static_cast<std::uint16_t>(v);
    const float got = UnpackFloatFromShort(static_cast<std::int16_t>(h));
    const int exponent = (h >> 10) & 0x1F;
    if (exponent != 0 && exponent != 31) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(Ieee(h))) << v;
    }
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(Widened(h))) << v;
  }
  EXPECT_EQ(UnpackFloatFromShort(0x3C00), 1.0f);
  EXPECT_EQ(UnpackFloatFromShort(0x4900), 10.0f);
  EXPECT_EQ(UnpackFloatFromShort(static_cast<std::int16_t>(0xBC00)), -1.0f);
  EXPECT_EQ(UnpackFloatFromShort(0x7BFF), 65504.0f);
  EXPECT_EQ(UnpackFloatFromShort(0x0000), 0.000030517578125f);
  EXPECT_EQ(UnpackFloatFromShort(static_cast<std::int16_t>(0x8000)), -0.000030517578125f);
  EXPECT_EQ(UnpackFloatFromShort(0x7C00), 65536.0f);
}

TEST(ZuqLog, FormattersWriteTheFixedTexts) {
  const RelativeUserPosition user{5, {1, 2, 3}, 90, 0, {}};
  EXPECT_EQ(ZuqLog::RelUsrPosString(user),
            "RelativeUserPosition:{ uid:5,direction:90, FP163:{x:1,y:2, z:3}, user_state:0 }");
  EXPECT_EQ(ZuqLog::UserPosString({7, {1.5f, -2, 0.1f}, 180, 2, {}}),
            "UserPosition:{ uid:7, Float3:{x:1.5,y:-2, z:0.1},direction:180, user_state:2 }");
  EXPECT_EQ(
      ZuqLog::PlayerPosString({{1, 2, 3}, 90, 1, 7, 3, {}}),
      "PlayerPosition:{Float3:{x:1,y:2, z:3},direction:90, user_state:1,timestamp:7, state:3}");
}

}  // namespace
}  // namespace Zuqg::Protocol::Multi
