/*
 * Turns a collider's local box or capsule into the world-space shape that the physics places, and
 * answers point and face questions on such shapes. Enabling a collider registers it with its
 * world's physics; disabling or destroying it takes it out again through physics_, which is set
 * only while it is registered. WorldShape reads the transform afresh on each call and stores
 * nothing.
 */
#include "engine/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float AxisPart(Vec3 v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

Vec3 Axis(int axis) {
  return axis == 0 ? Vec3::Right() : axis == 1 ? Vec3::Up() : Vec3::Forward();
}

// How far from a face a contact point may lie and still be on it: Bullet's contacts are good to
// about a millimetre, and its boxes round their edges by a margin of 4 cm.
constexpr float kOnFace = 0.05f;

}  // namespace

// ---------------------------------------------------------------- shapes

bool ColliderShape::IsFinite() const {
  return Finite(center) && Finite(extents) && std::isfinite(rotation.x) &&
         std::isfinite(rotation.y) && std::isfinite(rotation.z) && std::isfinite(rotation.w);
}

bool ColliderShape::Contains(Vec3 point) const {
  if (kind == Kind::Capsule) {
    float radius = extents.x;
    // The capsule is a segment between its cap centres, grown by the radius. With radius 0.5, half
    // height 0.9 and centre y 0, half is 0.4, so a point at y 0.8 is measured from y 0.4.
    float half = std::max(0.0f, extents.y - radius);
    float y = std::clamp(point.y, center.y - half, center.y + half);
    return (point - Vec3{center.x, y, center.z}).SqrMagnitude() <= radius * radius;
  }
  Vec3 local = Abs(rotation.Inverse() * (point - center));
  return local.x <= extents.x && local.y <= extents.y && local.z <= extents.z;
}

Vec3 ColliderShape::SurfaceNormal(Vec3 point, Vec3 contactNormal, Vec3 direction) const {
  if (kind == Kind::Capsule) return contactNormal;
  Vec3 local = rotation.Inverse() * (point - center);
  Vec3 best = contactNormal;
  // Starting at 0 with a strict comparison rules out faces the motion runs along or leaves. For
  // direction (0.6, -0.8, 0) at the upper left edge of an unturned box, the left face scores 0.6
  // and the top 0.8, so the top wins.
  float bestFacing = 0;
  for (int axis = 0; axis < 3; ++axis) {
    float offset = AxisPart(local, axis);
    float half = AxisPart(extents, axis);
    if (std::fabs(std::fabs(offset) - half) > kOnFace) continue;
    Vec3 normal = rotation * (Axis(axis) * (offset < 0 ? -1.0f : 1.0f));
    float facing = -Vec3::Dot(normal, direction);
    if (facing > bestFacing) {
      bestFacing = facing;
      best = normal;
    }
  }
  return best;
}

// ---------------------------------------------------------------- colliders

Collider::Collider() = default;

Collider::~Collider() {
  if (physics_) physics_->Unregister(*this);
}

int Collider::Layer() const {
  return sceneObject().Layer();
}

void Collider::SetIsTrigger(bool isTrigger) {
  if (isTrigger_ == isTrigger) return;
  // Unregister clears physics_, so the pointer is kept for Register, which picks the Bullet
  // object's type and group from the flag changed in between.
  PhysicsWorld* physics = physics_;
  if (physics) physics->Unregister(*this);
  isTrigger_ = isTrigger;
  if (physics) physics->Register(*this);
}

void Collider::OnEnabled() {
  PhysicsWorld::Of(world()).Register(*this);
}

void Collider::OnDisabled() {
  if (physics_) physics_->Unregister(*this);
}

ColliderShape Collider::WorldShape() const {
  const ColliderShape local = LocalShape();
  const Transform& t = transform();
  const Vec3 scale = Abs(t.LossyScale());
  ColliderShape world{local.kind, t.TransformPoint(local.center), Quat::Identity(), {}};
  if (local.kind == ColliderShape::Kind::Box) {
    world.rotation = t.Rotation();
    world.extents = Abs(Vec3::Scale(local.extents, scale));
  } else {
    // Half the height never drops below the radius: radius 0.5 and half height 0.9 under scale (1,
    // 0.5, 2) give radius 1 and 0.45 raised to 1, a sphere.
    float radius = std::fabs(local.extents.x) * std::max(scale.x, scale.z);
    world.extents = {radius, std::max(std::fabs(local.extents.y) * scale.y, radius), radius};
  }
  return world;
}

ColliderShape BoxCollider::LocalShape() const {
  return {ColliderShape::Kind::Box, center, Quat::Identity(), size * 0.5f};
}

}  // namespace Zuq::Engine
