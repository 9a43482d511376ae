/*
 * Mirrors the scene's colliders into a Bullet collision world and asks that world for ray hits,
 * capsule sweeps and zone overlaps. Register builds a Bullet object for a collider, SyncTransforms
 * moves it when its settings or any transform above it change, and Unregister takes it out. The
 * arrays colliders_ and sources_ run in parallel, so an entry must enter and leave both at the
 * same index. Each physics step syncs first, then compares the overlapping pairs with those of the
 * step before and calls the trigger's components.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/character_controller.h"
#include "engine/world.h"

namespace Zuq::Engine {

namespace {

btVector3 ToBullet(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 FromBullet(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bullet's default margin, smaller for boxes thinner than twice that.
constexpr float kBoxMargin = 0.04f;

// Broadphase groups: the pair cache holds only trigger and controller pairs, the candidates of
// the zones; rays and sweeps filter for themselves.
constexpr int kSolidGroup = btBroadphaseProxy::StaticFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kControllerGroup = btBroadphaseProxy::CharacterFilter;

// Register stores the pointer as a Collider*, so the cast back from void* must name that same type
// and not a derived one.
Collider* ColliderOf(const btCollisionObject* object) {
  return static_cast<Collider*>(object->getUserPointer());
}
Collider* ColliderOf(const btBroadphaseProxy* proxy) {
  return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

bool IsController(const Collider& collider) {
  return dynamic_cast<const CharacterController*>(&collider) != nullptr;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape) {
  const Vec3 e = shape.extents;
  if (shape.kind == ColliderShape::Kind::Capsule) {
    // Bullet's height is the cylinder's, between the centres of the caps.
    return std::make_unique<btCapsuleShape>(e.x, std::max(0.0f, 2 * (e.y - e.x)));
  }
  auto box = std::make_unique<btBoxShape>(ToBullet(e));
  // Bullet takes the margin out of the half sizes, so it has to stay below the smallest of them. A
  // half size of 0.02 gives a margin of 0.01, while one of 0.5 keeps the full 0.04.
  box->setMargin(std::min({kBoxMargin, e.x * 0.5f, e.y * 0.5f, e.z * 0.5f}));
  return box;
}

btTransform ToBullet(const ColliderShape& shape) {
  const Quat& r = shape.rotation;
  return btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBullet(shape.center));
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const Collider& self,
                const LayerCollisionMatrix& layers)
      : ClosestConvexResultCallback(from, to), self(self), layers(layers), layer(self.Layer()) {}

  // Replaces Bullet's group and mask test, so solids are found although their mask is 0. The
  // mover's own body is still in the world and has to be left out, or the sweep could hit it.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Collider* other = ColliderOf(proxy);
    return other != &self && !other->IsTrigger() && layers.Collides(layer, other->Layer());
  }

  const Collider& self;
  const LayerCollisionMatrix& layers;
  int layer;
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, Vec3 origin, LayerMask mask,
              bool triggers)
      : ClosestRayResultCallback(from, to), origin(origin), mask(mask), triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Collider* other = ColliderOf(proxy);
    if ((LayerBit(other->Layer()) & mask) == 0) return false;
    if (other->IsTrigger() && !triggers) return false;
    // Uses the placed shape, the one Bullet holds, so this test and the ray agree on where the
    // collider is.
    return !other->PlacedShape().Contains(origin);
  }

  Vec3 origin;
  LayerMask mask;
  bool triggers;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet can also report points that are still slightly apart, with a positive distance;
    // touching, at 0, counts as overlap.
    if (point.getDistance() <= 0) overlaps = true;
    return 0;
  }
  bool overlaps = false;
};

}  // namespace

struct PhysicsWorld::Bullet {
  static btDefaultCollisionConstructionInfo Pools() {
    // No simulation runs, so the pools of contact manifolds and algorithms stay small.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }

  // Without this callback Bullet would not fill the overlap lists of ghost objects, and StepZones
  // would find every trigger empty.
  Bullet() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs); }

  // Declaration order matters: the dispatcher is built from the configuration, and the world from
  // all three parts. Destruction runs in reverse, so the world goes before what it points to.
  btDefaultCollisionConfiguration configuration{Pools()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghostPairs;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

PhysicsWorld::PhysicsWorld(World& world) : world_(world), bullet_(std::make_unique<Bullet>()) {
  stepHook_ = world_.FrameHook(FramePhase::PhysicsStep).Add([this] { StepZones(); });
}

PhysicsWorld::~PhysicsWorld() {
  // The hook captured this, so it goes first. Unregistering the rest clears each collider's
  // physics_, which keeps a collider that outlives the service from calling back into it.
  world_.FrameHook(FramePhase::PhysicsStep).Remove(stepHook_);
  while (!colliders_.empty()) Unregister(*colliders_.back());
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* physics = world.FindService<PhysicsWorld>()) return *physics;
  return world.SetService(std::make_unique<PhysicsWorld>(world));
}

void PhysicsWorld::RunStep(Component& component, const char* step,
                           const std::function<void()>& call) {
  try {
    call();
  } catch (...) {
    component.world().Log().Error(TypeName(typeid(component)) + "." + step + " on \"" +
                                  component.Name() +
                                  "\" failed: " + DescribeError(std::current_exception()));
  }
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::Register(Collider& collider) {
  if (collider.physics_) return;
  // The source is recorded even if the shape turns out not to be finite, so SyncTransforms can
  // tell when the pose has changed since.
  Remember(sources_.emplace_back(), collider, collider.LocalShape());
  ColliderShape shape = collider.WorldShape();
  // A shape that is not finite would spoil the broadphase tree, so an empty one of the same kind
  // stands in until a sync finds a finite shape.
  if (!shape.IsFinite()) shape = ColliderShape{shape.kind, {}, {}, {}};
  collider.placed_ = shape;
  collider.shape_ = MakeShape(shape);
  int group = kSolidGroup;
  // Bullet pairs two objects only if each one's group is in the other's mask. Triggers and
  // controllers name each other; solids keep 0 and so never enter the pair cache.
  int mask = 0;
  if (collider.IsTrigger()) {
    collider.body_ = std::make_unique<btGhostObject>();
    collider.body_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
    group = kTriggerGroup;
    mask = kControllerGroup;
  } else {
    collider.body_ = std::make_unique<btCollisionObject>();
    if (IsController(collider)) {
      collider.body_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      group = kControllerGroup;
      mask = kTriggerGroup;
    } else {
      collider.body_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
  }
  collider.body_->setUserPointer(&collider);
  collider.body_->setCollisionShape(collider.shape_.get());
  collider.body_->setWorldTransform(ToBullet(shape));
  bullet_->world.addCollisionObject(collider.body_.get(), group, mask);
  collider.physics_ = this;
  colliders_.push_back(&collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
  if (collider.physics_ != this) return;
  // The world holds a raw pointer to the body and the body one to the shape, so they are released
  // in that order.
  bullet_->world.removeCollisionObject(collider.body_.get());
  collider.body_.reset();
  collider.shape_.reset();
  collider.physics_ = nullptr;
  auto at = std::find(colliders_.begin(), colliders_.end(), &collider);
  // The index is taken from colliders_ before either array shrinks, which keeps the two in step.
  sources_.erase(sources_.begin() + (at - colliders_.begin()));
  colliders_.erase(at);
  // Pairs hold raw pointers, so they must not outlive the registration. Dropping them here is also
  // why no exit follows.
  std::erase_if(zonePairs_, [&](const ZonePair& p) {
    return p.trigger == &collider || p.controller == &collider;
  });
}

void PhysicsWorld::Place(Collider& collider, const ColliderShape& shape) {
  btCollisionObject& body = *collider.body_;
  if (shape.kind != collider.placed_.kind || !(shape.extents == collider.placed_.extents)) {
    // The old shape lives until the end of this block, by which time the body already points to
    // the new one. A mere move or turn skips the rebuild.
    std::unique_ptr<btCollisionShape> old = std::move(collider.shape_);
    collider.shape_ = MakeShape(shape);
    body.setCollisionShape(collider.shape_.get());
  }
  body.setWorldTransform(ToBullet(shape));
  // The broadphase searches by bounding box, so without this refresh queries would still look for
  // the body at its old place.
  bullet_->world.updateSingleAabb(&body);
  collider.placed_ = shape;
}

namespace {

// Packs 3 + 4 + 3 floats at offsets 0, 3 and 7; this relies on Vec3 and Quat being plain runs of
// floats.
void CopyPose(const Transform& t, float (&pose)[10]) {
  std::memcpy(pose, &t.localPosition, sizeof(Vec3));
  std::memcpy(pose + 3, &t.localRotation, sizeof(Quat));
  std::memcpy(pose + 7, &t.localScale, sizeof(Vec3));
}

bool SamePose(const Transform& t, const float (&pose)[10]) {
  float now[10];
  CopyPose(t, now);
  return std::memcmp(now, pose, sizeof now) == 0;
}

}  // namespace

bool PhysicsWorld::Unchanged(const Source& source, const ColliderShape& local) {
  // Poses bit for bit, so a NaN that stays a NaN counts as unchanged (its shape was refused
  // once already).
  if (!(local == source.local)) return false;
  // Walks from the collider's own transform towards the root. A recorded ancestor is read only
  // after the level below has confirmed it is still the parent, so a pointer left over from an
  // earlier hierarchy is not followed. For an object two levels deep the walk reads own,
  // ancestors[0] and ancestors[1], whose null parent ends it.
  const SourcePose* pose = &source.own;
  for (std::size_t level = 0;; ++level) {
    if (!SamePose(*pose->transform, pose->pose) || pose->transform->Parent() != pose->parent) {
      return false;
    }
    if (!pose->parent) return true;
    pose = &source.ancestors[level];
  }
}

void PhysicsWorld::Remember(Source& source, const Collider& collider, const ColliderShape& local) {
  source.local = local;
  source.ancestors.clear();
  SourcePose* pose = &source.own;
  for (const Transform* t = &collider.transform();;) {
    pose->transform = t;
    pose->parent = t->Parent();
    CopyPose(*t, pose->pose);
    if (!pose->parent) break;
    // The parent must be read before emplace_back, which may move the array and leave pose
    // dangling. Entries already filled are not touched again.
    t = pose->parent;
    pose = &source.ancestors.emplace_back();
  }
}

void PhysicsWorld::SyncTransforms() {
  // Mostly a walk over memory that has not changed: fetch a few colliders ahead.
  constexpr std::size_t kAhead = 8;
  const std::size_t count = colliders_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      __builtin_prefetch(colliders_[i + kAhead]);
      __builtin_prefetch(sources_[i + kAhead].own.transform);
    }
    Collider& collider = *colliders_[i];
    ColliderShape local = collider.LocalShape();
    if (Unchanged(sources_[i], local)) continue;
    // Remembered before the shape is judged, so a pose that gives no finite shape is not worked
    // out again at every sync while it stays the same.
    Remember(sources_[i], collider, local);
    ColliderShape shape = collider.WorldShape();
    // The world shape can come out equal although a local pose changed, for instance when a
    // child's move cancels its parent's; Bullet then needs no update.
    if (shape == collider.placed_ || !shape.IsFinite()) continue;
    Place(collider, shape);
  }
}

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask layerMask,
                                                QueryTriggerInteraction triggers) {
  Vec3 unit = direction.Normalized();
  // Written as a negation so that a NaN distance is refused too.
  if (!Finite(origin) || !Finite(unit) || unit == Vec3{} || !(maxDistance > 0)) {
    return std::nullopt;
  }
  // An unbounded ray reaches as far as a float position still means something.
  maxDistance = std::min(maxDistance, 1e7f);
  SyncTransforms();
  btVector3 from = ToBullet(origin);
  // The cap above keeps this end point finite even when the caller passes infinity as the
  // distance.
  btVector3 to = ToBullet(origin + unit * maxDistance);
  RayCallback callback(from, to, origin, layerMask, triggers == QueryTriggerInteraction::Collide);
  bullet_->world.rayTest(from, to, callback);
  if (!callback.hasHit()) return std::nullopt;
  // Bullet reports the hit as a fraction of the ray: 0.25 of a 20 unit ray is a distance of 5.
  return RaycastHit{
      FromBullet(callback.m_hitPointWorld), FromBullet(callback.m_hitNormalWorld).Normalized(),
      callback.m_closestHitFraction * maxDistance, ColliderOf(callback.m_collisionObject)};
}

std::optional<PhysicsWorld::SweepContact> PhysicsWorld::SweepCapsule(const Collider& self,
                                                                     Vec3 from, Vec3 direction,
                                                                     float distance) const {
  // Works on the poses as last placed, since it does not sync by itself. The path starts at the
  // given centre, not at the body's own position, so a mover can try several paths without being
  // placed. The direction must have length 1 for the result to be a true distance, and self must
  // be registered, or it has no shape to sweep.
  btVector3 start = ToBullet(from);
  btVector3 end = ToBullet(from + direction * distance);
  SweepCallback callback(start, end, self, layers_);
  btTransform fromPose(btQuaternion::getIdentity(), start);
  btTransform toPose(btQuaternion::getIdentity(), end);
  bullet_->world.convexSweepTest(static_cast<const btConvexShape*>(self.shape_.get()), fromPose,
                                 toPose, callback);
  if (!callback.hasHit()) return std::nullopt;
  Vec3 normal = FromBullet(callback.m_hitNormalWorld).Normalized();
  // Callers can rely on a normal that never points along the motion, whichever way Bullet reported
  // it.
  if (Vec3::Dot(normal, direction) > 0) normal = -normal;
  return SweepContact{ColliderOf(callback.m_hitCollisionObject),
                      FromBullet(callback.m_hitPointWorld), normal,
                      callback.m_closestHitFraction * distance};
}

// ---------------------------------------------------------------- zones

bool PhysicsWorld::Overlap(Collider& trigger, Collider& controller) const {
  OverlapCallback callback;
  bullet_->world.contactPairTest(trigger.body_.get(), controller.body_.get(), callback);
  return callback.overlaps;
}

void PhysicsWorld::StepZones() {
  SyncTransforms();
  // Runs after the sync has moved the bounding boxes, so the ghosts' lists describe this step and
  // not the one before.
  bullet_->broadphase.calculateOverlappingPairs(&bullet_->dispatcher);

  std::vector<ZonePair> current;
  for (Collider* trigger : colliders_) {
    if (!trigger->IsTrigger()) continue;
    // The cast holds because Register gives each trigger a ghost object, and a change of the flag
    // registers the collider anew.
    auto* ghost = static_cast<btGhostObject*>(trigger->body_.get());
    std::vector<Collider*> inside;
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
      Collider* other = ColliderOf(ghost->getOverlappingObject(i));
      // The matrix is read at every step, so a pair whose layers stop colliding drops out of
      // current and gets an exit. The lists hold bounding box overlaps only; Overlap then tests
      // the real shapes.
      if (!IsController(*other) || !layers_.Collides(trigger->Layer(), other->Layer())) continue;
      if (Overlap(*trigger, *other)) inside.push_back(other);
    }
    // The broadphase keeps its own order; controllers are told in order of registration.
    std::sort(inside.begin(), inside.end(), [&](Collider* a, Collider* b) {
      return std::find(colliders_.begin(), colliders_.end(), a) <
             std::find(colliders_.begin(), colliders_.end(), b);
    });
    for (Collider* controller : inside) current.push_back({trigger, controller});
  }

  // The order of the names is the index into kSteps below.
  enum class Kind { Enter, Stay, Exit };
  struct Call {
    Kind kind;
    Ref<Collider> trigger;
    Ref<Collider> controller;
  };
  // All calls are collected before the first is made, since a step may change colliders_ or
  // zonePairs_. With pairs A and B before and B and C now, B stays, C enters and A exits, exits
  // coming last.
  std::vector<Call> calls;
  for (const ZonePair& pair : current) {
    bool known = std::find(zonePairs_.begin(), zonePairs_.end(), pair) != zonePairs_.end();
    calls.push_back({known ? Kind::Stay : Kind::Enter, pair.trigger, pair.controller});
  }
  for (const ZonePair& pair : zonePairs_) {
    if (std::find(current.begin(), current.end(), pair) == current.end()) {
      calls.push_back({Kind::Exit, pair.trigger, pair.controller});
    }
  }
  // Stored before any call runs, so that a step that unregisters a collider removes its pairs from
  // the new list. Storing it afterwards would bring them back with stale pointers.
  zonePairs_ = std::move(current);

  // A step may disable or destroy either side of a later call; such a call is dropped, as
  // unregistering dropped its pair.
  static constexpr const char* kSteps[] = {"OnZoneEnter", "OnZoneStay", "OnZoneExit"};
  for (const Call& call : calls) {
    // A snapshot of the object's components, so a component added by one of these steps is not
    // told of this call.
    std::vector<Ref<Component>> receivers;
    if (Collider* trigger = call.trigger.Get()) {
      for (Component* c : trigger->sceneObject().GetComponents<Component>()) {
        receivers.emplace_back(c);
      }
    }
    for (const Ref<Component>& ref : receivers) {
      // Looked up again for each receiver, because the one before may have destroyed or disabled
      // anything. Losing a side of the pair ends the whole call; losing one receiver skips only
      // that one.
      Collider* trigger = call.trigger.Get();
      Collider* controller = call.controller.Get();
      Component* receiver = ref.Get();
      if (!trigger || !controller || !trigger->IsRegistered() || !controller->IsRegistered()) {
        break;
      }
      if (!receiver || !receiver->IsActiveAndEnabled()) continue;
      RunStep(*receiver, kSteps[static_cast<int>(call.kind)], [&] {
        switch (call.kind) {
          case Kind::Enter:
            receiver->OnZoneEnter(*controller);
            break;
          case Kind::Stay:
            receiver->OnZoneStay(*controller);
            break;
          case Kind::Exit:
            receiver->OnZoneExit(*controller);
            break;
        }
      });
    }
  }
}

}  // namespace Zuq::Engine
