#pragma once

// A profile card a non-player character carries itself (set in the scene or read from area
// settings), instead of one fetched from the server by user id.

#include <array>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "world/emotes/emotion.h"

namespace Scenes::Character::Common {

struct ProfileCardData {
  std::int32_t aliasName1 = 0;
  std::int32_t aliasName2 = 0;
  ProfileCardPose pose = ProfileCardPose::Lumenblast1;
  std::int32_t leftBackground = 0;
  std::int32_t rightBackground = 0;
  std::array<std::int32_t, 3> stance{};
  std::array<std::int32_t, 3> favoriteCharacter{};
  std::array<std::int32_t, 3> favoriteTitle{};
  std::array<std::int32_t, 3> favoriteStory{};
  std::array<std::int32_t, 3> badge{};
  std::int32_t badgesBitMask = 0;

  bool operator==(const ProfileCardData&) const = default;
};

// The mapper of area settings: the field names as keys, missing keys keep the defaults. A value
// of the wrong type or outside its field's range, a pose outside 0 to 16, or a list that is not
// of three numbers is refused with std::invalid_argument (nlohmann::json exceptions for a text
// that is not an object where one is due).
void from_json(const nlohmann::json& json, ProfileCardData& data);

}  // namespace Scenes::Character::Common
