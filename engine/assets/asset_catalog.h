#pragma once

// The asset catalogue: scene-object templates (prefabs) and scenes by key.
//
// Audio clips (engine/audio.h) and textures (sprites of UI images too) are further kinds of
// entry: loaded the same way, by reference or by key, each load holding one reference to the
// asset, which is destroyed at 0.
//
// Resource locators say which keys can be loaded at all, whatever their kind: loaders ask them
// before loading. Keys are exact strings, never paths: a key is known only when registered as
// written, so text from outside (a peer's stamp id, say) reaches nothing else. The catalogue's own
// locator, always the first, knows every registered key; others may be added.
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
#include <vector>

#include "engine/async_operation.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/render/texture.h"
#include "engine/scene.h"

namespace Zuq::Engine {

class SceneObject;
class Transform;
class World;

// Builds a prefab's tree under `root` (create children with `root.transform()` as parent).
using PrefabBuilder = std::function<void(SceneObject& root)>;

// How loads of an entry behave (prefabs and clips alike).
struct LoadProfile {
  // Platform phases a load takes; the load completes in the last of them (at least 1).
  int loadFrames = 1;
  // When set, every load of the key fails with this reason (a missing bundle, say).
  std::string injectedFailure;
};
using PrefabProfile = LoadProfile;

// A load of a catalogue entry in flight or done: a prefab's template root, or an audio clip.
// Copies share one state.
template <class T>
class AssetLoad {
 public:
  AssetLoad() = default;

  bool IsDone() const { return op_.IsDone(); }
  bool Succeeded() const { return op_.Succeeded(); }
  // What was loaded once the load succeeded (and until it is destroyed), else null.
  T* Result() const { return Succeeded() ? op_.Result().Get() : nullptr; }
  const std::string& Error() const { return op_.Error(); }
  const std::string& Key() const { return *key_; }
  bool Valid() const { return static_cast<bool>(key_); }

 private:
  friend class AssetCatalog;
  AsyncOperation<Ref<T>> op_;
  std::shared_ptr<const std::string> key_;
  std::uint64_t id_ = 0;
};
// A loaded texture, as the catalogue holds it: destroyed (reading empty) when its last load is
// released; the texture itself lives on while a material still shows it.
class TextureAsset final : public Object {
 public:
  explicit TextureAsset(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}
  ~TextureAsset() override { MarkDead(); }
  const std::shared_ptr<Texture>& Get() const { return texture_; }

 private:
  std::shared_ptr<Texture> texture_;
};

struct TextureData {
  int width = 0;
  int height = 0;
};

using PrefabLoad = AssetLoad<SceneObject>;
using AudioClipLoad = AssetLoad<AudioClip>;
using TextureLoad = AssetLoad<TextureAsset>;

// Knows which catalogue keys exist, for any kind of asset.
class IResourceLocator {
 public:
  virtual ~IResourceLocator() = default;
  virtual bool Locate(std::string_view key) const = 0;
};

class AssetReference;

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
  // Loads started of a registered key (tests read how often a template was asked for).
  int LoadCount(std::string_view key) const;
  // The key a template root was built for; empty for any other object.
  std::string KeyOfTemplate(const SceneObject& templateRoot) const;

  // A live copy of a template root (only a root this catalogue built from a registered prefab:
  // std::invalid_argument otherwise), under `parent` or at the root of the active scene. Its
  // components wake inside this call. The copy holds no reference of its own.
  SceneObject& Instantiate(const SceneObject& templateRoot, Transform* parent = nullptr);

  // ---- audio clips
  // Registers (or replaces, for later loads) the clip of a key; its profile sets the frames a
  // load takes.
  void AddAudioClip(std::string key, AudioClipData clip, LoadProfile profile = {});
  // Starts a load by the reference's asset id or by catalogue path. An unknown key fails it at
  // once; a failure logs an error with the key.
  AudioClipLoad LoadAudioClipAsync(const AssetReference& reference);
  AudioClipLoad LoadAudioClipAsync(std::string path);
  // As Release(PrefabLoad): cancels a load in flight, or gives a succeeded one's reference back
  // once; the clip is destroyed when no reference is left.
  void Release(const AudioClipLoad& load);
  int AudioClipRefCount(std::string_view key) const;
  // Loads started, per key: what a test reads to see how often a clip was asked for.
  int AudioClipLoadCount(std::string_view key) const;

