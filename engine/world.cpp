/*
 * Runs the life of scene objects and their components: creation, waking, enabling, frame steps,
 * moving between parents and scenes, and destruction. A component is attached, woken once its
 * object is active, enabled, given its first frame and then called in passes ordered by execution
 * order and creation number. RefreshEnabled turns the various flags into the single liveEnabled_
 * state that the passes test. Destruction has two stages: the callbacks run and handles are
 * emptied first, and the memory waits in the graveyard lists until the frame ends, so raw pointers
 * held during a frame stay usable. Exceptions from component and asset callbacks are logged and do
 * not stop the frame.
 */
#include "engine/world.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace Zuq::Engine {

namespace {

// The worlds alive on this thread, oldest first; Current() is the newest.
thread_local std::vector<World*> tWorlds;

// Pre-order list of `root` and its descendants.
void Collect(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (std::size_t i = 0; i < root.transform().ChildCount(); ++i) {
    Collect(root.transform().Child(i).sceneObject(), out);
  }
}

}  // namespace

World::World() : World(WorldOptions{}) {}

World::World(WorldOptions options)
    : clock_(std::move(options.clock)),
      maxPhysicsSteps_(options.maxPhysicsStepsPerFrame),
      targetFrameRate_(options.targetFrameRate),
      mainThread_(std::this_thread::get_id()) {
  if (!clock_) clock_ = std::make_unique<FakeClock>();
  // Null for any other kind of clock. A FakeClock passed in by the caller is recognised too, and
  // Step advances it just like the default one.
  fakeClock_ = dynamic_cast<FakeClock*>(clock_.get());
  // Real time is reported relative to this reading: a clock at 5000 ticks here and 5300 later
  // gives 300.
  startMonotonic_ = clock_->MonotonicTicks();
  time_.fixedDeltaTime = options.fixedDeltaTime;
  if (!options.preferences) options.preferences = std::make_unique<MemoryPreferenceStore>();
  prefs_ = std::make_unique<Preferences>(std::move(options.preferences), log_);
  scheduler_ = std::make_unique<Scheduler>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  // Registered last, so Current() does not return a world whose services are not built yet.
  tWorlds.push_back(this);
}

World::~World() {
  // Set before any callback runs, so teardown code can tell through IsQuitting() that the world is
  // going away.
  quitting_ = true;
  // Routines go before their hosts, then every object with its steps, then the services and
  // statics those steps may still have used.
  scheduler_->StopAll();
  scenes_->DestroyAll();
  // OnDisabled and OnDestroyed may have started new routines during DestroyAll; these are stopped
  // as well.
  scheduler_->StopAll();
  while (!assets_.empty()) UnloadSettingsAsset(*assets_.back());
  FreeGraveyard();
  // These lists hold raw pointers, which must not outlive the components.
  ordered_.clear();
  newComponents_.clear();
  // Saved after the destruction callbacks, so preferences changed in them are stored too.
  if (prefs_->HasUnsavedChanges()) prefs_->Save();
  services_.Clear();
  statics_.Clear();
  // Removed by value, not popped, because worlds need not be destroyed in reverse order of
  // creation. Until here Current() can still find this world from teardown code.
  std::erase(tWorlds, this);
}

World& World::Current() {
  if (tWorlds.empty()) throw std::logic_error("no world on this thread");
  return *tWorlds.back();
}

World* World::CurrentOrNull() {
  return tWorlds.empty() ? nullptr : tWorlds.back();
}

void World::AssertMainThread() const {
  assert(std::this_thread::get_id() == mainThread_ && "engine used off its main thread");
}

// ---------------------------------------------------------------- frames

