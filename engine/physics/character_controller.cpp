#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

constexpr float kTiny = 1e-5f;
constexpr int kSweepsPerPass = 3;
// How much higher than the step offset the ground found after a lift may lie and still count
// as a step: the sweeps' own tolerance.
constexpr float kStepTolerance = 1e-3f;

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A move being worked out: where the capsule's centre has got to and what it met on the way.
struct Attempt {
  Vec3 position;
  CollisionFlags flags = CollisionFlags::None;
  std::vector<ControllerColliderHit> hits;  // the controller is filled in on delivery
  std::vector<Ref<Collider>> touched;       // beside hits, to skip colliders destroyed meanwhile
  float lift = 0;                           // how far the step offset raised it
  bool steepUnderfoot = false;              // the down pass first met a steep surface
  std::optional<float> groundHeight;        // where the down pass stood: the contact's height
};

struct Met {
  float travelled;
  Vec3 surface;  // the surface's own normal
  Vec3 point;
};

// The three passes of a move, over `sweep(from, direction, distance)`, which gives the first
// solid contact of the controller's capsule.
template <class Sweep>
class Passes {
 public:
  Passes(const Sweep& sweep, float skin, float slopeLimitDegrees)
      : sweep_(sweep),
        skin_(skin),
        // A hair of slack, so a surface exactly at the limit is still walkable.
        walkableY_(std::cos(std::clamp(slopeLimitDegrees, 0.0f, 180.0f) * kDegToRad) - kTiny) {}

  Attempt Run(Vec3 start, Vec3 side, float up, float down, float lift) const {
    Attempt a;
    a.position = start;
    if (float rise = up + lift; rise > 0) {
      std::optional<Met> met = Advance(a, Vec3::Up(), rise);
      float risen = met ? met->travelled : rise;
      if (met && risen < up) a.flags |= CollisionFlags::Above;
      a.lift = std::max(0.0f, risen - up);
    }

    Slide(a, side, [&](const Met& met, Vec3 rest, int) -> std::optional<Vec3> {
      Vec3 plane = met.surface;
      if (!Walkable(plane)) {
        // A wall: slide along it level, never up it.
        a.flags |= CollisionFlags::Sides;
        Vec3 level{plane.x, 0, plane.z};
        if (level.SqrMagnitude() > kTiny * kTiny) plane = level.Normalized();
      }
      rest -= plane * Vec3::Dot(rest, plane);
      if (Vec3::Dot(rest, side) <= 0) return std::nullopt;
      return rest;
    });

    Slide(a, Vec3::Down() * (down + a.lift),
          [&](const Met& met, Vec3 rest, int sweep) -> std::optional<Vec3> {
            if (Walkable(met.surface)) {
              a.flags |= CollisionFlags::Below;
              a.groundHeight = met.point.y;
              return std::nullopt;
            }
            if (sweep == 0) a.steepUnderfoot = true;
            // Too steep to stand on: slide down it.
            rest -= met.surface * Vec3::Dot(rest, met.surface);
            if (rest.y >= -kTiny) return std::nullopt;
            return rest;
          });
    return a;
  }

 private:
  bool Walkable(Vec3 surface) const { return surface.y >= walkableY_; }

  // Makes `motion` in at most kSweepsPerPass sweeps: after each contact, `deflect(met, rest,
  // sweep)` turns the rest of the motion into what is left to make, or ends the pass.
  template <class Deflect>
  void Slide(Attempt& a, Vec3 motion, Deflect&& deflect) const {
    for (int sweep = 0; sweep < kSweepsPerPass; ++sweep) {
      float length = motion.Magnitude();
      if (length <= kTiny) return;
      Vec3 direction = motion / length;
      std::optional<Met> met = Advance(a, direction, length);
      if (!met) return;
      std::optional<Vec3> next = deflect(*met, direction * (length - met->travelled), sweep);
      if (!next) return;
      motion = *next;
    }
  }

  // Sweeps a skin width further than asked, so a surface within the skin counts as met, and
  // moves up to a skin width short of it, measured along the contact's normal.
  std::optional<Met> Advance(Attempt& a, Vec3 direction, float distance) const {
    auto contact = sweep_(a.position, direction, distance + skin_);
    if (!contact) {
      a.position += direction * distance;
      return std::nullopt;
    }
    float approach = -Vec3::Dot(direction, contact->normal);
    float travelled =
        approach > kTiny ? std::clamp(contact->distance - skin_ / approach, 0.0f, distance) : 0;
    a.position += direction * travelled;
    Collider& collider = *contact->collider;
    Vec3 surface = collider.PlacedShape().SurfaceNormal(contact->point, contact->normal, direction);
    a.hits.push_back({nullptr, &collider, contact->point, contact->normal, direction, travelled});
    a.touched.emplace_back(collider);
    return Met{travelled, surface, contact->point};
  }

