/*
 * Checks how component and asset kinds register a current instance: the first one stays for
 * singletons, the newest one wins for exclusive kinds, and indexed kinds keep one per id. Small
 * kinds declared at the top derive from the bases and, where timing matters, note what they see in
 * their wake step. The tests build scenes or objects in a World, step it so that loads and
 * deferred destruction take effect, and then read the registries and the log. The last test
 * compares the seeded generator with one seeded by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/random.h"
#include "engine/world.h"
#include "foundation/core/exclusive_component.h"
#include "foundation/core/indexed_component.h"
#include "foundation/core/initializers.h"
#include "foundation/core/singleton_asset.h"
#include "foundation/core/singleton_component.h"

namespace Util {
namespace {

using ::testing::UnorderedElementsAre;
using Zuq::Engine::FakeClock;
using Zuq::Engine::LogLevel;
using Zuq::Engine::Scene;
using Zuq::Engine::SceneObject;
using Zuq::Engine::TimeSpan;
using Zuq::Engine::World;

struct Manager : SingletonComponent<Manager> {};
struct Director : ExclusiveComponent<Director> {};
struct Settings : SingletonAsset<Settings> {};

struct Marker : IndexedComponent<Marker> {
  std::string id;
  std::string Id() const override { return id; }
  void SetId(std::string next) {
    // The new id must be stored before OnIdUpdated runs, since that reads Id() for the new key and
    // needs the old one to find the entry to remove.
    std::string old = std::exchange(id, std::move(next));
    OnIdUpdated(old);
  }
};

// A kind that reads the registry after its own wake step.
struct Watcher : SingletonComponent<Watcher> {
  bool registeredAtWake = false;

 protected:
  void OnWake() override {
    // The base step does the registering, so the flag can only turn true if it is read after this
    // call.
    SingletonComponent::OnWake();
    registeredAtWake = IsRegistered();
  }
};

// A kind with an order of its own, as the settings-text loader has.
struct EarlyMarker : IndexedComponent<EarlyMarker> {
  std::vector<std::string>* wakes = nullptr;
  std::string Id() const override { return "early"; }
  int ExecutionOrder() const override { return Zuq::Engine::ExecutionOrders::TextAutoLoader; }

 protected:
  void OnWake() override {
    IndexedComponent::OnWake();
    wakes->push_back("early");
  }
};

struct LateManager : SingletonComponent<LateManager> {
  std::vector<std::string>* wakes = nullptr;

 protected:
  void OnWake() override {
    SingletonComponent::OnWake();
    // Looks up the other kind during its own wake, so the noted text tells whether EarlyMarker had
    // registered by then.
    wakes->push_back(EarlyMarker::GetValue("early") ? "manager sees early" : "manager alone");
  }
};

struct RegistriesTest : ::testing::Test {
  World world;

  // Loads a scene built by `build` and runs its first frame.
  void Load(const std::string& name, std::function<void(Scene&)> build) {
    // The build callback runs when the scene is loaded, so what it captures by reference must
    // still exist at the Step below.
    world.Scenes().Register(name, std::move(build));
    (void)world.Scenes().LoadAsync(name);
    world.Step();
  }
};

TEST_F(RegistriesTest, SingletonIsMadeOnceOnTheSharedObjectAndSurvivesASceneLoad) {
  // Current() only looks; Singleton() creates the instance when there is none.
  EXPECT_EQ(Manager::Current(), nullptr);
  Manager* first = Manager::Singleton();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Manager::Singleton(), first);
  EXPECT_EQ(first->sceneObject().Name(), "Singleton");
  EXPECT_EQ(first->ExecutionOrder(), Zuq::Engine::ExecutionOrders::ComponentBases);

  auto* executorLike = Watcher::Singleton();
  EXPECT_EQ(&executorLike->sceneObject(), &first->sceneObject()) << "one shared object";
  EXPECT_TRUE(executorLike->registeredAtWake);

  Load("Main", [](Scene& s) { s.CreateObject("Floor"); });
  EXPECT_EQ(Manager::Singleton(), first);
  // The shared object was moved to the kept scene, which is why loading "Main" left it alone.
  EXPECT_EQ(&first->sceneObject().scene(), &world.Scenes().KeptScene());
}

TEST_F(RegistriesTest, OfTwoSceneSingletonsTheFirstWokenStaysAndTheOtherGoesAsItsFlagsSay) {
  struct Case {
    bool withObject, immediately;
  };
  // A fresh World for each combination keeps a Manager registered in one case from deciding the
  // next.
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    World w;
    Zuq::Engine::Ref<Manager> kept, refused;
    Zuq::Engine::Ref<SceneObject> refusedObject;
    w.Scenes().Register("Main", [&](Scene& s) {
      kept = &s.CreateObject("Kept").AddComponent<Manager>();
      SceneObject& other = s.CreateObject("Other");
      // A second component on the object, so that in the cases without `withObject` the object
      // outlives its Manager with something still on it.
      other.AddComponent<Director>();
      Manager& m = other.AddComponent<Manager>();
      // The flags are set while the scene is being built, ahead of the wake step in which the
      // refusal happens.
      m.destroyWithSceneObject = c.withObject;
      m.destroyImmediately = c.immediately;
      refused = &m;
      refusedObject = &other;
    });
    (void)w.Scenes().LoadAsync("Main");
    w.Step();
    SCOPED_TRACE(testing::Message()
                 << "withObject " << c.withObject << " immediately " << c.immediately);
    EXPECT_EQ(Manager::Current(), kept.Get());
    // The refused component goes in all four cases. `withObject` decides only whether its object
    // goes too, and `immediately` only whether the warning is left out.
    EXPECT_FALSE(refused);
    EXPECT_EQ(static_cast<bool>(refusedObject), !c.withObject);
    EXPECT_EQ(w.Log().Contains(LogLevel::Warning,
                               "Manager.Current には Kept が登録されているため、 Other "
                               "は登録されませんでした。"),
              !c.immediately);
  }
}

TEST_F(RegistriesTest, SingletonRegistersAtOnceInsideAWakeBatchAndMakesNothingWhileQuitting) {
  Manager* made = nullptr;
  {
    World::WakeBatch batch(world);
    made = Manager::Singleton();
    // The registration must be visible while the batch is still open; otherwise the second
    // Singleton() call would find nothing and make another instance.
    EXPECT_EQ(Manager::Current(), made);
    EXPECT_EQ(Manager::Singleton(), made);
  }
  EXPECT_EQ(Manager::Current(), made);
  EXPECT_TRUE(made->IsAlive()) << "its own wake finds itself registered";

  struct AsksOnTeardown : Zuq::Engine::Component {
    bool* asked;
    Watcher** answer;
    AsksOnTeardown(bool* a, Watcher** w) : asked(a), answer(w) {}
    void OnDestroyed() override {
      *asked = true;
      *answer = Watcher::Singleton();
    }
  };
  bool asked = false;
  // A non-null marker that is not dereferenced. Only an actual null answer can replace it, so the
  // final check cannot pass by default.
  Watcher* answer = reinterpret_cast<Watcher*>(1);
  {
    World quitting;
    // The component asks for a singleton while its world is torn down at the end of this block;
    // creating one at that moment must be refused.
    quitting.CreateObject("Last").AddComponent<AsksOnTeardown>(&asked, &answer);
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(answer, nullptr);
}

TEST_F(RegistriesTest, DirectorInitializerWakesFirstAndKeepsItsObject) {
  Zuq::Engine::Ref<DirectorInitializer> first;
  std::vector<std::string> wakes;
  Load("StartUp", [&](Scene& s) {
    SceneObject& o = s.CreateObject("Directors");
    // Placed on the same object to show that a singleton without keeping logic of its own survives
    // the load along with the director.
    o.AddComponent<Manager>();
    first = &o.AddComponent<DirectorInitializer>();
  });
  ASSERT_TRUE(first);
  EXPECT_EQ(DirectorInitializer::Current(), first.Get());
  EXPECT_EQ(Manager::Current()->sceneObject().Name(), "Directors");

  Zuq::Engine::Ref<SceneObject> duplicate;
  Load("Main", [&](Scene& s) {
    SceneObject& o = s.CreateObject("Directors again");
    // Without this flag only the duplicate component would go and its object would stay in the
    // scene.
    o.AddComponent<DirectorInitializer>().destroyWithSceneObject = true;
    duplicate = &o;
  });
  EXPECT_TRUE(first);
  EXPECT_TRUE(Manager::Current());
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(&first->sceneObject().scene(), &world.Scenes().KeptScene());
}

TEST_F(RegistriesTest, BasesWakeAtTheirOrderAndKindsMayOverrideIt) {
  std::vector<std::string> wakes;
  Load("Main", [&](Scene& s) {
    SceneObject& o = s.CreateObject("Managers");
    // Added in the reverse of the expected wake order, so the result can come only from
    // ExecutionOrder() and not from the order of adding.
    o.AddComponent<LateManager>().wakes = &wakes;
    o.AddComponent<EarlyMarker>().wakes = &wakes;
  });
  EXPECT_EQ(wakes, (std::vector<std::string>{"early", "manager sees early"}));
  EXPECT_EQ(LateManager::Current()->ExecutionOrder(), Zuq::Engine::ExecutionOrders::ComponentBases);
}

TEST_F(RegistriesTest, TheNewestExclusiveIsCurrentAndTheOldOneGoesOnlyWhenAsked) {
  Director& a = world.CreateObject("A").AddComponent<Director>();
  Director& b = world.CreateObject("B").AddComponent<Director>();
  EXPECT_EQ(Director::Current(), &b);
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning,
                                   "Director.Current が A から B に置き換えられました。"));
  world.Step();
  // B did not ask for destroyPrevious, so A lives on after the frame although it is no longer
  // current.
  EXPECT_TRUE(a.IsAlive());
  // OnDestroyed clears the slot only when it still holds the dying instance; here it holds B, so B
  // stays current.
  world.DestroyImmediate(a);
  EXPECT_EQ(Director::Current(), &b);

  SceneObject& c = world.CreateObject("C");
  // A component added to an active object wakes at once, which would be too early for
  // destroyPrevious. Adding it while the object is inactive leaves time to set the flag.
  c.SetActive(false);
  c.AddComponent<Director>().destroyPrevious = true;
  c.SetActive(true);
  EXPECT_EQ(Director::Current(), c.GetComponent<Director>());
  EXPECT_TRUE(b.IsAlive()) << "destroyed at the end of the frame";
  // `b` itself must not be touched after the Step that destroys it; the Ref can still be asked.
  Zuq::Engine::Ref<Director> old = &b;
  world.Step();
  EXPECT_FALSE(old);
  world.DestroyImmediate(c);
  // The slot is simply emptied; no earlier instance moves back in.
  EXPECT_EQ(Director::Current(), nullptr);
}

TEST_F(RegistriesTest, IndexedEntriesFollowIdChangesAndBelongToTheirLatestInstance) {
  auto add = [&](const std::string& name, const std::string& id) -> Marker& {
    SceneObject& o = world.CreateObject(name);
    // The id has to be set before the wake step that registers it, hence the detour over an
    // inactive object.
    o.SetActive(false);
    Marker& m = o.AddComponent<Marker>();
    m.id = id;
    o.SetActive(true);
    return m;
  };
  Marker& a = add("A", "gate");
  Marker& b = add("B", "stage");
  EXPECT_EQ(Marker::GetValue("gate"), &a);
  EXPECT_THAT(Marker::Ids(), UnorderedElementsAre("gate", "stage"));

  // B takes over "gate"; A moving away later must not remove B's entry.
  b.SetId("gate");
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning,
                                   "Marker の ID \"gate\" が A から B に置き換えられました。"));
  // B's own former entry is removed as it moves to "gate".
  EXPECT_EQ(Marker::GetValue("stage"), nullptr);
  a.SetId("exit");
  EXPECT_EQ(Marker::GetValue("gate"), &b);
  EXPECT_EQ(Marker::GetValue("exit"), &a);

  // A blank id registers nothing and drops the old entry.
  for (const char* blank : {"", "   ", "\t", "\xE3\x80\x80"}) {
    // Cleared on each round, so the warning found below belongs to this blank id and not to the
    // one before.
    world.Log().Clear();
    // OnIdUpdated erases the "exit" entry before it rejects the blank id, leaving A with no entry
    // at all.
    a.SetId(blank);
    EXPECT_TRUE(
        world.Log().Contains(LogLevel::Warning, "は無効なため、 A は登録されませんでした。"))
        << "id \"" << blank << "\"";
    // Coming back from a blank id finds no old entry to remove and simply registers A again for
    // the next round.
    a.SetId("exit");
  }
  Marker* found = nullptr;
  EXPECT_TRUE(Marker::TryGetValue("exit", found));
  EXPECT_EQ(found, &a);

  // A replaced instance that is destroyed leaves its replacement registered.
  Marker& c = add("C", "gate");
  // B still answers "gate", but that entry now belongs to C, so the identity check in OnDestroyed
  // leaves it in place.
  world.DestroyImmediate(b);
  EXPECT_EQ(Marker::GetValue("gate"), &c);
  world.DestroyImmediate(c);
  EXPECT_FALSE(Marker::TryGetValue("gate", found));
  EXPECT_EQ(found, nullptr);
  // Only A remains, under "exit" from the last round of the loop.
  EXPECT_THAT(Marker::Values(), UnorderedElementsAre(&a));
}

TEST_F(RegistriesTest, TheFirstSettingsAssetIsTheSingletonAndALaterOneIsNot) {
  EXPECT_EQ(Settings::Singleton(), nullptr);
  Settings& first = world.LoadSettingsAsset<Settings>("HostSettings");
  Settings& second = world.LoadSettingsAsset<Settings>("HostSettings (override)");
  EXPECT_EQ(Settings::Singleton(), &first);
  EXPECT_TRUE(world.Log().Contains(
      LogLevel::Warning,
      "HostSettings (override) がロードされましたが Singleton には登録されませんでした"));
  // Unloading the asset that was refused must not clear the singleton held by the first.
  world.UnloadSettingsAsset(second);
  EXPECT_EQ(Settings::Singleton(), &first);
  world.UnloadSettingsAsset(first);
  EXPECT_EQ(Settings::Singleton(), nullptr);
}

TEST(RuntimeInitializerTest, SeedsTheGeneratorFromTheLocalTimeAtTheFirstSceneLoad) {
  Zuq::Engine::WorldOptions options;
  auto clock = std::make_unique<FakeClock>();
  // Nine hours of offset set local time apart from UTC, so a seed taken from the wrong one would
  // differ.
  clock->SetLocalOffset(TimeSpan::FromMilliseconds(9 * 3600 * 1000));
  options.clock = std::move(clock);
  World world(std::move(options));
  std::int64_t localTicks = 0;
  // Reads the same clock in the same event as the installed hook; the comparison relies on the
  // fake clock standing still between the two.
  world.BeforeFirstSceneLoad().Add([&] { localTicks = world.Clock().LocalNowTicks(); });
  RuntimeInitializer::Install(world);
  world.Scenes().Register("StartUp", [](Scene&) {});
  (void)world.Scenes().LoadAsync("StartUp");
  world.Step();

  // Guards against the handler not having run, which would leave 0 as the expected seed.
  ASSERT_NE(localTicks, 0);
  Zuq::Engine::Random expected(static_cast<std::uint32_t>(localTicks & 0xFFFFFFFF));
  // Equal seeds give equal first numbers, which holds only if nothing has drawn from the world's
  // generator since it was seeded.
  EXPECT_EQ(world.Rng().NextUInt32(), expected.NextUInt32());
}

}  // namespace
}  // namespace Util
