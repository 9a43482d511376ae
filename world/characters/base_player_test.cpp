/*
 * Pins the number forms of a player's facing, an angle scaled to a whole number, and of a state
 * that shares 16 bits with a jump counter.
 */
#include "world/characters/base_player.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Scenes::Character {
namespace {

using State = BasePlayer::NetworkPlayerState;
using Zuq::Engine::Vec3;

TEST(BasePlayerEncodingTest, DirectionIsAtan2OfTheFacingTimes4096) {
  struct Row {
    Vec3 forward;
    int value;
  };
  // The angle is cut toward zero: pi/2 * 4096 is 6433.98 and gives 6433. The sign of a zero z
  // picks pi or -pi, so facing back along x has two values.
  for (Row r : {Row{{1, 0, 0}, 0}, Row{{0, 0, 1}, 6433}, Row{{0, 0, -1}, -6433},
                Row{{-1, 0, 0.0f}, 12867}, Row{{-1, 0, -0.0f}, -12867}, Row{{1, 0, 1}, 3216}}) {
    EXPECT_EQ(BasePlayer::GetDirectionValue(r.forward), r.value)
        << r.forward.x << "," << r.forward.z;
  }
  Vec3 f = BasePlayer::GetForwardVector(6433);
  EXPECT_NEAR(f.x, 0, 1e-3);
  EXPECT_NEAR(f.z, 1, 1e-6);
  EXPECT_EQ(f.y, 0);
}

TEST(BasePlayerEncodingTest, UserStateCarriesTheCounterInTheHighByte) {
  // 200 * 256 + 2 is 51202, which wraps to -14334 in 16 bits, so the counter must be read back
  // unsigned.
  std::int16_t value = BasePlayer::GetUserStateFrom(State::RunningJump, 200);
  EXPECT_EQ(value, -14334);
  EXPECT_EQ(BasePlayer::GetStateFrom(value), State::RunningJump);
  EXPECT_EQ(BasePlayer::GetSequenceIndexFrom(value), 200);
  EXPECT_EQ(BasePlayer::GetUserStateFrom(State::Diving, 0), 4);
  EXPECT_EQ(BasePlayer::GetSequenceIndexFrom(BasePlayer::GetUserStateFrom(State::OnGround, 255)),
            255);
  // States above 4 pass through unchanged for the readers to ignore.
  EXPECT_EQ(static_cast<int>(BasePlayer::GetStateFrom(0x0107)), 7);
}

}  // namespace
}  // namespace Scenes::Character
