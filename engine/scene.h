#pragma once

// Scenes: named sets of root objects. A scene is built by a registered builder when it is
// loaded, either replacing every loaded scene (Single) or beside them (Additive). Objects kept
// across scene loads live in a scene of their own that no load replaces.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_operation.h"

namespace Zuq::Engine {

class SceneObject;
class World;

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }
  // The scene of catalogue templates: outside every search, its objects never wake.
  bool IsInert() const { return inert_; }
  std::vector<SceneObject*> RootObjects() const;
  std::size_t RootCount() const { return roots_.size(); }
  // A new active root object in this scene; std::logic_error once the scene is unloaded (its
  // memory goes at the end of that frame, so do not keep a Scene* across frames).
  SceneObject& CreateObject(std::string name);
  World& world() const { return *world_; }

 private:
  friend class World;
  friend class SceneManager;
  friend class SceneObject;
  friend class Transform;

  Scene(World& world, std::string name) : name_(std::move(name)), world_(&world) {}

  std::string name_;
  World* world_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool loaded_ = true;
  bool inert_ = false;
};

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  static constexpr std::string_view kKeptSceneName = "KeptAcrossSceneLoads";
  static constexpr std::string_view kInitialSceneName = "Untitled";

  explicit SceneManager(World& world);
  ~SceneManager();

  // Registers (or replaces) the builder of a scene name.
  void Register(std::string name, SceneBuilder builder);
  bool IsRegistered(std::string_view name) const;

  // Loads a scene at the start of the next frame (or of the `frames`th frame from now); its
  // objects wake in that frame, in order, before any first frame. An unknown name fails the
  // operation and logs an error.
  AsyncOperation<Scene*> LoadAsync(std::string name, LoadSceneMode mode = LoadSceneMode::Single,
                                   int frames = 1);
  // Destroys the scene's objects at the start of the next frame.
  AsyncOperation<bool> UnloadAsync(Scene& scene);

  // The scene new objects go to (while a scene is being built: that scene).
  Scene& ActiveScene();
  void SetActiveScene(Scene& scene);
  // The loaded scenes in load order, without the scene of kept objects.
  std::vector<Scene*> LoadedScenes() const;
  Scene* FindLoaded(std::string_view name) const;
  // The scene of objects kept across scene loads.
  Scene& KeptScene();
  // Every scene objects live in: the loaded ones, then the kept one.
  std::vector<Scene*> AllScenes() const;
  // The inert scene that holds the asset catalogue's templates (not among AllScenes).
  Scene& TemplateScene();

 private:
  friend class World;

  struct Pending {
    bool load;
    std::string name;
    LoadSceneMode mode;
    Scene* scene;
    AsyncOperation<Scene*> loadOp;
    AsyncOperation<bool> unloadOp;
    int framesLeft = 1;  // platform phases until a load is performed
  };

  void ProcessPending();  // called in the platform phase of a frame
  void PerformLoad(Pending& p);
  void PerformUnload(Pending& p);
  void Unload(Scene& scene);
  Scene& NewScene(std::string name);
  void DestroyAll();  // teardown

  World& world_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::vector<std::unique_ptr<Scene>> loaded_;
  std::unique_ptr<Scene> kept_;
  std::unique_ptr<Scene> templates_;
  std::vector<std::unique_ptr<Scene>> unloaded_;  // freed with the frame's graveyard
  std::vector<Pending> pending_;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  bool firstLoadDone_ = false;
};

}  // namespace Zuq::Engine