void World::Step(TimeSpan dt) {
  AssertMainThread();
  if (inFrame_) throw std::logic_error("World::Step called from inside a frame");
  // A negative frame time counts as zero, so game time never runs backwards.
  if (dt.ticks < 0) dt = TimeSpan{};
  inFrame_ = true;
  // Clears the flag on every way out, including an exception from a hook; otherwise each later
  // Step would be refused.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inFrame_};

  // 1. clock
  if (fakeClock_) fakeClock_->Advance(dt);
  ++time_.frameCount;
  time_.deltaTime = dt;
  time_.time += dt;
  time_.realtimeSinceStartup = TimeSpan{clock_->MonotonicTicks() - startMonotonic_};

  // 2. platform poll
  FrameHook(FramePhase::PlatformPoll).Raise();
  scenes_->ProcessPending();

  // 3. physics
  physicsAccumulator_ += dt;
  // Runs before the first frames, so a component still waiting for OnFirstFrame gets no physics
  // step in this frame.
  RunPhysics();

  // 4. first frames
  RunFirstFrames();

  // 5-6. per-frame calls
  FrameHook(FramePhase::BeforeFrame).Raise();
  RunComponentPass(&Component::OnFrame, "OnFrame");

  // 7. routines
  scheduler_->RunFramePass();

  // 8. late calls
  FrameHook(FramePhase::BeforeLateFrame).Raise();
  RunComponentPass(&Component::OnLateFrame, "OnLateFrame");

  // 9. destroy flush
  FlushDestroyed();

  // 10. end of frame
  scheduler_->RunEndOfFramePass();
  FrameHook(FramePhase::EndOfFrame).Raise();

  // 11.
  FlushDestroyed();
  // The only release of memory within a frame, placed after the last callbacks, so a component
  // destroyed earlier in the frame can still return from its own step.
  FreeGraveyard();
}

void World::StepFrames(int frames, TimeSpan dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

bool World::StepUntil(const std::function<bool()>& done, int maxFrames, TimeSpan dt) {
  for (int i = 0; i < maxFrames; ++i) {
    // With `maxFrames` of 3 the condition is tested up to four times: before each frame and once
    // after the last. With 0 it is tested once and no frame runs.
    if (done()) return true;
    Step(dt);
  }
  return done();
}

void World::StepSeconds(double seconds, TimeSpan dt) {
  // With a zero or negative frame time the game clock would not advance and the loop below would
  // never end.
  if (dt.ticks <= 0) throw std::invalid_argument("StepSeconds needs a positive frame time");
  // Counted from the current game time and rounded up to whole frames: 0.1 seconds at 40 ms per
  // frame takes three frames and ends at 120 ms.
  TimeSpan end = time_.time + TimeSpan::FromSeconds(seconds);
  while (time_.time < end) Step(dt);
}

void World::RunPhysics() {
  TimeSpan fixed = time_.fixedDeltaTime;
  // A step of zero could never drain the accumulator, so physics is simply off.
  if (fixed.ticks <= 0) return;
  int steps = 0;
  while (physicsAccumulator_ >= fixed) {
    if (steps == maxPhysicsSteps_) {
      // Drops the whole steps that do not fit but keeps the fraction. With a 20 ms step and a
      // limit of 8, a 250 ms frame runs 160 ms of physics; of the 90 ms left, 80 are dropped and
      // 10 carry over to the next frame.
      physicsAccumulator_ = TimeSpan{physicsAccumulator_.ticks % fixed.ticks};
      break;
    }
    physicsAccumulator_ -= fixed;
    ++steps;
    RunComponentPass(&Component::OnPhysicsStep, "OnPhysicsStep");
    FrameHook(FramePhase::PhysicsStep).Raise();
  }
}

template <class F>
void World::Call(Component& c, const char* step, F&& f) {
  try {
    f();
  } catch (...) {
    // Logged and swallowed, so one failing component does not keep the others from their turn. `c`
    // is still readable even if it destroyed itself, because its memory is held in the graveyard.
    log_.Error(TypeName(typeid(c)) + "." + step + " on \"" + c.Name() +
               "\" failed: " + DescribeError(std::current_exception()));
  }
}

void World::MergeNewComponents() {
  if (newComponents_.empty()) return;
  // Keys are unique through the creation number, and both parts are fixed at attach time, so
  // `ordered_` stays sorted without being sorted again.
  auto byKey = [](Component* a, Component* b) { return KeyOf(*a) < KeyOf(*b); };
  std::sort(newComponents_.begin(), newComponents_.end(), byKey);
  std::size_t middle = ordered_.size();
  ordered_.insert(ordered_.end(), newComponents_.begin(), newComponents_.end());
  newComponents_.clear();
  // Joins two sorted runs: (0,1), (5,2) with the new (0,3) becomes (0,1), (0,3), (5,2).
  std::inplace_merge(ordered_.begin(), ordered_.begin() + static_cast<std::ptrdiff_t>(middle),
                     ordered_.end(), byKey);
}

void World::RunComponentPass(void (Component::*step)(), const char* name) {
  // The list changes only between passes: components added during one wait in newComponents_
  // (they have not had their first frame anyway), and destroyed ones leave it only when the
  // graveyard is freed. A destroyed component is never live-enabled, so it is skipped.
  MergeNewComponents();
  const std::size_t count = ordered_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = ordered_[i];
    // Tested at the component's turn, so one disabled by an earlier component in the same pass is
    // skipped. One enabled after the first-frame phase waits for the next frame's phase before any
    // pass calls it.
    if (!c->liveEnabled_ || !c->firstFrameDone_) continue;
    Call(*c, name, [&] { (c->*step)(); });
  }
}

