#pragma once

// The world owns every scene object, scene, routine, service and per-kind static of one run, so
// each test builds a fresh one. It runs frames in a fixed order (World::Step):
//   1. clock: frame count, game time, real time
//   2. platform poll: frame hooks of FramePhase::PlatformPoll, then pending scene loads
//   3. physics steps at the fixed step: OnPhysicsStep, then FramePhase::PhysicsStep hooks
//   4. first frames, in order, until none are pending
//   5. FramePhase::BeforeFrame hooks (the UI event system)
//   6. OnFrame
//   7. routine pass
//   8. FramePhase::BeforeLateFrame hooks, then OnLateFrame
//   9. destroy flush
//  10. end-of-frame routine pass, then FramePhase::EndOfFrame hooks
//  11. destroy flush; memory of destroyed objects is freed
// Main thread only, except EngineLog and RealTimeLoop::RequestStop.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/settings_asset.h"
#include "engine/time.h"

namespace Zuq::Engine {

enum class FramePhase { PlatformPoll, PhysicsStep, BeforeFrame, BeforeLateFrame, EndOfFrame };

struct WorldOptions {
  // The source of real time; a FakeClock, advanced by each step, when none is given.
  std::unique_ptr<IClock> clock;
  // Where stored preferences live; in memory when none is given.
  std::unique_ptr<IPreferenceStore> preferences;
  TimeSpan fixedDeltaTime = TimeSpan::FromMilliseconds(20);
  // Physics steps run per frame at most; a longer frame drops the rest.
  int maxPhysicsStepsPerFrame = 8;
  int targetFrameRate = 60;
};

namespace detail {

// Objects keyed by type, destroyed in reverse order of insertion.
class TypeStore {
 public:
  TypeStore() = default;
  TypeStore(const TypeStore&) = delete;
  TypeStore& operator=(const TypeStore&) = delete;
  ~TypeStore() { Clear(); }

  template <class T>
  T* Find() const {
    for (const auto& e : entries_) {
      if (e.type == typeid(T)) return static_cast<T*>(e.object);
    }
    return nullptr;
  }
  template <class T>
  T& Put(std::unique_ptr<T> object) {
    T* raw = object.release();
    for (auto& e : entries_) {
      if (e.type == typeid(T)) {
        void* old = e.object;
        auto deleter = e.deleter;
        e.object = raw;
        e.deleter = [](void* p) { delete static_cast<T*>(p); };
        deleter(old);
        return *raw;
      }
    }
    entries_.push_back({typeid(T), raw, [](void* p) { delete static_cast<T*>(p); }});
    return *raw;
  }
  void Clear() {
    while (!entries_.empty()) {
      Entry e = entries_.back();
      entries_.pop_back();
      e.deleter(e.object);
    }
  }

