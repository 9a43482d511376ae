#pragma once

// Opens profile cards: a world service the menus fill in. Characters ask it when their caption is
// clicked; without one they log a warning and open nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "world/characters/avatar_equipments.h"
#include "world/characters/profile_card_data.h"

namespace Scenes::Character {

class IProfileCardPresenter {
 public:
  virtual ~IProfileCardPresenter() = default;
  virtual void ShowOtherProfileCard(std::int64_t userId, bool canFollow) = 0;
  // A non-player character's card from its own data.
  virtual void ShowNpcProfileCard(const std::string& name,
                                  const std::optional<Common::AvatarEquipments>& equipments,
                                  const Common::ProfileCardData& data) = 0;
  // A non-player character's card fetched from the server by its user id.
  virtual void ShowNpcProfileCard(const std::string& name,
                                  const std::optional<Common::AvatarEquipments>& equipments,
                                  std::int64_t userId) = 0;
};

}  // namespace Scenes::Character
