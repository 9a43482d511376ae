/*
 * Checks when a World wakes, runs, disables and destroys its components, and how it loads scenes,
 * holds per-world state and answers lookups. Many tests share one pattern: probes append lines
 * such as "a:wake" to a Journal, the test drives the world with Step, and the recorded lines are
 * compared in exact order. Clearing the journal partway drops the set-up lines, so the next check
 * sees just the calls made by the action under test. Hooks such as onWake and onFrame let a test
 * destroy, throw or step from inside a callback.
 */
#include "engine/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/test_support.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::Journal;
using Testing::Probe;

// ---------------------------------------------------------------- start-up order

TEST(StartUpOrder, WakesByExecutionOrderThenCreationOrderAndFirstFramesPrecedeFrames) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  // Kinds of every start-up order, created out of order across three objects.
  world.Scenes().Register("Start", [&](Scene& scene) {
    SceneObject& a = scene.CreateObject("A");
    a.AddComponent<Probe>(j, "plain1", 0);
    a.AddComponent<Probe>(j, "late", 100);
    a.AddComponent<Probe>(j, "base1", -100);
    SceneObject& b = scene.CreateObject("B");
    b.AddComponent<Probe>(j, "director", -300);
    b.AddComponent<Probe>(j, "video", -50);
    b.AddComponent<Probe>(j, "texts", -101);
    SceneObject& c = scene.CreateObject("C");
    c.AddComponent<Probe>(j, "target", -200);
    c.AddComponent<Probe>(j, "plain2", 0);
    c.AddComponent<Probe>(j, "base2", -100);
    EXPECT_THAT(j.lines, IsEmpty()) << "nothing wakes while the scene is being built";
  });
  // The load is only queued here; the builder and the wakes run inside the Step below.
  auto load = world.Scenes().LoadAsync("Start");
  world.Step();
  ASSERT_TRUE(load.Succeeded());

  // Sorted by order number: -300, -200, -101, -100, -100, -50, 0, 0, 100. The ties fall back to
  // creation order, so base1 on A precedes base2 on C, and plain1 precedes plain2, whichever
  // object they sit on.
  EXPECT_THAT(j.Only(":wake"),
              ElementsAre("director:wake", "target:wake", "texts:wake", "base1:wake", "base2:wake",
                          "video:wake", "plain1:wake", "plain2:wake", "late:wake"));
  EXPECT_THAT(j.Only(":first"), ElementsAre("director:first", "target:first", "texts:first",
                                            "base1:first", "base2:first", "video:first",
                                            "plain1:first", "plain2:first", "late:first"));
  // Each component is enabled right after it wakes; every wake precedes every first frame,
  // and every first frame the first per-frame call.
  EXPECT_EQ(j.IndexOf("director:enabled"), j.IndexOf("director:wake") + 1);
  // "late" is last in wake order and "director" first in first-frame order, so comparing these two
  // stands for all nine components. The next line does the same for first frames against per-frame
  // calls.
  EXPECT_LT(j.IndexOf("late:enabled"), j.IndexOf("director:first"));
  EXPECT_LT(j.IndexOf("late:first"), j.IndexOf("director:frame"));
}

TEST(StartUpOrder, AnObjectAddedOutsideASceneBuildWakesInsideAddComponent) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& o = world.CreateObject("O");
  o.AddComponent<Probe>(j, "p");
  // No scene build is in progress to hold the wake back, so both lines exist before any Step. The
  // first-frame call still waits for one.
  EXPECT_THAT(j.lines, ElementsAre("p:wake", "p:enabled"));
  world.Step();
  EXPECT_THAT(j.Only(":first"), ElementsAre("p:first"));
}

