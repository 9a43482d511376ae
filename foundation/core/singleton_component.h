#pragma once

// One registered instance per kind for the whole run: the first one to wake wins, later ones are
// destroyed, and `Singleton()` makes one on demand on the shared, persistent "Singleton" object.
// A kind K derives from SingletonComponent<K>. Registries live in the world's statics, so every
// world (every test) starts empty.
//
// A kind that overrides a step calls the base step first; after the base OnWake, IsRegistered()
// tells whether this instance is the registered one (a refused one is being destroyed).

#include <string>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/core/kind_name.h"
#include "foundation/core/registry.h"

namespace Util {

// The shared scene object named "Singleton" that on-demand singletons sit on; made on first use
// and kept across scene loads.
class SingletonSceneObject {
 public:
  SingletonSceneObject() = delete;

  static constexpr const char* kName = "Singleton";

  // Made when missing; nullptr while the world is being torn down.
  static Zuq::Engine::SceneObject* Instance(Zuq::Engine::World& world);
  static Zuq::Engine::SceneObject* Instance() { return Instance(Zuq::Engine::World::Current()); }
};

template <class K>
class SingletonComponent : public Zuq::Engine::Component {
 public:
  // A refused duplicate destroys its whole scene object, not only itself.
  bool destroyWithSceneObject = false;
  // A refused duplicate is destroyed at once instead of at the end of the frame.
  bool destroyImmediately = false;

  // The registered instance, made on the "Singleton" object when there is none. None while the
  // world is being torn down, so teardown re-creates nothing.
  static K* Singleton() {
    auto& world = Zuq::Engine::World::Current();
    if (world.IsQuitting()) return nullptr;
    auto& registered = Slot::Of(world);
    if (K* k = registered.Get()) return k;
    Zuq::Engine::SceneObject* host = SingletonSceneObject::Instance(world);
    if (!host) return nullptr;
    K& made = host->AddComponent<K>();
    // Inside an open wake batch its wake comes later; register it now so it is the one.
    if (!registered && made.IsAlive()) registered = &made;
    return registered.Get();
  }
  // The registered instance or none; never makes one.
  static K* Current() { return Slot::Current(); }

  bool IsRegistered() const { return Is(Slot::Of(world()).Get()); }

  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::ComponentBases; }

 protected:
  void OnWake() override {
    auto& registered = Slot::Of(world());
    K* current = registered.Get();
    if (current && !Is(current)) {
      if (destroyWithSceneObject) {
        DestroyRefused(sceneObject());
      } else {
        DestroyRefused(static_cast<Zuq::Engine::Component&>(*this));
      }
      return;
    }
    K* self = dynamic_cast<K*>(this);
    if (!self) return detail::LogNotOfKind(world(), typeid(*this), KindName<K>());
    registered = self;
  }

  void OnFirstFrame() override {
    K* current = Slot::Of(world()).Get();
    if (!current || Is(current)) return;
    world().Log().Warning(KindName<K>() + ".Current には " + current->Name() +
                          " が登録されているため、 " + Name() + " は登録されませんでした。");
  }

  void OnDestroyed() override {
    auto& registered = Slot::Of(world());
    if (Is(registered.Get())) registered = nullptr;
  }

 private:
  using Slot = detail::InstanceSlot<SingletonComponent, K>;

  bool Is(const K* k) const { return k && static_cast<const SingletonComponent*>(k) == this; }

  template <class O>
  void DestroyRefused(O& target) {
    if (destroyImmediately) {
      world().DestroyImmediate(target);
    } else {
      world().Destroy(target);
    }
  }
};

}  // namespace Util