void World::RunFirstFrames() {
  // Loops because OnFirstFrame may create or enable further components, which get their first
  // frame in this same phase.
  while (!pendingFirstFrame_.empty()) {
    std::vector<Component*> due;
    for (auto& ref : pendingFirstFrame_) {
      if (Component* c = ref.Get()) due.push_back(c);
    }
    // Emptied before the calls, so components queued by them go into the next round.
    pendingFirstFrame_.clear();
    std::sort(due.begin(), due.end(),
              [](Component* a, Component* b) { return KeyOf(*a) < KeyOf(*b); });
    // A component switched off and on again before its first frame is queued twice; sorting by a
    // unique key puts the duplicates side by side.
    due.erase(std::unique(due.begin(), due.end()), due.end());
    for (Component* c : due) {
      // Checked again because an earlier OnFirstFrame may have destroyed or disabled it. A
      // disabled one is not lost: RefreshEnabled queues it again when it is next enabled.
      if (!c->IsAlive() || !c->liveEnabled_ || c->firstFrameDone_) continue;
      c->firstFrameDone_ = true;
      Call(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
  }
}

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  AssertMainThread();
  if (parent) {
    return CreateObjectIn(parent->sceneObject().scene(), std::move(name), &parent->sceneObject());
  }
  return CreateObjectIn(scenes_->ActiveScene(), std::move(name), nullptr);
}

SceneObject& World::CreateObjectIn(Scene& scene, std::string name, SceneObject* parent) {
  // Refused because the parent's subtree was already collected for destruction, and a child added
  // now would miss its callbacks.
  if (parent && parent->destroying_) {
    throw std::logic_error("cannot create \"" + name + "\" under a destroyed object");
  }
  std::unique_ptr<SceneObject> owned(new SceneObject(*this, scene, std::move(name)));
  SceneObject& object = *owned;
  if (parent) {
    object.parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    scene.roots_.push_back(std::move(owned));
  }
  return object;
}

void World::AttachComponent(SceneObject& object, std::unique_ptr<Component> component) {
  AssertMainThread();
  if (object.destroying_) {
    const Component& refused = *component;
    throw std::logic_error("cannot add " + TypeName(typeid(refused)) + " to the destroyed \"" +
                           object.Name() + "\"");
  }
  Component& c = *component;
  c.object_ = &object;
  // Read once; a later change in what ExecutionOrder returns does not move the component.
  c.order_ = c.ExecutionOrder();
  c.creation_ = ++nextCreation_;
  object.components_.push_back(std::move(component));
  // Queued here and not inserted into `ordered_`, since a pass may be walking that list right now.
  newComponents_.push_back(&c);
  if (batchDepth_ > 0) {
    batch_.emplace_back(c);
  } else {
    Wake(c);
  }
}

void World::Wake(Component& c) {
  if (c.woken_ || c.destroying_ || !c.IsAlive() || !c.object_->ActiveInHierarchy() ||
      c.object_->IsTemplate()) {
    return;
  }
  // Set before the callback, so activation changes made inside OnWake cannot wake the component a
  // second time. Until an object is active and not a template, Wake returns early and a later
  // activation tries again.
  c.woken_ = true;
  Call(c, "OnWake", [&] { c.OnWake(); });
  RefreshEnabled(c);
}

void World::WakeSorted(std::vector<Component*> components) {
  std::stable_sort(components.begin(), components.end(),
                   [](Component* a, Component* b) { return KeyOf(*a) < KeyOf(*b); });
  // Handles, not pointers: an early OnWake may destroy a component further down the list, and its
  // handle then reads empty.
  std::vector<Ref<Component>> refs(components.begin(), components.end());
  for (auto& ref : refs) {
    Component* c = ref.Get();
    if (!c) continue;
    // A component woken earlier only needs its enabled state worked out again; OnWake is not
    // repeated.
    if (c->woken_) {
      RefreshEnabled(*c);
    } else if (batchDepth_ > 0) {
      batch_.push_back(ref);
    } else {
      Wake(*c);
    }
  }
}

void World::EndBatch() {
  // Only the outermost batch does the waking; an inner one just lowers the depth.
  if (--batchDepth_ > 0) return;
  std::vector<Component*> due;
  for (auto& ref : batch_) {
    if (Component* c = ref.Get()) due.push_back(c);
  }
  // Emptied before waking, because OnWake may open a new batch that fills the list again.
  batch_.clear();
  WakeSorted(std::move(due));
}

void World::RefreshEnabled(Component& c) {
  // The one place that decides whether a component is live. Callers change a flag and then call
  // this, and nothing happens when the result is the same, so repeated calls are harmless.
  bool want = c.IsAlive() && !c.destroying_ && c.woken_ && c.enabled_ &&
              c.object_->ActiveInHierarchy() && !c.object_->destroying_;
  if (want == c.liveEnabled_) return;
  // Stored before the callback, so a nested change made from OnEnabled or OnDisabled compares
  // against the new state.
  c.liveEnabled_ = want;
  if (want) {
    if (!c.firstFrameDone_) pendingFirstFrame_.emplace_back(c);
    Call(c, "OnEnabled", [&] { c.OnEnabled(); });
  } else {
    Call(c, "OnDisabled", [&] { c.OnDisabled(); });
  }
}

void World::SetEnabled(Component& c, bool enabled) {
  AssertMainThread();
  if (c.enabled_ == enabled) return;
  // On a component not yet woken this only records the wish; Wake applies it after OnWake.
  c.enabled_ = enabled;
  RefreshEnabled(c);
}

void World::SetActive(SceneObject& object, bool active) {
  AssertMainThread();
  if (object.destroying_ || object.activeSelf_ == active) return;
  bool was = object.ActiveInHierarchy();
  object.activeSelf_ = active;
  // Under an inactive parent the object's own flag changes but its state in the hierarchy does
  // not, so no callbacks run until the parent is activated.
  if (object.ActiveInHierarchy() != was) ApplyActivation(object, !was);
}

// `root` has just become active (or inactive) in the hierarchy; so has every descendant not
// held back by an inactive object of its own.
void World::ApplyActivation(SceneObject& root, bool active) {
  std::vector<SceneObject*> affected;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // The root is exempt because its own flag is already off when it is being deactivated. Any
    // other object with its flag off was inactive before and stays so, together with its subtree.
    if (o != &root && !o->activeSelf_) continue;
    affected.push_back(o);
    // Pushed in reverse, so the stack yields children in their sibling order.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      stack.push_back(it->get());
  }
  std::vector<Ref<Component>> components;
  for (SceneObject* o : affected) {
    for (auto& c : o->components_) components.emplace_back(*c);
  }
  if (active) {
    std::vector<Component*> raw;
    for (auto& ref : components) {
      if (Component* c = ref.Get()) raw.push_back(c);
    }
    WakeSorted(std::move(raw));
    return;
  }
  for (auto& ref : components) {
    if (Component* c = ref.Get()) {
      RefreshEnabled(*c);
      // Deactivating an object ends its components' routines, after OnDisabled. SetEnabled by
      // itself does not stop them.
      scheduler_->StopAll(*c);
    }
  }
}

