/*
 * Keeps a world's scenes and carries out requests to load and unload them. LoadAsync and
 * UnloadAsync only queue a request and return an operation; ProcessPending later hands the due
 * ones to PerformLoad and PerformUnload, which settle it. loaded_ owns the ordinary scenes, while
 * the kept and template scenes sit outside it, so a Single load leaves them alone.
 */
#include "engine/scene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Zuq::Engine {

std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

SceneObject& Scene::CreateObject(std::string name) {
  if (!loaded_) throw std::logic_error("scene \"" + name_ + "\" is no longer loaded");
  return world_->CreateObjectIn(*this, std::move(name), nullptr);
}

SceneManager::SceneManager(World& world) : world_(world) {
  active_ = &NewScene(std::string(kInitialSceneName));
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

AsyncOperation<Scene*> SceneManager::LoadAsync(std::string name, LoadSceneMode mode, int frames) {
  AsyncOperation<Scene*> op;
  // Counts below 1 become 1, the next call of ProcessPending. With 3, two calls count down to 2
  // and 1, and the third performs the load.
  pending_.push_back(Pending{true, std::move(name), mode, nullptr, op, {}, std::max(frames, 1)});
  return op;
}

AsyncOperation<bool> SceneManager::UnloadAsync(Scene& scene) {
  AsyncOperation<bool> op;
  pending_.push_back(Pending{false, scene.Name(), LoadSceneMode::Additive, &scene, {}, op});
  return op;
}

Scene& SceneManager::ActiveScene() {
  // During a build the scene being built wins even when it is not the active one, so objects the
  // builder creates land in it.
  if (building_) return *building_;
  if (!active_) active_ = &NewScene(std::string(kInitialSceneName));
  return *active_;
}

void SceneManager::SetActiveScene(Scene& scene) {
  if (scene.loaded_ && &scene != kept_.get()) active_ = &scene;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : loaded_) out.push_back(s.get());
  return out;
}

Scene* SceneManager::FindLoaded(std::string_view name) const {
  // Names need not be unique: two Additive loads of one name give two scenes, and the older one is
  // returned.
  for (const auto& s : loaded_) {
    if (s->name_ == name) return s.get();
  }
  return nullptr;
}

Scene& SceneManager::KeptScene() {
  if (!kept_) kept_.reset(new Scene(world_, std::string(kKeptSceneName)));
  return *kept_;
}

std::vector<Scene*> SceneManager::AllScenes() const {
  std::vector<Scene*> out = LoadedScenes();
  if (kept_) out.push_back(kept_.get());
  return out;
}

Scene& SceneManager::TemplateScene() {
  if (!templates_) {
    templates_.reset(new Scene(world_, "Templates"));
    templates_->inert_ = true;
  }
  return *templates_;
}

Scene& SceneManager::NewScene(std::string name) {
  loaded_.push_back(std::unique_ptr<Scene>(new Scene(world_, std::move(name))));
  return *loaded_.back();
}

void SceneManager::ProcessPending() {
  // Requests made while these run (by a woken component, say) wait for the next frame.
  std::vector<Pending> due = std::move(pending_);
  pending_.clear();
  for (auto& p : due) {
    if (p.load && --p.framesLeft > 0) {
      pending_.push_back(std::move(p));  // a slower load: still on its way
    } else if (p.load) {
      PerformLoad(p);
    } else {
      PerformUnload(p);
    }
  }
}

void SceneManager::PerformLoad(Pending& p) {
  auto it = builders_.find(p.name);
  if (it == builders_.end()) {
    std::string error = "scene \"" + p.name + "\" is not registered";
    world_.Log().Error(error);
    p.loadOp.Fail(std::move(error));
    return;
  }
  bool first = !firstLoadDone_;
  // An unknown name has returned by now and does not use up the first load. A build that fails
  // does, and both events are still raised for it.
  firstLoadDone_ = true;
  if (first) world_.BeforeFirstSceneLoad().Raise();

  if (p.mode == LoadSceneMode::Single) {
    while (!loaded_.empty()) Unload(*loaded_.back());
  }
  Scene& scene = NewScene(p.name);
  if (p.mode == LoadSceneMode::Single || !active_) active_ = &scene;

  // Replacing this name's entry would otherwise destroy the function while it runs.
  SceneBuilder builder = it->second;  // the builder may register scenes itself
  std::string error;
  {
    World::WakeBatch batch(world_);
    Scene* outer = std::exchange(building_, &scene);
    try {
      builder(scene);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    building_ = outer;
    if (!error.empty()) {
      // Nothing of a failed build wakes.
      while (!scene.roots_.empty()) world_.DestroyNow(*scene.roots_.back());
    }
  }
  if (!error.empty()) {
    // A failed Single load usually leaves no scene at all: active_ becomes null and the next
    // ActiveScene call makes a new initial scene. After a failed Additive load the earlier scenes
    // stay.
    Unload(scene);
    std::string message = "scene \"" + p.name + "\" failed to build: " + error;
    world_.Log().Error(message);
    p.loadOp.Fail(std::move(message));
  } else {
    p.loadOp.Succeed(&scene);
  }
  if (first) world_.AfterFirstSceneLoad().Raise();
}

void SceneManager::PerformUnload(Pending& p) {
  // The pointer is only compared until it is found among the loaded scenes. Of two queued unloads
  // of one scene, the first succeeds and the second fails here.
  auto it = std::find_if(loaded_.begin(), loaded_.end(),
                         [&](const auto& s) { return s.get() == p.scene; });
  if (it == loaded_.end()) {
    p.unloadOp.Fail("scene \"" + p.name + "\" is not loaded");
    return;
  }
  Unload(*p.scene);
  p.unloadOp.Succeed(true);
}

void SceneManager::Unload(Scene& scene) {
  while (!scene.roots_.empty()) world_.DestroyNow(*scene.roots_.back());
  auto it = std::find_if(loaded_.begin(), loaded_.end(),
                         [&](const auto& s) { return s.get() == &scene; });
  if (it == loaded_.end()) return;
  scene.loaded_ = false;
  // Moved rather than freed, so references to the scene outlast this call.
  unloaded_.push_back(std::move(*it));
  loaded_.erase(it);
  if (active_ == &scene) active_ = loaded_.empty() ? nullptr : loaded_.front().get();
}

void SceneManager::DestroyAll() {
  // Steps run during teardown may create objects; repeat until the scenes stay empty.
  for (int round = 0; round < 16; ++round) {
    bool any = false;
    // Gathered anew each round, because a teardown step may add a scene, for example through
    // KeptScene.
    std::vector<Scene*> scenes = AllScenes();
    if (templates_) scenes.push_back(templates_.get());
    for (Scene* s : scenes) {
      while (!s->roots_.empty()) {
        any = true;
        world_.DestroyNow(*s->roots_.back());
      }
    }
    world_.FlushDestroyed();
    if (!any) break;
  }
}

}  // namespace Zuq::Engine
