#pragma once

// Colliders give their scene object a shape in the world's physics (PhysicsWorld). A collider
// takes part while it is enabled on an object active in the hierarchy; its layer is its object's,
// and its pose follows its object's transform, read again before every query and physics step.
// A trigger collider stops nothing: it reports the character controllers inside it to the
// components of its object (OnZoneEnter, OnZoneStay, OnZoneExit).

#include <memory>

#include "engine/component.h"
#include "engine/math.h"

class btCollisionObject;
class btCollisionShape;

namespace Zuq::Engine {

class PhysicsWorld;

// A collider's shape in world space.
struct ColliderShape {
  enum class Kind { Box, Capsule };

  Kind kind = Kind::Box;
  Vec3 center;
  Quat rotation;
  // A box: its half sizes along its own axes. A capsule (always upright): its radius in x and z,
  // half its height, end caps included, in y.
  Vec3 extents;

  bool operator==(const ColliderShape&) const = default;

  bool IsFinite() const;
  // Inside or on the surface.
  bool Contains(Vec3 point) const;
  // The normal of the surface a motion along `direction` met at `point`, a point of the surface
  // whose direction of least separation is `contactNormal`. Near an edge or a corner of a box
  // that is the face the motion meets most head-on (so a step's edge is its upright face for a
  // walker and its top for a lander); a capsule is smooth, so it is the contact normal.
  Vec3 SurfaceNormal(Vec3 point, Vec3 contactNormal, Vec3 direction) const;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  int Layer() const;
  // Whether it takes part in the physics now (enabled, on an active object, not destroyed).
  bool IsRegistered() const { return physics_ != nullptr; }
  // The shape in its object's own space: a box's centre and half sizes, or a capsule's centre,
  // radius and half height, before the object's pose and scale.
  virtual ColliderShape LocalShape() const = 0;
  // The shape its transform and settings give now. A box turns and scales with its object; a
  // capsule stays upright, its radius scaled by the larger of the level scales.
  ColliderShape WorldShape() const;
  // The shape as the physics placed it at its last sync.
  const ColliderShape& PlacedShape() const { return placed_; }

 protected:
  Collider();
  // A change while registered takes the collider out and puts it back as the other kind.
  void SetIsTrigger(bool isTrigger);
  // The physics it is registered in, or nullptr.
  PhysicsWorld* Physics() const { return physics_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* physics_ = nullptr;  // while registered
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> body_;
  ColliderShape placed_;  // as the physics holds it
  bool isTrigger_ = false;
};

// A box around `center` (in the object's space) of `size`, turned and scaled with the object.
class BoxCollider : public Collider {
 public:
  Vec3 center{};
  Vec3 size = Vec3::One();

  using Collider::SetIsTrigger;
  ColliderShape LocalShape() const override;
};

}  // namespace Zuq::Engine
