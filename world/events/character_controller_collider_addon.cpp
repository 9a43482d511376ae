/*
 * Turns repeated contact records into one enter and one exit per collider. Record marks a collider
 * as seen, and each physics step clears the marks and drops the entries not recorded since the
 * step before. An explicit zone exit or disabling ends a stay through the same Forget path.
 */
#include "world/events/character_controller_collider_addon.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "world/characters/my_player.h"

namespace Scenes::Field {

using Zuq::Engine::Collider;

bool CharacterControllerColliderAddon::IsStaying(const Collider& collider) const {
  // The address alone is not enough: a new collider could reuse that of a destroyed one, so the
  // reference must still be live.
  return std::any_of(stayingColliders_.begin(), stayingColliders_.end(),
                     [&](const Staying& s) { return s.key == &collider && s.collider; });
}

void CharacterControllerColliderAddon::Record(Collider& other) {
  for (Staying& s : stayingColliders_) {
    if (s.key == &other && s.collider) {
      s.seen = true;
      return;
    }
  }
  // Listed before the enter call, so derived code already finds it staying.
  stayingColliders_.push_back({Zuq::Engine::Ref<Collider>(&other), &other, true});
  OnColliderEnter(other);
}

void CharacterControllerColliderAddon::OnZoneExit(Collider& other) {
  for (std::size_t i = 0; i < stayingColliders_.size(); ++i) {
    if (stayingColliders_[i].key == &other) return Forget(i);
  }
}

void CharacterControllerColliderAddon::Forget(std::size_t index) {
  Collider* collider = stayingColliders_[index].collider.Get();
  // Removed before the exit call, so derived code may change the list; a destroyed collider is
  // reported as null.
  stayingColliders_.erase(stayingColliders_.begin() + static_cast<std::ptrdiff_t>(index));
  OnColliderExit(collider);
}

void CharacterControllerColliderAddon::OnPhysicsStep() {
  leavers_.clear();
  for (Staying& s : stayingColliders_) {
    if (s.seen && s.collider) {
      s.seen = false;
    } else {
      leavers_.push_back(s.key);
    }
  }
  // Exits run derived code, which may change the list: each leaver is looked up again.
  for (const Collider* key : leavers_) {
    auto it = std::find_if(stayingColliders_.begin(), stayingColliders_.end(),
                           [key](const Staying& s) { return s.key == key; });
    if (it != stayingColliders_.end())
      Forget(static_cast<std::size_t>(it - stayingColliders_.begin()));
  }
}

void CharacterControllerColliderAddon::OnDisabled() {
  while (!stayingColliders_.empty()) Forget(stayingColliders_.size() - 1);
}

bool BelongsToLocalPlayer(const Collider& collider) {
  Character::MyPlayer* me = Character::MyPlayer::Current(collider.world());
  return me && &me->sceneObject() == &collider.sceneObject();
}

}  // namespace Scenes::Field
