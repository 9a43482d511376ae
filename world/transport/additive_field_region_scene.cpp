#include "world/transport/additive_field_region_scene.h"

#include <string>
#include <utility>

#include "engine/assets/asset_catalog.h"
#include "engine/world.h"
#include "foundation/async/disposable_routine.h"

namespace Scenes::Field {

namespace {

// The scene of `key`, when it is still loaded (a pointer to a scene that went is never read).
Zuq::Engine::Scene* StillLoaded(Zuq::Engine::World& world, Zuq::Engine::Scene* scene,
                                const std::string& key) {
  if (!scene) return nullptr;
  for (Zuq::Engine::Scene* loaded : world.Scenes().LoadedScenes()) {
    if (loaded == scene && loaded->Name() == key) return loaded;
  }
  return nullptr;
}

void Unload(Zuq::Engine::World& world, Zuq::Engine::Scene* scene, const std::string& key) {
  if (Zuq::Engine::Scene* live = StillLoaded(world, scene, key)) {
    // Unloading destroys every root object of the scene first.
    Zuq::Engine::AssetCatalog::Of(world).UnloadSceneAsync(*live);
  }
}

// The unload a model released too early still owes its scene: once the load is done.
Zuq::Engine::Routine UnloadWhenLoaded(Zuq::Engine::AsyncOperation<Zuq::Engine::Scene*> operation,
                                      std::string key) {
  co_await operation;
  Unload(Zuq::Engine::World::Current(), operation.Result(), key);
}

}  // namespace

void AdditiveFieldRegionScene::OnFirstFrame() {
  // Additive and active at once; the catalogue serves scene loads in request order, so the
  // priority of the area's scenes among other loads needs no setting here.
  loadStarted_ = true;
  operation_ = Zuq::Engine::AssetCatalog::Of(world()).LoadSceneAsync(
      path, Zuq::Engine::LoadSceneMode::Additive);
  StartRoutine(LoadRoutine());
}

Zuq::Engine::Routine AdditiveFieldRegionScene::LoadRoutine() {
  co_await operation_;
  futureInternal_.Complete(operation_.Result());
}

void AdditiveFieldRegionScene::OnDestroyed() {
  if (loadStarted_ && !operation_.IsDone()) {
    world().Log().Error("Scene \"" + path + "\" is being loaded yet!");
    Util::RoutineExecution::StaticRoutineExecutor::StartRoutine(UnloadWhenLoaded(operation_, path));
    return;
  }
  // Done but not yet seen by the load routine counts as loaded too.
  if (loadStarted_) Unload(world(), operation_.Result(), path);
}

}  // namespace Scenes::Field