void World::Reparent(SceneObject& object, SceneObject* parent, bool keepWorldPose) {
  AssertMainThread();
  if (object.destroying_) {
    log_.Error("cannot move the destroyed \"" + object.Name() + "\"");
    return;
  }
  if (parent == object.parent_) return;
  // Walks up from the new parent; meeting `object` on the way, or as the parent itself, would
  // close a cycle and cut the subtree off from its scene.
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == &object) {
      throw std::invalid_argument("cannot move \"" + object.Name() + "\" under its own descendant");
    }
  }
  if (parent && parent->destroying_) {
    throw std::logic_error("cannot move \"" + object.Name() + "\" under a destroyed object");
  }
  Transform& t = object.transform_;
  // The world pose is read before the move because it depends on the old parent chain.
  Vec3 position = t.Position();
  Quat rotation = t.Rotation();
  Vec3 scale = t.LossyScale();
  bool was = object.ActiveInHierarchy();

  // Must come before MoveToScene: a root is looked up in the list of the scene it still points to.
  std::unique_ptr<SceneObject> owned = Detach(object);
  Scene& scene = parent ? *parent->scene_ : *object.scene_;
  object.parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(owned));
  } else {
    scene.roots_.push_back(std::move(owned));
  }
  if (object.scene_ != &scene) MoveToScene(object, scene);

  if (keepWorldPose) {
    t.SetPosition(position);
    t.SetRotation(rotation);
    Vec3 parentScale = parent ? parent->transform_.LossyScale() : Vec3::One();
    // An axis on which the parent's scale is zero keeps the world value instead of dividing.
    // Otherwise a world scale of 2 under a parent scaled by 4 becomes a local 0.5.
    auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
    t.localScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                    divide(scale.z, parentScale.z)};
  }
  if (object.ActiveInHierarchy() != was) ApplyActivation(object, !was);
}

