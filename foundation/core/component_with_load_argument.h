#pragma once

// The base of windows, dialogs and other pieces that live as catalogue templates and are made on
// demand with a creation argument (the data a window shows). LoadAsFuture loads a template by
// key (one catalogue reference per successful load); InstantiateWithArgument makes a live copy
// whose components can read the argument already in their own wake steps; a copy gives one
// reference back when it is destroyed. One load per copy keeps the count balanced, as
// LoadAndInstantiateAsFuture does.
//
// Arguments in transit form a stack, so a creation started inside a copy's wake step leaves the
// outer copy's later wakes reading the outer argument. Main thread only.

#include <any>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/asset_catalog.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/async/future.h"
#include "foundation/async/run_as_future.h"
#include "foundation/core/asset_references.h"
#include "foundation/core/kind_name.h"

namespace Util {

class ComponentWithLoadArgument : public Zuq::Engine::Component {
 public:
  // This copy's argument once it is made; during its creation, the argument in transit.
  const std::any& Argument() const;
  template <class T>
  const T* ArgumentAs() const {
    return std::any_cast<T>(&Argument());
  }

  // Loads the template of `key`; the result is the K component on its root object, or none
  // (the load failed, the root has no K, or the future was disposed first: then nothing stays
  // loaded).
  template <class K>
  static Future<Zuq::Engine::Ref<K>> LoadAsFuture(std::string key) {
    return RunAsFuture(nullptr, Zuq::Engine::Ref<K>{},
                       [key = std::move(key)](FutureInternal<Zuq::Engine::Ref<K>> future) {
                         return LoadRoutine<K>(future, key);
                       });
  }

  // Loads the template of `key` and makes a copy with `argument`; the result is the copy's K
  // component, or none when the load gave none or the future was disposed while loading.
  template <class K>
  static Future<Zuq::Engine::Ref<K>> LoadAndInstantiateAsFuture(
      std::string key, std::any argument, Zuq::Engine::Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<ComponentWithLoadArgument, K>);
    return RunAsFuture(nullptr, Zuq::Engine::Ref<K>{},
                       [key = std::move(key), argument = std::move(argument),
                        parent](FutureInternal<Zuq::Engine::Ref<K>> future) {
                         return LoadAndInstantiateRoutine<K>(future, key, argument, parent);
                       });
  }

  // Makes a live copy of the template whose root holds `templateComponent`, with `argument`
  // (std::invalid_argument for anything but a catalogue template root).
  template <class K>
  static K& InstantiateWithArgument(K& templateComponent, std::any argument,
                                    Zuq::Engine::Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<ComponentWithLoadArgument, K>);
    return static_cast<K&>(
        Instantiate(templateComponent.sceneObject(), std::move(argument), parent,
                    [](Zuq::Engine::SceneObject& copy) -> ComponentWithLoadArgument* {
                      return copy.GetComponent<K>();
                    }));
  }

 protected:
  void OnDestroyed() override;

 private:
  using Finder = ComponentWithLoadArgument* (*)(Zuq::Engine::SceneObject&);
  static ComponentWithLoadArgument& Instantiate(Zuq::Engine::SceneObject& templateRoot,
                                                std::any argument, Zuq::Engine::Transform* parent,
                                                Finder find);
  static void LogMissingComponent(const std::string& key, const std::string& kind);
  static void LogLoadFailed(const std::string& key);

  template <class K>
  static Zuq::Engine::Routine LoadRoutine(FutureInternal<Zuq::Engine::Ref<K>> future,
                                          std::string key) {
    auto& catalog = Zuq::Engine::AssetCatalog::Of(Zuq::Engine::World::Current());
    Zuq::Engine::PrefabLoad load = catalog.LoadPrefabAsync(key);
    // Clean-up on every exit, also when the routine is stopped: without a component the load
    // is given back; the future completes with what was obtained.
    struct CleanUp {
      Zuq::Engine::AssetCatalog& catalog;
      Zuq::Engine::PrefabLoad& load;
      FutureInternal<Zuq::Engine::Ref<K>>& future;
      K* component = nullptr;
      ~CleanUp() {
        if (!component) catalog.Release(load);
        future.Complete(Zuq::Engine::Ref<K>(component));
      }
    } cleanUp{catalog, load, future};
    co_await load;
    if (!load.Succeeded()) {
      LogLoadFailed(key);
    } else if (K* found = load.Result()->template GetComponent<K>()) {
      cleanUp.component = found;
    } else {
      LogMissingComponent(key, KindName<K>());
    }
  }

  template <class K>
  static Zuq::Engine::Routine LoadAndInstantiateRoutine(FutureInternal<Zuq::Engine::Ref<K>> future,
                                                        std::string key, std::any argument,
                                                        Zuq::Engine::Transform* parent) {
    Future<Zuq::Engine::Ref<K>> loaded = LoadAsFuture<K>(key);
    co_await loaded;
    K* templateComponent = loaded.Result().Get();
    if (!templateComponent) {
      future.Complete({});
      co_return;
    }
    try {
      future.Complete(InstantiateWithArgument(*templateComponent, std::move(argument), parent));
    } catch (...) {
      // No copy holds the load's reference: give it back.
      Zuq::Engine::AssetCatalog::Of(Zuq::Engine::World::Current()).Release(key);
      throw;
    }
  }

  Zuq::Engine::Ref<Zuq::Engine::SceneObject> template_;  // the template this copy was made from
  std::string templateKey_;
  std::any argumentInternal_;
  bool hasArgument_ = false;
};

}  // namespace Util
