#pragma once

// Waitable loads of one catalogue asset by key, for routines: `co_await &loader`. A loader asks
// the catalogue's resource locators whether any knows the key (of any kind) and only then starts
// the load; a key that none knows gives no load, the wait ends at once and the result is none.
// A loader cannot be restarted. It holds its load until it is destroyed or hands it over (Take),
// so a routine stopped while it waits gives back everything it had asked for.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/assets/asset_catalog.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Scenes::Character::Common {

// What completes a template key.
inline constexpr std::string_view kTemplateExtension = ".prefab";

// Whether a load starts only for a key some locator knows, or in any case (a key nobody knows
// then fails, logged by the catalogue).
enum class AskLocators { Yes, No };

// T: Zuq::Engine::Texture (textures and sprites) or Zuq::Engine::SceneObject (a template root).
template <class T>
class ResourceLoader {
 public:
  static_assert(std::is_same_v<T, Zuq::Engine::Texture> ||
                    std::is_same_v<T, Zuq::Engine::SceneObject>,
                "the catalogue loads textures and templates");
  using Load = std::conditional_t<std::is_same_v<T, Zuq::Engine::Texture>, Zuq::Engine::TextureLoad,
                                  Zuq::Engine::PrefabLoad>;

  ResourceLoader(Zuq::Engine::World& world, std::string key, AskLocators ask = AskLocators::Yes)
      : world_(&world), key_(std::move(key)) {
    auto& catalog = Zuq::Engine::AssetCatalog::Of(world);
    if (ask == AskLocators::Yes && !catalog.Locate(key_)) return;
    if constexpr (std::is_same_v<T, Zuq::Engine::Texture>) {
      load_ = catalog.LoadTextureAsync(key_);
    } else {
      load_ = catalog.LoadPrefabAsync(key_);
    }
  }
  ~ResourceLoader() { Release(); }
  ResourceLoader(const ResourceLoader&) = delete;
  ResourceLoader& operator=(const ResourceLoader&) = delete;

  const std::string& Key() const { return key_; }
  // Whether a load was started (some locator knew the key).
  bool Started() const { return load_.Valid(); }
  bool IsDone() const { return !load_.Valid() || load_.IsDone(); }
  bool Succeeded() const { return load_.Valid() && load_.Succeeded(); }

  // The loaded texture, or the template root; none while waiting, without a load, after a
  // failure, and once handed over.
  auto Template() const {
    if constexpr (std::is_same_v<T, Zuq::Engine::Texture>) {
      auto* asset = load_.Result();
      return asset ? asset->Get() : std::shared_ptr<Zuq::Engine::Texture>();
    } else {
      return static_cast<const Zuq::Engine::SceneObject*>(load_.Result());
    }
  }

  // Hands the load (and the reference it holds) to the caller.
  Load Take() { return std::exchange(load_, Load{}); }
  void Release() {
    if (load_.Valid()) Zuq::Engine::AssetCatalog::Of(*world_).Release(Take());
  }

 private:
  Zuq::Engine::World* world_;
  std::string key_;
  Load load_;
};

// A template whose root carries a component T: Template() is that component of the (inert)
// template root, or none.
template <class T>
class ComponentLoader : public ResourceLoader<Zuq::Engine::SceneObject> {
 public:
  using ResourceLoader<Zuq::Engine::SceneObject>::ResourceLoader;
  T* Template() const {
    const Zuq::Engine::SceneObject* root = TemplateRoot();
    return root ? root->GetComponent<T>() : nullptr;
  }
  const Zuq::Engine::SceneObject* TemplateRoot() const {
    return ResourceLoader<Zuq::Engine::SceneObject>::Template();
  }
};

// A logo of the avatar's bust: "Resources/Avatar/Texture/Logos/{n}.png".
class LogoTextureLoader : public ResourceLoader<Zuq::Engine::Texture> {
 public:
  LogoTextureLoader(Zuq::Engine::World& world, int logoIndex)
      : ResourceLoader(world, KeyOf(logoIndex)) {}
  static std::string KeyOf(int logoIndex) {
    return "Resources/Avatar/Texture/Logos/" + std::to_string(logoIndex) + ".png";
  }
};

// A chat stamp picture: "Resources/UI/Texture/Tx_EmoteSelect/Stamp/" + name + ".png". The name
// reaches only a registered key written exactly so.
class StampImageLoader : public ResourceLoader<Zuq::Engine::Texture> {
 public:
  StampImageLoader(Zuq::Engine::World& world, std::string_view stampFileName)
      : ResourceLoader(world, KeyOf(stampFileName)) {}
  static std::string KeyOf(std::string_view stampFileName) {
    return "Resources/UI/Texture/Tx_EmoteSelect/Stamp/" + std::string(stampFileName) + ".png";
  }
};

}  // namespace Scenes::Character::Common