void World::MoveToScene(SceneObject& root, Scene& scene) {
  std::vector<SceneObject*> all;
  Collect(root, all);
  for (SceneObject* o : all) o->scene_ = &scene;
}

std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
  auto& siblings = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& p) { return p.get() == &object; });
  assert(it != siblings.end());
  std::unique_ptr<SceneObject> owned = std::move(*it);
  siblings.erase(it);
  // The caller now owns the object and must put it into a new parent, a scene or the graveyard;
  // `scene_` still names the old scene.
  object.parent_ = nullptr;
  return owned;
}

void World::KeepAcrossSceneLoads(SceneObject& object) {
  // Only whole hierarchies can be kept, so a call on a child moves everything under its root as
  // well.
  SceneObject& root = object.transform_.Root().sceneObject();
  Scene& kept = scenes_->KeptScene();
  if (root.scene_ == &kept || root.destroying_) return;
  std::unique_ptr<SceneObject> owned = Detach(root);
  kept.roots_.push_back(std::move(owned));
  MoveToScene(root, kept);
}

SceneObject* World::FindObject(std::string_view name) const {
  for (Scene* s : scenes_->AllScenes()) {
    std::vector<SceneObject*> all;
    // Depth first: the first root's entire subtree is searched before the second root, so a nested
    // match there wins over a later root of the same name. Activity is not tested here.
    for (SceneObject* root : s->RootObjects()) Collect(*root, all);
    for (SceneObject* o : all) {
      if (o->Name() == name) return o;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- settings assets

void World::CallAsset(SettingsAsset& asset, const char* step, void (SettingsAsset::*call)()) {
  try {
    (asset.*call)();
  } catch (...) {
    log_.Error(TypeName(typeid(asset)) + "." + step + " on \"" + asset.Name() +
               "\" failed: " + DescribeError(std::current_exception()));
  }
}

void World::AddSettingsAsset(std::unique_ptr<SettingsAsset> asset) {
  AssertMainThread();
  SettingsAsset& a = *asset;
  a.world_ = this;
  // Stored before OnEnabled runs, so the asset can already be found from its own callback; if that
  // callback throws, the asset stays loaded.
  assets_.push_back(std::move(asset));
  CallAsset(a, "OnEnabled", &SettingsAsset::OnEnabled);
}

void World::UnloadSettingsAsset(SettingsAsset& asset) {
  auto it = std::find_if(assets_.begin(), assets_.end(),
                         [&](const auto& a) { return a.get() == &asset; });
  if (it == assets_.end()) return;
  std::unique_ptr<SettingsAsset> owned = std::move(*it);
  // Taken off the list before OnDestroyed, so a nested unload of the same asset finds nothing and
  // returns.
  assets_.erase(it);
  CallAsset(asset, "OnDestroyed", &SettingsAsset::OnDestroyed);
  asset.MarkDead();
  deadAssets_.push_back(std::move(owned));
}

// ---------------------------------------------------------------- destruction

void World::Destroy(SceneObject& object) {
  // The pending flag keeps an object from being queued twice. Components have no such flag: a
  // second queue entry finds an empty handle at the flush.
  if (object.destroying_ || object.pendingDestroy_) return;
  object.pendingDestroy_ = true;
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component& component) {
  if (component.destroying_) return;
  destroyQueue_.emplace_back(component);
}

void World::Destroy(Object& object) {
  if (auto* o = dynamic_cast<SceneObject*>(&object)) return Destroy(*o);
  if (auto* c = dynamic_cast<Component*>(&object)) return Destroy(*c);
  // Assets are unloaded at once, not at the next flush; only their memory waits for the graveyard.
  if (auto* a = dynamic_cast<SettingsAsset*>(&object)) return UnloadSettingsAsset(*a);
}

void World::DestroyImmediate(SceneObject& object) {
  DestroyNow(object);
}
void World::DestroyImmediate(Component& component) {
  DestroyNow(component);
}

void World::DestroyImmediate(Object& object) {
  if (auto* o = dynamic_cast<SceneObject*>(&object)) return DestroyNow(*o);
  if (auto* c = dynamic_cast<Component*>(&object)) return DestroyNow(*c);
  if (auto* a = dynamic_cast<SettingsAsset*>(&object)) return UnloadSettingsAsset(*a);
}

void World::DestroyNow(SceneObject& object) {
  AssertMainThread();
  if (object.destroying_) return;
  std::vector<SceneObject*> objects;
  Collect(object, objects);
  std::vector<Component*> components;
  for (SceneObject* o : objects) {
    // The whole subtree is marked before any callback, so nested destroy calls return early and
    // nothing can be attached to these objects. It also makes RefreshEnabled see every component
    // as no longer live.
    o->destroying_ = true;
    for (auto& c : o->components_) {
      c->destroying_ = true;
      components.push_back(c.get());
    }
  }
  for (Component* c : components) {
    // Routines stop first, then OnDisabled runs for the whole subtree before the first
    // OnDestroyed, so no component is destroyed while another is still enabled.
    scheduler_->StopAll(*c);
    RefreshEnabled(*c);
  }
  for (Component* c : components) {
    // A component that never woke gets no OnDestroyed, which keeps the two callbacks paired.
    if (c->woken_ && !c->destroyedCalled_) {
      c->destroyedCalled_ = true;
      Call(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
    }
  }
  for (Component* c : components) c->MarkDead();
  for (SceneObject* o : objects) o->MarkDead();
  // Only the top object is moved; it owns its descendants and their components, so they go to the
  // graveyard with it.
  deadObjects_.push_back(Detach(object));
}

void World::DestroyNow(Component& c) {
  AssertMainThread();
  if (c.destroying_) return;
  c.destroying_ = true;
  scheduler_->StopAll(c);
  RefreshEnabled(c);
  if (c.woken_ && !c.destroyedCalled_) {
    c.destroyedCalled_ = true;
    Call(c, "OnDestroyed", [&] { c.OnDestroyed(); });
  }
  c.MarkDead();
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    // Ownership moves to the graveyard instead of ending here, since this may be running inside
    // one of the component's own steps.
    deadComponents_.push_back(std::move(*it));
    list.erase(it);
  }
}

void World::FlushDestroyed() {
  // OnDisabled or OnDestroyed may queue more objects; the loop goes on until none are left, so
  // they go in this same flush.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> due = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : due) {
      if (Object* o = ref.Get()) DestroyImmediate(*o);
    }
  }
}

void World::FreeGraveyard() {
  // Every destroyed component is in the graveyard, so the pass lists drop exactly the dead
  // ones before their memory goes.
  if (!deadObjects_.empty() || !deadComponents_.empty()) {
    auto dead = [](const Component* c) { return !c->IsAlive(); };
    std::erase_if(ordered_, dead);
    std::erase_if(newComponents_, dead);
  }
  while (!deadObjects_.empty() || !deadComponents_.empty()) {
    // Moved into locals that die at the end of each round, so anything a destructor adds to the
    // lists is picked up by the next round.
    auto objects = std::move(deadObjects_);
    auto components = std::move(deadComponents_);
    deadObjects_.clear();
    deadComponents_.clear();
  }
  deadAssets_.clear();
  // Scenes go after the objects, which may still point to them.
  scenes_->unloaded_.clear();
}

}  // namespace Zuq::Engine
