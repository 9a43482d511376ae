#pragma once

// Builds a character's avatar from an equipment record. For now it only compares and keeps the
// wanted record; the asset builds come with the avatars.

#include <optional>

#include "engine/component.h"
#include "world/characters/avatar_equipments.h"

namespace Scenes::Character::Common {

class AvatarCustomizer : public Zuq::Engine::Component {
 public:
  // The wanted record, or none.
  const std::optional<AvatarEquipments>& CurrentEquipments() const { return wanted_; }
  // Keeps a copy when it differs from the wanted record; none clears it.
  void UpdateCustomAvatar(const AvatarEquipments* equipments) {
    if (!equipments) {
      wanted_.reset();
      return;
    }
    if (equipments->Equals(wanted_ ? &*wanted_ : nullptr)) return;
    wanted_ = *equipments;
    ++rebuilds_;
  }
  // How many times a new record was taken (tests and diagnostics).
  int RebuildCount() const { return rebuilds_; }

 private:
  std::optional<AvatarEquipments> wanted_;
  int rebuilds_ = 0;
};

}  // namespace Scenes::Character::Common