TEST(StartUpOrder, AComponentDestroyedInItsOwnWakeIsSafe) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  Ref<Probe> doomed;
  world.Scenes().Register("S", [&](Scene& scene) {
    SceneObject& o = scene.CreateObject("O");
    Probe& first = o.AddComponent<Probe>(j, "doomed", -100);
    // The order -100 makes this probe wake before "next", so its removal happens while the wake
    // pass still has a component to reach. A pass that lost its place would skip "next" or touch
    // the destroyed probe.
    first.onWake = [&](Probe& self) { self.world().DestroyImmediate(self); };
    doomed = first;
    o.AddComponent<Probe>(j, "next", 0);
  });
  world.Scenes().LoadAsync("S");
  world.Step();
  // A second frame shows that "next" gets its first-frame call once only, and that the destroyed
  // probe does not turn up later.
  world.Step();
  EXPECT_FALSE(doomed);
  // Destroyed before it was enabled: no enable/disable pair, no first frame, no frames.
  EXPECT_THAT(j.lines,
              ElementsAre("doomed:wake", "doomed:destroyed", "next:wake", "next:enabled",
                          "next:first", "next:frame", "next:late", "next:frame", "next:late"));
}

TEST(StartUpOrder, AnInactiveObjectWakesWhenActivatedAndADisabledComponentWaitsForItsFirstFrame) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& parent = world.CreateObject("Parent");
  parent.SetActive(false);
  SceneObject& child = world.CreateObject("Child", &parent.transform());
  // Added in the reverse of execution order, so that the wake order checked below can come from
  // the numbers -5 and 5 alone, not from the order of adding.
  Probe& late = child.AddComponent<Probe>(j, "b", 5);
  Probe& early = child.AddComponent<Probe>(j, "a", -5);
  early.SetEnabled(false);
  world.Step();
  EXPECT_THAT(j.lines, IsEmpty());

  parent.SetActive(true);
  // Activating the parent wakes the child's components at once, without a Step. "a" wakes although
  // it is disabled, but has no enabled line: waking depends on the object being active, enabling
  // on the component too.
  EXPECT_THAT(j.lines, ElementsAre("a:wake", "b:wake", "b:enabled"));
  world.Step();
  EXPECT_THAT(j.Only(":first"), ElementsAre("b:first"));
  // The first-frame call is owed to "a" until it is enabled; it then comes in the next Step, and
  // "b" does not get a second one.
  early.SetEnabled(true);
  world.Step();
  EXPECT_THAT(j.Only(":first"), ElementsAre("b:first", "a:first"));
  EXPECT_TRUE(late.IsActiveAndEnabled());
}

// ---------------------------------------------------------------- destruction

TEST(Destruction, DeferredDestroyKeepsTheObjectUntilTheFrameFlushThenHandlesReadEmpty) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& o = world.CreateObject("O");
  SceneObject& child = world.CreateObject("Child", &o.transform());
  Probe& p = o.AddComponent<Probe>(j, "p");
  Probe& c = child.AddComponent<Probe>(j, "c");
  // Handles to both objects and both components, so the test can tell that destroying the parent
  // also empties the ones pointing into its child.
  Ref<SceneObject> object(o), childRef(child);
  Ref<Probe> probe(p), childProbe(c);
  world.Step();
  j.lines.clear();

  // Destroy only marks the object, so the handle and the type lookup must still find it later in
  // the same callback.
  p.onFrame = [&](Probe& self) {
    self.world().Destroy(self.sceneObject());
    EXPECT_TRUE(object) << "still reachable in the frame that destroyed it";
    EXPECT_EQ(self.world().FindFirstObjectOfType<Probe>(), &self);
  };
  world.Step();
  // The doomed pair finishes the frame, late calls included, before the flush. The flush then runs
  // in two passes over the tree: every disable comes before the first destroy, so in OnDisabled
  // the whole tree is still there.
  EXPECT_THAT(j.lines, ElementsAre("p:frame", "c:frame", "p:late", "c:late", "p:disabled",
                                   "c:disabled", "p:destroyed", "c:destroyed"));
  EXPECT_FALSE(object);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(childProbe);
  // The argument true includes inactive components, so an empty answer means the probes are gone
  // and not merely hidden.
  EXPECT_EQ(world.FindFirstObjectOfType<Probe>(true), nullptr);
  world.Step();  // nothing left to run, and nothing freed twice
}

