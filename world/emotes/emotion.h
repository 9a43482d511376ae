#pragma once

// The emotes a character plays and the poses of its profile card. Emote numbers travel in chat
// emote messages (the messaging layer's Emotion); a remote one may be any 32-bit value.

#include <cstdint>

#include "startup/messaging/chat_character.h"

namespace Scenes::Character::Common {

using Emotion = Messaging::Emotion;

// The pose byte of a profile card.
enum class ProfileCardPose : std::uint8_t {
  Lumenblast1 = 0,
  Lumenblast2 = 1,
  HalonBothHands = 2,
  TwinelRight = 3,
  TwinelLeft = 4,
  PowerUp = 5,
  Tavro = 6,
  Dablosk = 7,
  Hollin = 8,
  Quirn = 9,
  Pemmu = 10,
  Wave = 11,
  Cheer = 12,
  Surprised = 13,
  Joy = 14,
  Clap = 15,
  Triumph = 16,
};

inline constexpr int kEmotionCount = 40;

// 0 to 39: the emotes an avatar has animations for.
constexpr bool IsKnownEmotion(Emotion emotion) {
  auto value = static_cast<std::int32_t>(emotion);
  return value >= 0 && value < kEmotionCount;
}

// The emotes that loop until something else happens (played with "LoopOneShot"); every other
// value, unknown ones included, plays once.
constexpr bool IsLoopingEmotion(Emotion emotion) {
  switch (emotion) {
    case Emotion::TwinelLeft:
    case Emotion::TwinelRight:
    case Emotion::Tavro:
    case Emotion::Quirn:
    case Emotion::Dablosk:
    case Emotion::Hollin:
    case Emotion::Pemmu:
    case Emotion::HalonOneHand:
    case Emotion::HalonBothHands:
    case Emotion::Clap:
    case Emotion::Cheer:
    case Emotion::Cheer20Seconds:
    case Emotion::BanBan5Times:
      return true;
    default:
      return false;
  }
}

}  // namespace Scenes::Character::Common
