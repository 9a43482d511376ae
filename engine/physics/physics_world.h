#pragma once

// The physics of one world: a service over one Bullet collision world (dynamic-tree broadphase)
// that holds the registered colliders, answers ray casts and character-controller sweeps, and,
// in each fixed physics step after every OnPhysicsStep, raises the zone steps of trigger
// colliders. Nothing is simulated: shapes go where their transforms say, read again before each
// query and step, and only character controllers move, by their own sweeps.
//
// Zones. A pair is a trigger collider and an enabled character controller whose shapes overlap
// and whose layers the matrix lets collide. In each physics step the trigger object's enabled
// components receive OnZoneEnter for a new pair, OnZoneStay for one that goes on and OnZoneExit
// for one that parted while both sides stayed enabled. Disabling or destroying either side ends
// its pairs without an exit (a trigger base of the scenes notices the silence), so enabling it
// again inside raises Enter again. Zones raise on the trigger's side only.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"

namespace Zuq::Engine {

class Component;
class Transform;
class World;

enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
  Vec3 point;
  Vec3 normal;  // of the surface hit, facing the query
  float distance = 0;
  Collider* collider = nullptr;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics, made (as a world service) on first use.
  static PhysicsWorld& Of(World& world);

  // Which layer pairs ignore each other. It governs every controller contact (sweeps, moves) and
  // every zone pair from the next query or step after a change; rays filter by their own mask.
  LayerCollisionMatrix& Layers() { return layers_; }
  const LayerCollisionMatrix& Layers() const { return layers_; }

  // The nearest collider along the ray whose layer bit is in `layerMask`, controllers included,
  // triggers only when asked. A zero or non-finite direction, or a `maxDistance` that is not
  // above 0, hits nothing; a collider that holds the origin is not hit (a camera's ray may start
  // inside its player).
  std::optional<RaycastHit> Raycast(
      Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

  // Brings every registered collider in step with its transform and settings. Each query and
  // step calls it first; a collider whose pose is not finite keeps its last one.
  void SyncTransforms();

 private:
  friend class Collider;
  friend class CharacterController;

  struct Bullet;

  // The first solid collider a controller's capsule meets along a path, among those its layer
  // collides with; `normal` faces the mover.
  struct SweepContact {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;  // along the path to the contact
  };
  std::optional<SweepContact> SweepCapsule(const Collider& self, Vec3 from, Vec3 direction,
                                           float distance) const;

  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Place(Collider& collider, const ColliderShape& shape);
  void StepZones();
  bool Overlap(Collider& trigger, Collider& controller) const;

  // Runs one step of a component (a zone step, a hit) as the world runs its steps: an exception
  // is logged and the others still run.
  static void RunStep(Component& component, const char* step, const std::function<void()>& call);

  struct ZonePair {
    Collider* trigger;
    Collider* controller;
    bool operator==(const ZonePair&) const = default;
  };

  // What a registered collider's placed shape came from: its settings and the local poses of
  // its transform and each ancestor. Every query checks every collider against it, so it is
  // kept in one array beside the colliders, the poses compared bit for bit, and nothing is
  // computed unless something changed.
  struct SourcePose {
    const Transform* transform;
    const Transform* parent;
    float pose[10];  // localPosition, localRotation, localScale
  };
  struct Source {
    ColliderShape local;
    SourcePose own;
    std::vector<SourcePose> ancestors;
  };
  static bool Unchanged(const Source& source, const ColliderShape& local);
  static void Remember(Source& source, const Collider& collider, const ColliderShape& local);

  World& world_;
  std::unique_ptr<Bullet> bullet_;
  LayerCollisionMatrix layers_;
  std::vector<Collider*> colliders_;  // registered, in order of registration
  std::vector<Source> sources_;       // beside colliders_
  std::vector<ZonePair> zonePairs_;   // after the last step; both sides registered
  Event<>::Token stepHook_ = 0;
};

}  // namespace Zuq::Engine
