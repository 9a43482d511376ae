/*
 * Serves prefabs, audio clips, textures and scenes by key, imitating loads that take a number of
 * frames. An Add call registers an entry; a load call returns a handle whose id waits in a loading
 * table until the frame hook has counted it down. Completing it makes the shared asset if there is
 * none, adds a reference and files the id as held. Releasing a handle cancels a waiting load or
 * gives back its reference, and the last reference frees the asset. Scenes go to the world's scene
 * manager with their frame count.
 */
#include "engine/assets/asset_catalog.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/world.h"

namespace Zuq::Engine {

namespace {

// The catalogue's own knowledge of its keys.
class CatalogLocator final : public IResourceLocator {
 public:
  explicit CatalogLocator(const AssetCatalog& catalog) : catalog_(catalog) {}
  bool Locate(std::string_view key) const override { return catalog_.KnowsAnyKind(key); }

 private:
  const AssetCatalog& catalog_;
};

}  // namespace

AssetCatalog::AssetCatalog(World& world) : world_(world) {
  // The hook captures this, so the destructor has to remove it by its token or the world would
  // poll a catalogue that is gone.
  pollToken_ = world_.FrameHook(FramePhase::PlatformPoll).Add([this] { Poll(); });
  locators_.push_back(std::make_shared<CatalogLocator>(*this));
}

AssetCatalog::~AssetCatalog() {
  world_.FrameHook(FramePhase::PlatformPoll).Remove(pollToken_);
  // Templates still held go with the world's scenes; those that are alive now go here.
  for (auto& [key, prefab] : prefabs_) {
    // The reference gives null for a template that was destroyed elsewhere, so nothing is
    // destroyed twice.
    if (SceneObject* root = prefab.templateRoot.Get()) world_.DestroyImmediate(*root);
  }
}

// Made on first use and then owned by the world as a service, so later calls find the same one.
AssetCatalog& AssetCatalog::Of(World& world) {
  if (auto* catalog = world.FindService<AssetCatalog>()) return *catalog;
  return world.SetService(std::make_unique<AssetCatalog>(world));
}

void AssetCatalog::AddPrefab(std::string key, PrefabBuilder builder, PrefabProfile profile) {
  if (!builder) throw std::invalid_argument("prefab \"" + key + "\" has no builder");
  // A load takes at least one frame, so a known key does not complete inside the call that starts
  // it.
  profile.loadFrames = std::max(profile.loadFrames, 1);
  // Adding a key again replaces the builder and profile but keeps its counts and a template
  // already built; that template serves further loads until its last reference goes.
  Prefab& prefab = prefabs_[std::move(key)];
  prefab.builder = std::move(builder);
  prefab.profile = std::move(profile);
}

bool AssetCatalog::Knows(std::string_view key) const {
  return prefabs_.find(key) != prefabs_.end();
}

// An unknown key gives back a handle that has already failed and never enters the loading table. A
// known one is counted at the request, so LoadCount includes loads that later fail or are
// cancelled.
PrefabLoad AssetCatalog::LoadPrefabAsync(std::string key) {
  PrefabLoad load;
  load.key_ = std::make_shared<const std::string>(std::move(key));
  load.id_ = ++nextId_;
  auto it = prefabs_.find(*load.key_);
  if (it == prefabs_.end()) {
    Fail(load, "no catalogue entry \"" + *load.key_ + "\"");
    return load;
  }
  ++it->second.loads;
  loading_.emplace(load.id_, Loading{load, it->second.profile.loadFrames});
  return load;
}

template <class Loads, class OnDue>
void AssetCatalog::CompleteDue(Loads& loading, OnDue complete) {
  // Loads started while these complete (by a woken template, say) wait for the next frame.
  std::vector<std::uint64_t> due;
  for (auto& [id, entry] : loading) {
    // Counting down comes first, so a load of 3 frames is due on the third poll.
    if (--entry.framesLeft <= 0) due.push_back(id);
  }
  for (std::uint64_t id : due) {
    auto it = loading.find(id);
    // Completing an earlier load may have released this one, so each id is looked up again.
    if (it == loading.end()) continue;
    // Taken out of the table before completing, because the code it wakes may start or release
    // loads and change the table.
    auto entry = std::move(it->second);
    loading.erase(it);
    complete(entry);
  }
}

void AssetCatalog::Poll() {
  CompleteDue(loading_, [this](Loading& loading) { Complete(loading); });
  CompleteDue(clips_.loading, [this](auto& loading) {
    // The asset is named after the last part of its key: "sfx/door" gives "door". Without a slash
    // rfind returns npos, and npos + 1 wraps to 0, which keeps the whole key.
    Complete(clips_, loading, [](const std::string& key, const AudioClipData& data) {
      return std::make_unique<AudioClip>(key.substr(key.rfind('/') + 1), data);
    });
  });
  CompleteDue(textures_.loading, [this](auto& loading) {
    Complete(textures_, loading, [](const std::string& key, const TextureData& data) {
      return std::make_unique<TextureAsset>(
          std::make_shared<Texture>(key.substr(key.rfind('/') + 1), data.width, data.height));
    });
  });
}

// Runs when the frames are up. The checks come before the reference is added, so a failed load
// holds nothing and needs no release.
void AssetCatalog::Complete(Loading& loading) {
  const std::string& key = *loading.load.key_;
  auto it = prefabs_.find(key);
  if (it == prefabs_.end()) return Fail(loading.load, "no catalogue entry \"" + key + "\"");
  Prefab& prefab = it->second;
  if (!prefab.profile.injectedFailure.empty()) {
    return Fail(loading.load, "catalogue entry \"" + key +
                                  "\" failed to load: " + prefab.profile.injectedFailure);
  }
  // The first load to complete builds the template and later ones share it. An exception from the
  // builder becomes a failed load here and does not leave the poll.
  if (!prefab.templateRoot) {
    try {
      prefab.templateRoot = Build(key, prefab, &world_.Scenes().TemplateScene(), nullptr);
    } catch (const std::exception& e) {
      return Fail(loading.load,
                  "catalogue entry \"" + key + "\" failed to build: " + std::string(e.what()));
    }
  }
  ++prefab.refs;
  // Filed before Succeed, so that code woken by the success can release the handle straight away.
  held_.emplace(loading.load.id_, key);
  loading.load.op_.Succeed(prefab.templateRoot);
}

template <class T>
void AssetCatalog::Fail(AssetLoad<T>& load, std::string reason) {
  // Logged first, since the next line moves the text away.
  world_.Log().Error(reason);
  load.op_.Fail(std::move(reason));
}

// Ends a load that is still waiting; false means that the id is not in this table. The entry is
// copied and erased before the failure is raised, so whoever hears of it finds the load gone. A
// cancelled load is not logged as an error.
template <class Loads>
bool AssetCatalog::Cancel(Loads& loading, std::uint64_t id) {
  auto it = loading.find(id);
  if (it == loading.end()) return false;
  auto cancelled = it->second.load;
  loading.erase(it);
  cancelled.op_.Fail("load of \"" + cancelled.Key() + "\" was released before it completed");
  return true;
}

// A handle still waiting is cancelled, and one that completed gives back its reference. Its id
// leaves the table either way, so releasing the same handle again does nothing.
void AssetCatalog::Release(const PrefabLoad& load) {
  if (!load.Valid()) return;
  if (Cancel(loading_, load.id_)) return;
  if (auto it = held_.find(load.id_); it != held_.end()) {
    std::string key = std::move(it->second);
    held_.erase(it);
    Release(key);
  }
}

// Gives back one reference by key alone. An unknown key or a count of 0 is logged and refused,
// which keeps the count from going below 0.
void AssetCatalog::Release(std::string_view key) {
  auto it = prefabs_.find(key);
  if (it == prefabs_.end() || it->second.refs <= 0) {
    world_.Log().Error("release of catalogue entry \"" + std::string(key) +
                       "\" refused: it holds no reference");
    return;
  }
  DropReference(it->first, it->second);
}

// From 2 references to 1 the template stays; from 1 to 0 it is destroyed and the reference
// cleared, so the next load builds a new one.
void AssetCatalog::DropReference(const std::string&, Prefab& prefab) {
  if (--prefab.refs > 0) return;
  if (SceneObject* root = prefab.templateRoot.Get()) world_.DestroyImmediate(*root);
  prefab.templateRoot = nullptr;
}

int AssetCatalog::RefCount(std::string_view key) const {
  auto it = prefabs_.find(key);
  return it == prefabs_.end() ? 0 : it->second.refs;
}

int AssetCatalog::LoadCount(std::string_view key) const {
  auto it = prefabs_.find(key);
  return it == prefabs_.end() ? 0 : it->second.loads;
}

// Compares addresses over all prefabs, so an instance or a child of a template is not found, and
// the result is empty.
std::string AssetCatalog::KeyOfTemplate(const SceneObject& templateRoot) const {
  for (const auto& [key, prefab] : prefabs_) {
    if (prefab.templateRoot.Get() == &templateRoot) return key;
  }
  return {};
}

// Runs the prefab's builder again instead of copying the template, so changes made to the template
// object do not show in the instance.
SceneObject& AssetCatalog::Instantiate(const SceneObject& templateRoot, Transform* parent) {
  std::string key = KeyOfTemplate(templateRoot);
  if (key.empty()) {
    throw std::invalid_argument("\"" + templateRoot.Name() +
                                "\" is not the root of a catalogue template");
  }
  // The key was just read from this map, so the lookup finds it.
  const Prefab& prefab = prefabs_.find(key)->second;
  return Build(key, prefab, nullptr, parent);
}

// Templates are built into the given scene without a parent; with no scene the object goes into
// the world under the parent.
SceneObject& AssetCatalog::Build(const std::string& key, const Prefab& prefab, Scene* scene,
                                 Transform* parent) {
  PrefabBuilder builder = prefab.builder;  // the factory may register prefabs itself
  // Open for the whole build, so the root can still be destroyed before anything wakes when the
  // builder throws.
  World::WakeBatch batch(world_);
  std::string name = key.substr(key.rfind('/') + 1);
  SceneObject& root =
      scene ? scene->CreateObject(std::move(name)) : world_.CreateObject(std::move(name), parent);
  try {
    builder(root);
  } catch (...) {
    world_.DestroyImmediate(root);  // nothing of a failed build wakes
    throw;
  }
  return root;
}

// The clip and texture counterpart of AddPrefab. New data for an existing key takes effect once
// the asset made from the old data has been released by all its holders.
template <class Asset, class Data>
void AssetCatalog::Add(Shelf<Asset, Data>& shelf, std::string key, Data data, LoadProfile profile) {
  profile.loadFrames = std::max(profile.loadFrames, 1);
  auto& entry = shelf.entries[std::move(key)];
  entry.data = std::move(data);
  entry.profile = std::move(profile);
}

template <class Asset, class Data>
AssetLoad<Asset> AssetCatalog::Load(Shelf<Asset, Data>& shelf, std::string key) {
  AssetLoad<Asset> load;
  load.key_ = std::make_shared<const std::string>(std::move(key));
  // All kinds draw from the same counter, so an id is unique across prefabs, clips and textures.
  load.id_ = ++nextId_;
  auto it = shelf.entries.find(*load.key_);
  if (it == shelf.entries.end()) {
    Fail(load, std::string("no ") + shelf.kind + " \"" + *load.key_ + "\" in the catalogue");
    return load;
  }
  ++it->second.loads;
  shelf.loading.emplace(load.id_,
                        typename Shelf<Asset, Data>::Loading{load, it->second.profile.loadFrames});
  return load;
}

template <class Asset, class Data, class Make>
void AssetCatalog::Complete(Shelf<Asset, Data>& shelf,
                            typename Shelf<Asset, Data>::Loading& loading, Make make) {
  const std::string& key = *loading.load.key_;
  auto it = shelf.entries.find(key);
  if (it == shelf.entries.end()) {
    return Fail(loading.load,
                std::string("no ") + shelf.kind + " \"" + key + "\" in the catalogue");
  }
  auto& entry = it->second;
  if (!entry.profile.injectedFailure.empty()) {
    return Fail(loading.load, std::string(shelf.kind) + " \"" + key +
                                  "\" failed to load: " + entry.profile.injectedFailure);
  }
  // The entry owns the asset and handles get a Ref to it, so loads of one key share one object.
  if (!entry.asset) entry.asset = make(key, entry.data);
  ++entry.refs;
  shelf.held.emplace(loading.load.id_, key);
  loading.load.op_.Succeed(Ref<Asset>(entry.asset.get()));
}

// Unlike the release by key, this stays silent when there is nothing to give back.
template <class Asset, class Data>
void AssetCatalog::Release(Shelf<Asset, Data>& shelf, const AssetLoad<Asset>& load) {
  if (!load.Valid()) return;
  if (Cancel(shelf.loading, load.id_)) return;
  auto it = shelf.held.find(load.id_);
  if (it == shelf.held.end()) return;
  auto entry = shelf.entries.find(it->second);
  // The entry was looked up first because erasing destroys the key text it is found by.
  shelf.held.erase(it);
  if (entry == shelf.entries.end() || entry->second.refs <= 0) return;
  if (--entry->second.refs == 0) entry->second.asset.reset();
}

// The flag picks the counter: true for loads requested, false for references held. An unknown key
// counts as 0.
template <class Asset, class Data>
int AssetCatalog::Count(const Shelf<Asset, Data>& shelf, std::string_view key, bool loads) {
  auto it = shelf.entries.find(key);
  if (it == shelf.entries.end()) return 0;
  return loads ? it->second.loads : it->second.refs;
}

void AssetCatalog::AddAudioClip(std::string key, AudioClipData clip, LoadProfile profile) {
  Add(clips_, std::move(key), clip, std::move(profile));
}

AudioClipLoad AssetCatalog::LoadAudioClipAsync(const AssetReference& reference) {
  return LoadAudioClipAsync(reference.AssetId());
}

AudioClipLoad AssetCatalog::LoadAudioClipAsync(std::string path) {
  return Load(clips_, std::move(path));
}

void AssetCatalog::Release(const AudioClipLoad& load) {
  Release(clips_, load);
}

int AssetCatalog::AudioClipRefCount(std::string_view key) const {
  return Count(clips_, key, false);
}

int AssetCatalog::AudioClipLoadCount(std::string_view key) const {
  return Count(clips_, key, true);
}

void AssetCatalog::AddTexture(std::string key, TextureData texture, LoadProfile profile) {
  Add(textures_, std::move(key), texture, std::move(profile));
}

TextureLoad AssetCatalog::LoadTextureAsync(std::string key) {
  return Load(textures_, std::move(key));
}

void AssetCatalog::Release(const TextureLoad& load) {
  Release(textures_, load);
}

int AssetCatalog::TextureRefCount(std::string_view key) const {
  return Count(textures_, key, false);
}

int AssetCatalog::TextureLoadCount(std::string_view key) const {
  return Count(textures_, key, true);
}

void AssetCatalog::AddResourceLocator(std::shared_ptr<IResourceLocator> locator) {
  if (locator) locators_.push_back(std::move(locator));
}

// Asks the locators in the order they were added and stops at the first that knows the key. The
// catalogue's own is the first, added in the constructor.
bool AssetCatalog::Locate(std::string_view key) const {
  for (const auto& locator : locators_) {
    if (locator->Locate(key)) return true;
  }
  return false;
}

bool AssetCatalog::KnowsAnyKind(std::string_view key) const {
  return Knows(key) || clips_.entries.find(key) != clips_.entries.end() ||
         textures_.entries.find(key) != textures_.entries.end();
}

void AssetCatalog::AddScene(std::string key, SceneBuilder builder, LoadProfile profile) {
  // The key is copied here before the next line moves it into the scene registration.
  sceneLoadFrames_[key] = std::max(profile.loadFrames, 1);
  world_.Scenes().Register(std::move(key), std::move(builder));
}

AsyncOperation<Scene*> AssetCatalog::LoadSceneAsync(std::string key, LoadSceneMode mode) {
  auto it = sceneLoadFrames_.find(key);
  // A scene that was not added through the catalogue gets one frame, and its key is still passed
  // on for the scene manager to resolve.
  const int frames = it == sceneLoadFrames_.end() ? 1 : it->second;
  return world_.Scenes().LoadAsync(std::move(key), mode, frames);
}

AsyncOperation<bool> AssetCatalog::UnloadSceneAsync(Scene& scene) {
  return world_.Scenes().UnloadAsync(scene);
}

}  // namespace Zuq::Engine