TEST(Destruction, DestroyingAComponentLeavesItsObjectAndSiblings) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& o = world.CreateObject("O");
  Probe& a = o.AddComponent<Probe>(j, "a");
  o.AddComponent<Probe>(j, "b");
  world.DestroyImmediate(a);
  // Checked before any Step: DestroyImmediate takes the component off its object during the call,
  // without waiting for the frame flush.
  EXPECT_EQ(o.ComponentCount(), 1u);
  EXPECT_EQ(o.GetComponent<Probe>()->Label(), "b");
  world.Step();
  EXPECT_THAT(j.Only(":first"), ElementsAre("b:first"));
}

// ---------------------------------------------------------------- activation

TEST(Activation, DeactivatingCallsOnDisabledDownTheTreeButSparesChildrenAlreadyInactive) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& root = world.CreateObject("Root");
  SceneObject& on = world.CreateObject("On", &root.transform());
  SceneObject& off = world.CreateObject("Off", &root.transform());
  root.AddComponent<Probe>(j, "root");
  on.AddComponent<Probe>(j, "on");
  off.AddComponent<Probe>(j, "off");
  // Switched off by itself before the root is, so its own flag is false. It must therefore stay
  // silent both when the root goes off and when it comes back.
  off.SetActive(false);
  j.lines.clear();

  root.SetActive(false);
  EXPECT_THAT(j.lines, ElementsAre("root:disabled", "on:disabled"));
  EXPECT_FALSE(on.ActiveInHierarchy());
  // "On" keeps its own flag while the parent hides it; that flag is what brings it back when the
  // root is activated again.
  EXPECT_TRUE(on.ActiveSelf());
  j.lines.clear();
  root.SetActive(true);
  EXPECT_THAT(j.lines, ElementsAre("root:enabled", "on:enabled"));
}

TEST(Activation, ReparentingUnderAnInactiveParentDisables) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& hidden = world.CreateObject("Hidden");
  hidden.SetActive(false);
  SceneObject& o = world.CreateObject("O");
  o.AddComponent<Probe>(j, "p");
  // The move changes whether the object is active in its hierarchy, so the disable comes from
  // inside SetParent, with no SetActive call on the object itself.
  o.transform().SetParent(&hidden.transform());
  EXPECT_THAT(j.lines, ElementsAre("p:wake", "p:enabled", "p:disabled"));
  // "O" is already a child of "Hidden", so this would close a cycle, and SetParent refuses it with
  // an exception.
  EXPECT_THROW(hidden.transform().SetParent(&o.transform()), std::invalid_argument);
}

// ---------------------------------------------------------------- frame order

TEST(FrameOrder, PhysicsStepsFollowTheFixedStep) {
  WorldOptions options;
  options.fixedDeltaTime = TimeSpan::FromMilliseconds(20);
  Journal j;
  World world(std::move(options));
  world.CreateObject("O").AddComponent<Probe>(j, "p").recordPhysics = true;
  world.Step();  // the first frame: physics waits for the first-frame call
  j.lines.clear();
  world.StepFrames(60);  // one second more at 60 fps
  // Sixty frames of 166667 ticks make 10000020 ticks, just over one second, and a 20 ms step of
  // 200000 ticks fits into that 50 times. Frames and physics steps therefore do not pair up one to
  // one.
  EXPECT_EQ(j.Only(":physics").size(), 50u);
}

TEST(FrameOrder, AnExceptionInOneComponentIsLoggedAndTheOthersStillRun) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& o = world.CreateObject("Thrower");
  // Ordered ahead of "good", so the throw happens while another component is still waiting for its
  // turn in the same pass.
  Probe& bad = o.AddComponent<Probe>(j, "bad", -1);
  o.AddComponent<Probe>(j, "good");
  bad.onFrame = [](Probe&) { throw std::runtime_error("boom"); };
  world.Step();
  EXPECT_THAT(j.Only(":frame"), ElementsAre("bad:frame", "good:frame"));
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "OnFrame on \"Thrower\" failed: boom"));
}

