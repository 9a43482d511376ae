#pragma once

// A character controller: an upright capsule that moves only when told to, by sweeps through the
// world's physics, sliding along walls, climbing steps up to `stepOffset` and slopes up to
// `slopeLimit`, and reporting what it touched. Other controllers' sweeps and every ray see it
// (it is a solid collider); trigger zones see it while it is enabled.
//
// Move(delta) runs three passes, each sweep of the capsule stopping `skinWidth` short of what it
// meets (the gap measured along the contact's normal):
//   up    the upward part of delta, plus `stepOffset` when delta has a sideways part (the lift);
//   side  the sideways part, sliding along what it meets in at most 3 sweeps: a surface within
//         `slopeLimit` is climbed along, a steeper one is a wall and is slid along level;
//   down  the downward part plus the lift, stopping on a surface within `slopeLimit` and sliding
//         down steeper ones.
// A lift that would leave the capsule on a steep surface, or on ground more than `stepOffset`
// above its feet, was no step: the move is made again without it. The result:
//   Above  the upward part was blocked;   Sides  the side pass met a wall;
//   Below  the down pass stood on a surface within the slope limit.
// After the move, with Flags() already the new ones, every contact goes to the components of the
// controller's object that implement IControllerColliderHitListener.
//
// Disabled (or on an inactive object) it is out of the physics: Move does nothing and returns
// None, sweeps, rays and zones do not see it, and setting its transform teleports it.

#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace Zuq::Engine {

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
  return a = a | b;
}
// Whether `flags` holds every flag of `wanted`.
constexpr bool HasFlags(CollisionFlags flags, CollisionFlags wanted) {
  return (flags & wanted) == wanted;
}

class CharacterController;

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;  // what was touched
  Vec3 point;
  Vec3 normal;           // of the contact, facing the controller
  Vec3 moveDirection;    // of the sweep that touched it
  float moveLength = 0;  // how far that sweep went
};

// Implemented by components beside a character controller that want its contacts.
class IControllerColliderHitListener {
 public:
  virtual ~IControllerColliderHitListener() = default;
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

class CharacterController : public Collider {
 public:
  // A motion is cut to this length, so a move by the largest float stops on the first collider
  // below or ends this far away.
  static constexpr float kMaxMoveDistance = 10'000;

  float height = 2;  // end caps included
  float radius = 0.5f;
  Vec3 center{};  // in the object's space
  float skinWidth = 0.08f;
  float slopeLimit = 45;  // degrees
  float stepOffset = 0.3f;

  // A motion with a component that is not finite moves nothing, returns None and warns (once
  // for each controller). Neither that nor a move while disabled changes Flags().
  CollisionFlags Move(Vec3 delta);
  // Below in the last move.
  bool IsGrounded() const { return HasFlags(flags_, CollisionFlags::Below); }
  CollisionFlags Flags() const { return flags_; }
  // The first contact of the capsule along `direction` within `distance`, without moving;
  // nothing for a zero direction, a distance not above 0 or a disabled controller.
  std::optional<RaycastHit> Sweep(Vec3 direction, float distance) const;

  ColliderShape LocalShape() const override;

 private:
  CollisionFlags flags_ = CollisionFlags::None;
  bool warnedNonFinite_ = false;
};

}  // namespace Zuq::Engine
