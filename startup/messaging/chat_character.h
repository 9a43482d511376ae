#pragma once

// What the message manager needs of a chat sender's character, found with GetComponent on the
// scene object bound to the sender's network attachment. The character layer implements it on
// its character component; the message manager only reads names and plays stamps and emotes.

#include <cstdint>
#include <optional>
#include <string>

namespace Messaging {

// The character emotes, by the numbers chat emote messages carry.
enum class Emotion : std::int32_t {
  Wave = 0,
  Bow = 1,
  Surprised = 2,
  Swagger = 3,
  LieDown = 4,
  TwinelLeft = 5,
  TwinelRight = 6,
  Tavro = 7,
  Quirn = 8,
  Dablosk = 9,
  Hollin = 10,
  Pemmu = 11,
  Vexlor = 12,
  ThumbUp = 13,
  PowerUp = 14,
  HalonOneHand = 15,
  HalonBothHands = 16,
  NumberOne = 17,
  Clap = 18,
  Lumenblast = 19,
  Worship = 20,
  Joy = 21,
  Triumph = 22,
  Cheer = 23,
  Salute = 24,
  Gorbo = 25,
  BlowKiss = 26,
  Spiralpiercer = 27,
  Orvane = 28,
  Sorvan = 29,
  Ozmo = 30,
  Cheer20Seconds = 31,
  Meditation = 32,
  Gu = 33,
  Choki = 34,
  Pa = 35,
  Recruitment = 36,
  Attention = 37,
  BanBan = 38,
  BanBan5Times = 39,
};

class IChatCharacter {
 public:
  virtual ~IChatCharacter() = default;

  // The name shown in the chat log; none while the character has no appearance record (or an
  // empty name).
  virtual std::optional<std::string> DisplayName() const = 0;
  // The administrator bit of the character's appearance record.
  virtual bool IsAdministrator() const = 0;
  virtual void ShowOverheadStamp(const std::string& stampId) = 0;
  virtual void StartEmoteAnimation(Emotion emotion) = 0;
  // Whether the character has an animation for this emote number (a remote one may be any
  // 32-bit value).
  virtual bool IsKnownEmotion(Emotion emotion) const = 0;
};

}  // namespace Messaging