TEST(FrameOrder, StepFromInsideAFrameIsRefused) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  Probe& p = world.CreateObject("O").AddComponent<Probe>(j, "p");
  // The inner call ends as a logged error, while the outer Step that runs this callback returns
  // normally.
  p.onFrame = [](Probe& self) { self.world().Step(); };
  world.Step();
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "from inside a frame"));
}

TEST(FrameOrder, TimeAdvancesByEachStep) {
  World world;
  world.StepFrames(3);
  EXPECT_EQ(world.Time().frameCount, 3);
  EXPECT_EQ(world.Time().time, TimeSpan::FromTicks(3 * 166667));
  EXPECT_EQ(world.Time().deltaTime, kDefaultFrame);
  EXPECT_EQ(world.Time().realtimeSinceStartup, world.Time().time) << "the fake clock follows";
  world.StepSeconds(1.0);
  // Seconds are compared as doubles, so 1e-9 absorbs rounding. The three frames already stepped
  // count towards the total.
  EXPECT_GE(world.Time().Seconds(), 1.0 + 3 * kDefaultFrame.TotalSeconds() - 1e-9);
  int frames = 0;
  // The condition turns true on its sixth evaluation, within the limit of 10. The next call has a
  // condition that never holds, so it gives up at its limit and returns false.
  EXPECT_TRUE(world.StepUntil([&] { return ++frames > 5; }, 10));
  EXPECT_FALSE(world.StepUntil([] { return false; }, 2));
}

// ---------------------------------------------------------------- scenes

TEST(Scenes, SingleLoadReplacesAdditiveKeepsAndKeptObjectsSurvive) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  world.Scenes().Register("One",
                          [&](Scene& s) { s.CreateObject("one").AddComponent<Probe>(j, "one"); });
  world.Scenes().Register("Two",
                          [&](Scene& s) { s.CreateObject("two").AddComponent<Probe>(j, "two"); });
  world.Scenes().Register("Extra", [&](Scene& s) { s.CreateObject("extra"); });
  int before = 0, after = 0;
  world.BeforeFirstSceneLoad().Add([&] { ++before; });
  // The handler runs after the first scene's objects have woken, which is why "one:wake" is
  // already recorded. Three scenes load in this test, yet both counters must end at 1.
  world.AfterFirstSceneLoad().Add([&] {
    ++after;
    EXPECT_THAT(j.Only(":wake"), ElementsAre("one:wake"));
  });

  world.Scenes().LoadAsync("One");
  world.Step();
  // Made a child of "one" so that keeping it has to take the whole tree along, not just this
  // object.
  SceneObject& keeper = world.CreateObject("keeper", &world.FindObject("one")->transform());
  keeper.AddComponent<Probe>(j, "keeper");
  world.KeepAcrossSceneLoads(keeper);  // its root goes: "one" with it
  world.CreateObject("loose");
  // An additive load leaves "One" both loaded and active, so two scenes are listed afterwards.
  world.Scenes().LoadAsync("Extra", LoadSceneMode::Additive);
  world.Step();
  EXPECT_EQ(world.Scenes().LoadedScenes().size(), 2u);
  EXPECT_EQ(&world.Scenes().ActiveScene(), world.Scenes().FindLoaded("One"));

  // The default mode replaces every loaded scene: "loose" and "extra" go with theirs, while the
  // kept tree now lives in a scene that LoadedScenes does not count.
  world.Scenes().LoadAsync("Two");
  world.Step();
  EXPECT_EQ(world.FindObject("loose"), nullptr);
  EXPECT_EQ(world.FindObject("extra"), nullptr);
  ASSERT_NE(world.FindObject("keeper"), nullptr);
  EXPECT_NE(world.FindObject("two"), nullptr);
  EXPECT_EQ(world.Scenes().LoadedScenes().size(), 1u);
  EXPECT_EQ(&world.FindObject("keeper")->scene(), &world.Scenes().KeptScene());
  // The two probes that could have reported a destroy, "one" and "keeper", sit in the kept tree;
  // "loose" and "extra" carry no probe.
  EXPECT_THAT(j.Only(":destroyed"), IsEmpty());
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);

  world.Scenes().UnloadAsync(*world.Scenes().FindLoaded("Two"));
  world.Step();
  EXPECT_EQ(world.FindObject("two"), nullptr);
  EXPECT_TRUE(world.Scenes().LoadedScenes().empty());
  EXPECT_EQ(world.CreateObject("fresh").scene().Name(), "Untitled") << "a new scene takes them";
}

