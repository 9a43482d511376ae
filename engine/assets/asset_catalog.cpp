#include "engine/assets/asset_catalog.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/world.h"

namespace Zuq::Engine {

AssetCatalog::AssetCatalog(World& world) : world_(world) {
  pollToken_ = world_.FrameHook(FramePhase::PlatformPoll).Add([this] { Poll(); });
}

AssetCatalog::~AssetCatalog() {
  world_.FrameHook(FramePhase::PlatformPoll).Remove(pollToken_);
  // Templates still held go with the world's scenes; those that are alive now go here.
  for (auto& [key, prefab] : prefabs_) {
    if (SceneObject* root = prefab.templateRoot.Get()) world_.DestroyImmediate(*root);
  }
}

AssetCatalog& AssetCatalog::Of(World& world) {
  if (auto* catalog = world.FindService<AssetCatalog>()) return *catalog;
  return world.SetService(std::make_unique<AssetCatalog>(world));
}

void AssetCatalog::AddPrefab(std::string key, PrefabBuilder builder, PrefabProfile profile) {
  if (!builder) throw std::invalid_argument("prefab \"" + key + "\" has no builder");
  profile.loadFrames = std::max(profile.loadFrames, 1);
  Prefab& prefab = prefabs_[std::move(key)];
  prefab.builder = std::move(builder);
  prefab.profile = std::move(profile);
}

bool AssetCatalog::Knows(std::string_view key) const {
  return prefabs_.find(key) != prefabs_.end();
}

PrefabLoad AssetCatalog::LoadPrefabAsync(std::string key) {
  PrefabLoad load;
  load.key_ = std::make_shared<const std::string>(std::move(key));
  load.id_ = ++nextId_;
  auto it = prefabs_.find(*load.key_);
  if (it == prefabs_.end()) {
    Fail(load, "no catalogue entry \"" + *load.key_ + "\"");
    return load;
  }
  loading_.emplace(load.id_, Loading{load, it->second.profile.loadFrames});
  return load;
}

void AssetCatalog::Poll() {
  // Loads started while these complete (by a woken template, say) wait for the next frame.
  std::vector<std::uint64_t> due;
  for (auto& [id, loading] : loading_) {
    if (--loading.framesLeft <= 0) due.push_back(id);
  }
  for (std::uint64_t id : due) {
    auto it = loading_.find(id);
    if (it == loading_.end()) continue;
    Loading loading = std::move(it->second);
    loading_.erase(it);
    Complete(loading);
  }
}

void AssetCatalog::Complete(Loading& loading) {
  const std::string& key = *loading.load.key_;
  auto it = prefabs_.find(key);
  if (it == prefabs_.end()) return Fail(loading.load, "no catalogue entry \"" + key + "\"");
  Prefab& prefab = it->second;
  if (!prefab.profile.injectedFailure.empty()) {
    return Fail(loading.load, "catalogue entry \"" + key +
                                  "\" failed to load: " + prefab.profile.injectedFailure);
  }
  if (!prefab.templateRoot) {
    try {
      prefab.templateRoot = Build(key, prefab, &world_.Scenes().TemplateScene(), nullptr);
    } catch (const std::exception& e) {
      return Fail(loading.load,
                  "catalogue entry \"" + key + "\" failed to build: " + std::string(e.what()));
    }
  }
  ++prefab.refs;
  held_.emplace(loading.load.id_, key);
  loading.load.op_.Succeed(prefab.templateRoot);
}

void AssetCatalog::Fail(PrefabLoad& load, std::string reason) {
  world_.Log().Error(reason);
  load.op_.Fail(std::move(reason));
}

void AssetCatalog::Release(const PrefabLoad& load) {
  if (!load.Valid()) return;
  if (auto it = loading_.find(load.id_); it != loading_.end()) {
    PrefabLoad cancelled = it->second.load;
    loading_.erase(it);
    cancelled.op_.Fail("load of \"" + cancelled.Key() + "\" was released before it completed");
    return;
  }
  if (auto it = held_.find(load.id_); it != held_.end()) {
    std::string key = std::move(it->second);
    held_.erase(it);
    Release(key);
  }
}

void AssetCatalog::Release(std::string_view key) {
  auto it = prefabs_.find(key);
  if (it == prefabs_.end() || it->second.refs <= 0) {
    world_.Log().Error("release of catalogue entry \"" + std::string(key) +
                       "\" refused: it holds no reference");
    return;
  }
  DropReference(it->first, it->second);
}

void AssetCatalog::DropReference(const std::string&, Prefab& prefab) {
  if (--prefab.refs > 0) return;
  if (SceneObject* root = prefab.templateRoot.Get()) world_.DestroyImmediate(*root);
  prefab.templateRoot = nullptr;
}

int AssetCatalog::RefCount(std::string_view key) const {
  auto it = prefabs_.find(key);
  return it == prefabs_.end() ? 0 : it->second.refs;
}

std::string AssetCatalog::KeyOfTemplate(const SceneObject& templateRoot) const {
  for (const auto& [key, prefab] : prefabs_) {
    if (prefab.templateRoot.Get() == &templateRoot) return key;
  }
  return {};
}

SceneObject& AssetCatalog::Instantiate(const SceneObject& templateRoot, Transform* parent) {
  std::string key = KeyOfTemplate(templateRoot);
  if (key.empty()) {
    throw std::invalid_argument("\"" + templateRoot.Name() +
                                "\" is not the root of a catalogue template");
  }
  const Prefab& prefab = prefabs_.find(key)->second;
  return Build(key, prefab, nullptr, parent);
}

SceneObject& AssetCatalog::Build(const std::string& key, const Prefab& prefab, Scene* scene,
                                 Transform* parent) {
  PrefabBuilder builder = prefab.builder;  // the factory may register prefabs itself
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

void AssetCatalog::AddScene(std::string key, SceneBuilder builder) {
  world_.Scenes().Register(std::move(key), std::move(builder));
}

AsyncOperation<Scene*> AssetCatalog::LoadSceneAsync(std::string key, LoadSceneMode mode) {
  return world_.Scenes().LoadAsync(std::move(key), mode);
}

AsyncOperation<bool> AssetCatalog::UnloadSceneAsync(Scene& scene) {
  return world_.Scenes().UnloadAsync(scene);
}

}  // namespace Zuq::Engine
