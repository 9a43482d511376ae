#pragma once

// Base of every behaviour attached to a scene object. The world calls the steps below; a kind
// overrides those it needs. Steps, in a component's life:
//   OnWake        once, when its object is first active in the hierarchy (enabled or not)
//   OnEnabled     each time it becomes enabled and active
//   OnFirstFrame  once, before its first OnFrame (deferred until it is first enabled)
//   OnPhysicsStep each fixed physics step, OnFrame and OnLateFrame each frame, while enabled
//   OnDisabled    each time it stops being enabled and active
//   OnZoneEnter, OnZoneStay, OnZoneExit
//                 on the components of a trigger collider's object, in a physics step, for a
//                 character controller that came in, is still in, or went out (PhysicsWorld)
//   OnDestroyed   once, when it is destroyed, if it was woken
// Kinds run in execution order (lower first), then in creation order.

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace Zuq::Engine {

class Collider;
class PhysicsWorld;
class SceneObject;
class Transform;
class World;

// The start-up orders used by the application layers.
namespace ExecutionOrders {
inline constexpr int DirectorInitializer = -300;
inline constexpr int SpecificTargetOnly = -200;
inline constexpr int TextAutoLoader = -101;
inline constexpr int ComponentBases = -100;  // singleton, exclusive and indexed bases
inline constexpr int VideoScreenWeb = -50;
inline constexpr int Default = 0;
inline constexpr int Late = 100;  // web-view add-on, caret adjuster
}  // namespace ExecutionOrders

class Component : public Object {
 public:
  SceneObject& sceneObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  // A component's name is its object's.
  const std::string& Name() const override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Woken, enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const { return liveEnabled_; }
  // True from the moment its destruction begins.
  bool IsDestroying() const { return destroying_; }

  // Read once, when the component is added; kinds and their bases override it.
  virtual int ExecutionOrder() const { return ExecutionOrders::Default; }

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle, StopMode mode = StopMode::Plain);
  void StopAllRoutines(StopMode mode = StopMode::Plain);

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

  virtual void OnWake() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnZoneEnter(Collider& /*other*/) {}
  virtual void OnZoneStay(Collider& /*other*/) {}
  virtual void OnZoneExit(Collider& /*other*/) {}

 private:
  friend class World;
  friend class PhysicsWorld;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  int order_ = 0;
  std::uint64_t creation_ = 0;
  bool enabled_ = true;
  bool woken_ = false;
  bool liveEnabled_ = false;  // OnEnabled called and OnDisabled not yet
  bool firstFrameDone_ = false;
  bool destroying_ = false;
  bool destroyedCalled_ = false;
};

}  // namespace Zuq::Engine