TEST(Scenes, AnUnknownSceneFailsItsOperationAndABuilderErrorLeavesNothingAwake) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  world.Scenes().Register("Broken", [&](Scene& s) {
    // Created before the throw, so a half-built scene really exists and has to be discarded.
    s.CreateObject("half").AddComponent<Probe>(j, "half");
    throw std::runtime_error("bad data");
  });
  auto missing = world.Scenes().LoadAsync("Nowhere");
  auto broken = world.Scenes().LoadAsync("Broken", LoadSceneMode::Additive);
  EXPECT_FALSE(missing.IsDone());
  world.Step();
  EXPECT_TRUE(missing.IsDone());
  EXPECT_FALSE(missing.Succeeded());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "scene \"Nowhere\" is not registered"));
  EXPECT_FALSE(broken.Succeeded());
  EXPECT_THAT(broken.Error(), ::testing::HasSubstr("bad data"));
  EXPECT_EQ(world.FindObject("half"), nullptr);
  // Wakes wait until the builder has returned, so a builder that throws leaves no wake line, and
  // no destroy line for a component that never woke.
  EXPECT_THAT(j.lines, IsEmpty());
}

// ---------------------------------------------------------------- world-owned state

struct Registry {
  std::vector<std::string> names;
};

// Keeps its name in the world's Registry from wake to destroy. OnDestroyed reads the statics, so a
// world has to release its objects before them.
class Registered : public Component {
 protected:
  void OnWake() override { world().Statics<Registry>().names.push_back(Name()); }
  void OnDestroyed() override { std::erase(world().Statics<Registry>().names, Name()); }
};

TEST(WorldState, StaticsAreFreshPerWorldAndOutliveTheObjectsAtTeardown) {
  {
    World world;
    world.CreateObject("x").AddComponent<Registered>();
    EXPECT_THAT(world.Statics<Registry>().names, ElementsAre("x"));
    EXPECT_EQ(&World::Current(), &world);
  }  // OnDestroyed during teardown still reaches the statics
  World fresh;
  EXPECT_THAT(fresh.Statics<Registry>().names, IsEmpty());
}

TEST(WorldState, CurrentIsTheNewestWorldStillAliveWhateverOrderTheyDieIn) {
  auto older = std::make_unique<World>();
  auto newer = std::make_unique<World>();
  EXPECT_EQ(&World::Current(), newer.get());
  // The older world dies first, so a world that simply restored its predecessor on destruction, or
  // cleared the current one, would fail here.
  older.reset();
  EXPECT_EQ(&World::Current(), newer.get());
  newer.reset();
  EXPECT_EQ(World::CurrentOrNull(), nullptr);
  EXPECT_THROW(World::Current(), std::logic_error);
}

TEST(WorldState, TeardownDestroysEveryObjectOnceWithItsSteps) {
  Journal j;
  {
    World world;
    world.CreateObject("a").AddComponent<Probe>(j, "a");
    SceneObject& b = world.CreateObject("b");
    b.AddComponent<Probe>(j, "b");
    world.KeepAcrossSceneLoads(b);
    world.Step();
    j.lines.clear();
  }
  // Unordered, because "b" lives in the kept scene and "a" does not, and the order between the two
  // is left open. Each line must still appear exactly once.
  EXPECT_THAT(j.Only(":destroyed"), ::testing::UnorderedElementsAre("a:destroyed", "b:destroyed"));
}

