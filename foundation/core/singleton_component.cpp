#include "foundation/core/singleton_component.h"

namespace Util {

namespace {
struct SharedSingletonObject {
  Zuq::Engine::Ref<Zuq::Engine::SceneObject> object;
};
}  // namespace

Zuq::Engine::SceneObject* SingletonSceneObject::Instance(Zuq::Engine::World& world) {
  auto& shared = world.Statics<SharedSingletonObject>();
  if (auto* object = shared.object.Get()) return object;
  if (world.IsQuitting()) return nullptr;
  auto& object = world.CreateObject(kName);
  world.KeepAcrossSceneLoads(object);
  shared.object = &object;
  return &object;
}

}  // namespace Util