  const Sweep& sweep_;
  float skin_;
  float walkableY_;
};

}  // namespace

ColliderShape CharacterController::LocalShape() const {
  return {ColliderShape::Kind::Capsule, center, Quat::Identity(), {radius, height * 0.5f, radius}};
}

CollisionFlags CharacterController::Move(Vec3 delta) {
  PhysicsWorld* physics = Physics();
  if (!physics) return CollisionFlags::None;
  if (!Finite(delta) || !WorldShape().IsFinite()) {
    if (!warnedNonFinite_) {
      warnedNonFinite_ = true;
      world().Log().Warning("CharacterController.Move on \"" + Name() +
                            "\" ignored a motion or a position that is not finite");
    }
    return CollisionFlags::None;
  }
  double length =
      std::sqrt(double{delta.x} * delta.x + double{delta.y} * delta.y + double{delta.z} * delta.z);
  if (length > kMaxMoveDistance) {
    double scale = kMaxMoveDistance / length;
    delta = {static_cast<float>(delta.x * scale), static_cast<float>(delta.y * scale),
             static_cast<float>(delta.z * scale)};
  }

  physics->SyncTransforms();
  const ColliderShape capsule = PlacedShape();
  const Vec3 start = capsule.center;
  const float skin = std::max(0.0f, skinWidth);
  const float step = std::max(0.0f, stepOffset);
  auto sweep = [&](Vec3 from, Vec3 direction, float distance) {
    return physics->SweepCapsule(*this, from, direction, distance);
  };
  Passes passes(sweep, skin, slopeLimit);

  const Vec3 side{delta.x, 0, delta.z};
  const float up = std::max(0.0f, delta.y);
  const float down = std::max(0.0f, -delta.y);
  const bool stepping = side.SqrMagnitude() > kTiny * kTiny && step > 0;
  Attempt a = passes.Run(start, side, up, down, stepping ? step : 0);
  // The ground a step may reach is measured from under the feet: the bottom less the skin.
  const float feet = start.y - capsule.extents.y - skin;
  if (a.lift > 0 &&
      (a.steepUnderfoot || (a.groundHeight && *a.groundHeight > feet + step + kStepTolerance))) {
    a = passes.Run(start, side, up, down, 0);
  }

  transform().SetPosition(transform().Position() + (a.position - start));
  flags_ = a.flags;

  if (a.hits.empty() || !sceneObject().GetComponent<IControllerColliderHitListener>()) {
    return a.flags;
  }
  std::vector<Ref<Component>> listeners;
  for (Component* c : sceneObject().GetComponents<Component>()) {
    if (dynamic_cast<IControllerColliderHitListener*>(c)) listeners.emplace_back(c);
  }
  Ref<CharacterController> self(this);
  for (std::size_t i = 0; i < a.hits.size() && self; ++i) {
    if (!a.touched[i]) continue;
    ControllerColliderHit& hit = a.hits[i];
    hit.controller = this;
    for (const Ref<Component>& ref : listeners) {
      Component* c = ref.Get();
      if (!self || !a.touched[i]) break;
      if (!c || !c->IsActiveAndEnabled()) continue;
      PhysicsWorld::RunStep(*c, "OnControllerColliderHit", [&] {
        dynamic_cast<IControllerColliderHitListener&>(*c).OnControllerColliderHit(hit);
      });
    }
  }
  return a.flags;
}

std::optional<RaycastHit> CharacterController::Sweep(Vec3 direction, float distance) const {
  PhysicsWorld* physics = Physics();
  Vec3 unit = direction.Normalized();
  if (!physics || !Finite(unit) || unit == Vec3{} || !(distance > 0)) return std::nullopt;
  physics->SyncTransforms();
  auto contact = physics->SweepCapsule(*this, PlacedShape().center, unit,
                                       std::min(distance, kMaxMoveDistance));
  if (!contact) return std::nullopt;
  return RaycastHit{contact->point, contact->normal, contact->distance, contact->collider};
}

}  // namespace Zuq::Engine