class HostSettingsLike : public SettingsAsset {
 public:
  // The journal is held by reference and written to during world teardown, so it must outlive the
  // world.
  HostSettingsLike(Journal& j) : j_(j) {}

 protected:
  void OnEnabled() override { j_.Add(Name() + ":enabled"); }
  void OnDestroyed() override { j_.Add(Name() + ":destroyed"); }

 private:
  Journal& j_;
};

TEST(WorldState, SettingsAssetsAreEnabledWhenLoadedAndDestroyedAfterTheSceneObjects) {
  Journal j;
  Ref<HostSettingsLike> unloaded;
  {
    World world;
    world.CreateObject("o").AddComponent<Probe>(j, "o");
    world.LoadSettingsAsset<HostSettingsLike>("first", j);
    HostSettingsLike& second = world.LoadSettingsAsset<HostSettingsLike>("second", j);
    unloaded = world.LoadSettingsAsset<HostSettingsLike>("third", j);
    world.UnloadSettingsAsset(*unloaded);
    EXPECT_FALSE(unloaded);
    // The list follows load order, so with "third" unloaded its last entry is "second".
    EXPECT_EQ(world.FindSettingsAssets<HostSettingsLike>().back(), &second);
    j.lines.clear();
  }
  // Scene objects go first, so they can still use the settings while being destroyed. The assets
  // follow in reverse load order, and "third" is absent because it went before the journal was
  // cleared.
  EXPECT_THAT(j.lines,
              ElementsAre("o:disabled", "o:destroyed", "second:destroyed", "first:destroyed"));
}

TEST(WorldState, ServicesAreFoundByType) {
  struct Http {
    int requests = 0;
  };
  World world;
  EXPECT_EQ(world.FindService<Http>(), nullptr);
  EXPECT_THROW(world.Service<Http>(), std::logic_error);
  // SetService takes ownership and returns a reference to the stored service; the 3 written
  // through it is read back by the next lookup.
  world.SetService(std::make_unique<Http>()).requests = 3;
  EXPECT_EQ(world.Service<Http>().requests, 3);
}

// ---------------------------------------------------------------- lookups

TEST(Lookups, ComponentsAreFoundSelfFirstAndInPreOrder) {
  Journal j;  // outlives the world, whose teardown still reports
  World world;
  SceneObject& root = world.CreateObject("root");
  SceneObject& a = world.CreateObject("a", &root.transform());
  SceneObject& a1 = world.CreateObject("a1", &a.transform());
  SceneObject& b = world.CreateObject("b", &root.transform());
  // Added in a scrambled order, so the pre-order results below must come from the tree and not
  // from when the components were added.
  for (SceneObject* o : {&b, &a1, &a, &root}) o->AddComponent<Probe>(j, o->Name());
  b.SetActive(false);

  auto labels = [](const std::vector<Probe*>& probes) {
    std::vector<std::string> out;
    for (Probe* p : probes) out.push_back(p->Label());
    return out;
  };
  EXPECT_THAT(labels(root.GetComponentsInChildren<Probe>()), ElementsAre("root", "a", "a1"));
  EXPECT_THAT(labels(root.GetComponentsInChildren<Probe>(true)),
              ElementsAre("root", "a", "a1", "b"));
  EXPECT_EQ(a1.GetComponentInParent<Probe>()->Label(), "a1");
  EXPECT_EQ(a1.transform().Root().sceneObject().Name(), "root");
  // The path is relative to the transform it is called on and has one child name per segment; a
  // missing segment gives null.
  EXPECT_EQ(root.transform().Find("a/a1"), &a1.transform());
  EXPECT_EQ(root.transform().Find("a/zz"), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 3u);
  EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 4u);
}

}  // namespace
}  // namespace Zuq::Engine