  // ---- textures (and the sprites of UI images)
  void AddTexture(std::string key, TextureData texture, LoadProfile profile = {});
  // As LoadAudioClipAsync, for a texture named after the key's last part.
  TextureLoad LoadTextureAsync(std::string key);
  void Release(const TextureLoad& load);
  int TextureRefCount(std::string_view key) const;
  int TextureLoadCount(std::string_view key) const;

  // ---- locators
  // The catalogue's own locator first, then those added, in order.
  const std::vector<std::shared_ptr<IResourceLocator>>& ResourceLocators() const {
    return locators_;
  }
  void AddResourceLocator(std::shared_ptr<IResourceLocator> locator);
  // Whether some locator knows the key (a prefab, clip or texture, registered as written).
  bool Locate(std::string_view key) const;
  // Whether the key is registered here, of any kind.
  bool KnowsAnyKind(std::string_view key) const;

  // ---- scenes (registered on the world's SceneManager under their key)
  // A scene's profile sets the frames its loads take (its failure is not used).
  void AddScene(std::string key, SceneBuilder builder, LoadProfile profile = {});
  AsyncOperation<Scene*> LoadSceneAsync(std::string key,
                                        LoadSceneMode mode = LoadSceneMode::Single);
  AsyncOperation<bool> UnloadSceneAsync(Scene& scene);

 private:
  struct Prefab {
    PrefabBuilder builder;
    PrefabProfile profile;
    int refs = 0;
    int loads = 0;
    Ref<SceneObject> templateRoot;
  };
  struct Loading {
    PrefabLoad load;
    int framesLeft;
  };
  // The entries of one simple kind (an asset made from plain data, held while referenced).
  template <class Asset, class Data>
  struct Shelf {
    struct Entry {
      Data data;
      LoadProfile profile;
      int refs = 0;
      int loads = 0;
      std::unique_ptr<Asset> asset;
    };
    struct Loading {
      AssetLoad<Asset> load;
      int framesLeft;
    };
    const char* kind;  // for log lines: "audio clip", "texture"
    std::map<std::string, Entry, std::less<>> entries;
    std::map<std::uint64_t, Loading> loading;  // by load id
    std::map<std::uint64_t, std::string> held;
  };
  template <class Asset, class Data>
  void Add(Shelf<Asset, Data>& shelf, std::string key, Data data, LoadProfile profile);
  template <class Asset, class Data>
  AssetLoad<Asset> Load(Shelf<Asset, Data>& shelf, std::string key);
  template <class Asset, class Data, class Make>
  void Complete(Shelf<Asset, Data>& shelf, typename Shelf<Asset, Data>::Loading& loading,
                Make make);
  template <class Asset, class Data>
  void Release(Shelf<Asset, Data>& shelf, const AssetLoad<Asset>& load);
  template <class Asset, class Data>
  static int Count(const Shelf<Asset, Data>& shelf, std::string_view key, bool loads);
  // Takes out of `loading` every load whose last frame this is and completes it, in start order.
  template <class Loads, class OnDue>
  static void CompleteDue(Loads& loading, OnDue complete);

  void Poll();  // platform phase
  void Complete(Loading& loading);
  template <class T>
  void Fail(AssetLoad<T>& load, std::string reason);
  // Cancels the load of that id when it is in flight in `loading` (it fails); true when it was.
  template <class Loads>
  static bool Cancel(Loads& loading, std::uint64_t id);
  void DropReference(const std::string& key, Prefab& prefab);
  SceneObject& Build(const std::string& key, const Prefab& prefab, Scene* scene, Transform* parent);

  World& world_;
  std::map<std::string, Prefab, std::less<>> prefabs_;
  std::map<std::uint64_t, Loading> loading_;   // by load id: completion in start order
  std::map<std::uint64_t, std::string> held_;  // succeeded loads that still hold a reference
  Shelf<AudioClip, AudioClipData> clips_{"audio clip", {}, {}, {}};
  Shelf<TextureAsset, TextureData> textures_{"texture", {}, {}, {}};
  std::vector<std::shared_ptr<IResourceLocator>> locators_;
  std::map<std::string, int, std::less<>> sceneLoadFrames_;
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

}  // namespace Zuq::Engine
