#pragma once

// Builds a character's avatar from an equipment record: the race's skeleton template by
// catalogue key and, for the customisable races, one part per body node and the bust's logo,
// assembled under this object. Rebuilds are incremental: with the race unchanged only the nodes
// whose selection or colours changed (and the logo when it changed) are loaded again. One build
// runs at a time; a new one stops the old, and a stopped build gives back every load it made or
// had in flight.
//
// A build that cannot make an avatar (a race without a skeleton, a skeleton load that fails, a
// skeleton template without an Avatar) logs "{0} のアバターが読み込めませんでした" with the race
// and keeps the previous avatar and record.

#include <optional>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "world/characters/avatar_equipments.h"

namespace Scenes::Character::Common {

class Avatar;

class AvatarCustomizer : public Zuq::Engine::Component {
 public:
  // Scene values.
  bool isMyPlayer = false;
  float lodBias = 1;
  // Raised after each build with the new avatar, and with none when the avatar is cleared.
  Zuq::Engine::Event<Common::Avatar*> onAvatarChanged;

  Common::Avatar* Avatar() const { return avatar_.Get(); }
  // A copy of the wanted record, or none.
  std::optional<Common::AvatarEquipments> AvatarEquipments() const { return wanted_; }
  // The record the current avatar was built from, or none.
  const std::optional<Common::AvatarEquipments>& CurrentAvatarEquipments() const {
    return current_;
  }

  // Equal to the wanted record: nothing (a running build goes on). None: the wanted record is
  // dropped and the avatar cleared (nothing when neither exists). Otherwise the wanted record
  // becomes a copy and the build restarts.
  void UpdateCustomAvatar(const Common::AvatarEquipments* avatarEquipments);
  // Stops a running build; then clears the avatar when this object is inactive, else builds.
  void UpdateCustomAvatar();
  // Destroys the avatar's object and raises onAvatarChanged with none.
  void ClearCustomAvatar();
  bool IsBuilding() const { return building_; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Zuq::Engine::Routine Build();
  void StopBuild();

  Zuq::Engine::Ref<Common::Avatar> avatar_;
  std::optional<Common::AvatarEquipments> wanted_;
  std::optional<Common::AvatarEquipments> current_;
  Zuq::Engine::RoutineHandle build_;
  bool building_ = false;
  // Whether the wanted record changed since the current avatar was built from it.
  bool stale_ = false;
};

}  // namespace Scenes::Character::Common
