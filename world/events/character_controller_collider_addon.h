#pragma once

// The trigger-volume base of the field's zones (actionable zones, earshots, seats). It holds the
// character controllers inside its object's trigger collider, and tells derived code of each one
// that comes in and each one it held that goes out: once per stay, whatever the engine reports.
//
// The engine raises Enter again for a controller disabled and enabled again inside the volume
// (a transport does that), and no Exit for one disabled, destroyed or moved away while disabled.
// So each physics step the base clears the mark of every held collider, Enter and Stay set it
// again, and a collider whose mark stayed clear through a step left without a report: it goes
// out then. An Enter or Stay of a collider already held is only a mark; an Exit of one not held
// is nothing. Derived code therefore sees an enter and an exit alternate for each collider, and
// the count of held colliders never goes below zero. A disabled volume lets go of all it held.
//
// Main thread only.

#include <cstddef>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/physics/collider.h"

namespace Scenes::Field {

class CharacterControllerColliderAddon : public Zuq::Engine::Component {
 public:
  // How many colliders the volume holds now.
  std::size_t StayingCount() const { return stayingColliders_.size(); }
  bool IsStaying(const Zuq::Engine::Collider& collider) const;

 protected:
  // A collider the volume did not hold came in.
  virtual void OnColliderEnter(Zuq::Engine::Collider& /*other*/) {}
  // A collider the volume held went out: reported, left unreported or disabled, or (none)
  // destroyed.
  virtual void OnColliderExit(Zuq::Engine::Collider* /*other*/) {}

  // Derived kinds that override these call the base.
  void OnPhysicsStep() override;
  void OnDisabled() override;

 private:
  struct Staying {
    Zuq::Engine::Ref<Zuq::Engine::Collider> collider;
    const Zuq::Engine::Collider* key;  // compared only, never followed
    bool seen;
  };

  void OnZoneEnter(Zuq::Engine::Collider& other) final { Record(other); }
  void OnZoneStay(Zuq::Engine::Collider& other) final { Record(other); }
  void OnZoneExit(Zuq::Engine::Collider& other) final;

  void Record(Zuq::Engine::Collider& other);
  // Forgets the entry at `index` and passes the exit on.
  void Forget(std::size_t index);

  std::vector<Staying> stayingColliders_;
  std::vector<const Zuq::Engine::Collider*> leavers_;  // scratch of each physics step, reused
};

// Whether `collider` belongs to the local player's scene object.
bool BelongsToLocalPlayer(const Zuq::Engine::Collider& collider);

}  // namespace Scenes::Field