 private:
  struct Entry {
    std::type_index type;
    void* object;
    void (*deleter)(void*);
  };
  std::vector<Entry> entries_;
};

}  // namespace detail

class World {
 public:
  World();
  explicit World(WorldOptions options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The newest world alive on this thread; for code that has no component to ask (per-kind
  // registries, say). std::logic_error when there is none.
  static World& Current();
  static World* CurrentOrNull();

  // ---- frames
  // Runs one frame of `dt` game time. Not re-entrant: a call from inside a frame is refused with
  // std::logic_error.
  void Step(TimeSpan dt = kDefaultFrame);
  void StepFrames(int frames, TimeSpan dt = kDefaultFrame);
  // Steps until `done()` holds (tested before each frame and after the last); false when it
  // still does not after `maxFrames` frames.
  bool StepUntil(const std::function<bool()>& done, int maxFrames, TimeSpan dt = kDefaultFrame);
  // Steps until at least `seconds` of game time have passed.
  void StepSeconds(double seconds, TimeSpan dt = kDefaultFrame);
  const FrameTime& Time() const { return time_; }
  IClock& Clock() const { return *clock_; }
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
  // Asks the program's loop to end after the current frame.
  void RequestQuit() { quitRequested_ = true; }
  bool IsQuitRequested() const { return quitRequested_; }
  // True while the world is being torn down.
  bool IsQuitting() const { return quitting_; }
  bool IsInFrame() const { return inFrame_; }
  // Hooks for services (input, HTTP, UI events...) at fixed points of the frame.
  Event<>& FrameHook(FramePhase phase) { return hooks_[static_cast<int>(phase)]; }
  // Raised just before the first scene load is performed, and just after its objects woke.
  Event<>& BeforeFirstSceneLoad() { return beforeFirstSceneLoad_; }
  Event<>& AfterFirstSceneLoad() { return afterFirstSceneLoad_; }

  // ---- objects
  // A new active object under `parent`, or at the root of the active scene.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Destroys at the end of the frame (the next destroy flush); until then it is still found
  // and still runs. Destroying twice is harmless.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  void Destroy(Object& object);
  // Runs the destruction now (OnDisabled, OnDestroyed; handles read empty); the memory is
  // freed at the end of the frame, so a component may destroy itself inside its own steps.
  void DestroyImmediate(SceneObject& object);
  void DestroyImmediate(Component& component);
  void DestroyImmediate(Object& object);
  // Moves the root of `object`'s hierarchy to the scene of kept objects.
  void KeepAcrossSceneLoads(SceneObject& object);

  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Scene* s : scenes_->AllScenes()) {
      for (SceneObject* root : s->RootObjects()) {
        auto found = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), found.begin(), found.end());
      }
    }
    return out;
  }
  template <class T>
  T* FindFirstObjectOfType(bool includeInactive = false) const {
    for (Scene* s : scenes_->AllScenes()) {
      for (SceneObject* root : s->RootObjects()) {
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
      }
    }
    return nullptr;
  }
  // Root objects first, then their descendants, across every scene; the first of that name.
  SceneObject* FindObject(std::string_view name) const;

  // Loads a settings asset: made, named and enabled now; destroyed by UnloadSettingsAsset or,
  // in reverse order of loading, when the world is torn down.
  template <class T, class... A>
  T& LoadSettingsAsset(std::string name, A&&... args) {
    static_assert(std::is_base_of_v<SettingsAsset, T>, "settings assets derive from SettingsAsset");
    auto asset = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *asset;
    asset->SetName(std::move(name));
    AddSettingsAsset(std::move(asset));
    return ref;
  }
  void UnloadSettingsAsset(SettingsAsset& asset);
  // The loaded settings assets of a kind, in load order.
  template <class T>
  std::vector<T*> FindSettingsAssets() const {
    std::vector<T*> out;
    for (const auto& a : assets_) {
      if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
    }
    return out;
  }

  // ---- services
  SceneManager& Scenes() { return *scenes_; }
  Scheduler& Routines() { return *scheduler_; }
  EngineLog& Log() { return log_; }
  // Unsaved changes are saved when the world is torn down.
  Preferences& Prefs() { return *prefs_; }
  Random& Rng() { return rng_; }

  // Per-kind static storage, made on first use and destroyed with the world.
  template <class T>
  T& Statics() {
    if (T* t = statics_.Find<T>()) return *t;
    return statics_.Put(std::make_unique<T>());
  }
  // Services are set by the program or the test (a fake HTTP, say) and looked up by type.
  template <class T>
  T& SetService(std::unique_ptr<T> service) {
    return services_.Put(std::move(service));
  }
  template <class T>
  T* FindService() const {
    return services_.Find<T>();
  }
  // std::logic_error when the service was never set.
  template <class T>
  T& Service() const {
    if (T* t = services_.Find<T>()) return *t;
    throw std::logic_error("no service " + TypeName<T>() + " in this world");
  }

  // Wakes of components added while a batch is open wait until the outermost batch closes,
  // then run sorted by execution order and creation order. Scene builds use one; so does
  // anything that builds a tree of objects at once.
  class WakeBatch {
   public:
    explicit WakeBatch(World& world) : world_(world) { ++world_.batchDepth_; }
    ~WakeBatch() { world_.EndBatch(); }
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;

   private:
    World& world_;
  };

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Scheduler;

  using OrderKey = std::pair<int, std::uint64_t>;
  static OrderKey KeyOf(const Component& c) { return {c.order_, c.creation_}; }

  SceneObject& CreateObjectIn(Scene& scene, std::string name, SceneObject* parent);
  void AttachComponent(SceneObject& object, std::unique_ptr<Component> component);
  void SetActive(SceneObject& object, bool active);
  void SetEnabled(Component& component, bool enabled);
  void Reparent(SceneObject& object, SceneObject* parent, bool keepWorldPose);
  void MoveToScene(SceneObject& root, Scene& scene);

  void Wake(Component& c);
  void WakeSorted(std::vector<Component*> components);
  void RefreshEnabled(Component& c);
  void ApplyActivation(SceneObject& root, bool active);
  void EndBatch();

  void DestroyNow(SceneObject& object);
  void DestroyNow(Component& component);
  void FlushDestroyed();
  void FreeGraveyard();
  std::unique_ptr<SceneObject> Detach(SceneObject& object);

  template <class F>
  void Call(Component& c, const char* step, F&& f);
  void MergeNewComponents();
  void RunComponentPass(void (Component::*step)(), const char* name);
  void RunFirstFrames();
  void RunPhysics();

  void AssertMainThread() const;
  void AddSettingsAsset(std::unique_ptr<SettingsAsset> asset);
  void CallAsset(SettingsAsset& asset, const char* step, void (SettingsAsset::*call)());

  std::unique_ptr<IClock> clock_;
  FakeClock* fakeClock_ = nullptr;
  std::int64_t startMonotonic_ = 0;
  FrameTime time_;
  TimeSpan physicsAccumulator_{};
  int maxPhysicsSteps_;
  int targetFrameRate_;
  bool quitRequested_ = false;
  bool quitting_ = false;
  bool inFrame_ = false;
  std::thread::id mainThread_;

  EngineLog log_;
  std::unique_ptr<Preferences> prefs_;
  Random rng_;
  std::uint64_t nextCreation_ = 0;
  int batchDepth_ = 0;
  std::vector<Ref<Component>> batch_;
  std::vector<Ref<Component>> pendingFirstFrame_;
  std::vector<Component*> ordered_;        // every component, by (order, creation)
  std::vector<Component*> newComponents_;  // added since the last pass
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<std::unique_ptr<SettingsAsset>> assets_;
  std::vector<std::unique_ptr<SettingsAsset>> deadAssets_;

  Event<> hooks_[5];
  Event<> beforeFirstSceneLoad_;
  Event<> afterFirstSceneLoad_;

  detail::TypeStore statics_;
  detail::TypeStore services_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
};

}  // namespace Zuq::Engine
