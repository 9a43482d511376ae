#pragma once

// The asset catalogue: scene-object templates (prefabs) and scenes by key.
//
// A prefab is a registered factory that builds a tree under a root object. Loading a key builds,
// once per key, an inert template: a tree in the catalogue's own scene that no search finds and
// that never wakes, so its components can be inspected. Each successful load holds one reference
// to the key; at 0 the template is destroyed. Instantiate runs the same factory again into a live
// tree, whose components wake inside the call in execution order (a wake batch): templates are
// rebuilt, never cloned. Loads complete in the platform phase of a later frame. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/async_operation.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace Zuq::Engine {

class SceneObject;
class Transform;
class World;

// Builds a prefab's tree under `root` (create children with `root.transform()` as parent).
using PrefabBuilder = std::function<void(SceneObject& root)>;

struct PrefabProfile {
  // Platform phases a load takes; the load completes in the last of them (at least 1).
  int loadFrames = 1;
  // When set, every load of the key fails with this reason (a missing bundle, say).
  std::string injectedFailure;
};

// A load of a prefab in flight or done. Copies share one state.
class PrefabLoad {
 public:
  PrefabLoad() = default;

  bool IsDone() const { return op_.IsDone(); }
  bool Succeeded() const { return op_.Succeeded(); }
  // The template root once the load succeeded, else null.
  SceneObject* Result() const { return Succeeded() ? op_.Result().Get() : nullptr; }
  const std::string& Error() const { return op_.Error(); }
  const std::string& Key() const { return *key_; }
  bool Valid() const { return static_cast<bool>(key_); }

 private:
  friend class AssetCatalog;
  AsyncOperation<Ref<SceneObject>> op_;
  std::shared_ptr<const std::string> key_;
  std::uint64_t id_ = 0;
};

class AssetCatalog {
 public:
  explicit AssetCatalog(World& world);
  ~AssetCatalog();
  AssetCatalog(const AssetCatalog&) = delete;
  AssetCatalog& operator=(const AssetCatalog&) = delete;

  // The world's catalogue, made on first use.
  static AssetCatalog& Of(World& world);

  // ---- prefabs
  // Registers (or replaces) the factory of a key.
  void AddPrefab(std::string key, PrefabBuilder builder, PrefabProfile profile = {});
  bool Knows(std::string_view key) const;

  // Starts a load. An unknown key fails it at once; a failure logs an error with the key.
  PrefabLoad LoadPrefabAsync(std::string key);
  // A load in flight is cancelled (it fails, holding nothing); a succeeded one gives back its
  // reference, once. Releasing a failed or already released load does nothing.
  void Release(const PrefabLoad& load);
  // Gives back one reference of the key; refused (logged with the key) when none is held.
  void Release(std::string_view key);
  int RefCount(std::string_view key) const;
  // The key a template root was built for; empty for any other object.
  std::string KeyOfTemplate(const SceneObject& templateRoot) const;

  // A live copy of a template root (only a root this catalogue built from a registered prefab:
  // std::invalid_argument otherwise), under `parent` or at the root of the active scene. Its
  // components wake inside this call. The copy holds no reference of its own.
  SceneObject& Instantiate(const SceneObject& templateRoot, Transform* parent = nullptr);

  // ---- scenes (registered on the world's SceneManager under their key)
  void AddScene(std::string key, SceneBuilder builder);
  AsyncOperation<Scene*> LoadSceneAsync(std::string key,
                                        LoadSceneMode mode = LoadSceneMode::Single);
  AsyncOperation<bool> UnloadSceneAsync(Scene& scene);

 private:
  struct Prefab {
    PrefabBuilder builder;
    PrefabProfile profile;
    int refs = 0;
    Ref<SceneObject> templateRoot;
  };
  struct Loading {
    PrefabLoad load;
    int framesLeft;
  };

  void Poll();  // platform phase
  void Complete(Loading& loading);
  void Fail(PrefabLoad& load, std::string reason);
  void DropReference(const std::string& key, Prefab& prefab);
  SceneObject& Build(const std::string& key, const Prefab& prefab, Scene* scene, Transform* parent);

  World& world_;
  std::map<std::string, Prefab, std::less<>> prefabs_;
  std::map<std::uint64_t, Loading> loading_;   // by load id: completion in start order
  std::map<std::uint64_t, std::string> held_;  // succeeded loads that still hold a reference
  std::uint64_t nextId_ = 0;
  std::uint64_t pollToken_ = 0;
};

// A reference to a catalogue asset by its id (the key it was registered under); empty when the
// id is empty.
class AssetReference {
 public:
  AssetReference() = default;
  explicit AssetReference(std::string assetId) : assetId_(std::move(assetId)) {}
  const std::string& AssetId() const { return assetId_; }
  bool IsEmpty() const { return assetId_.empty(); }

 private:
  std::string assetId_;
};

// An asset reference that names the kind of asset it expects.
template <class T>
class AssetReferenceT : public AssetReference {
 public:
  using AssetType = T;
  using AssetReference::AssetReference;
};

// Kinds of assets whose services come later; references to them are ids already.
class AudioClip;

}  // namespace Zuq::Engine
