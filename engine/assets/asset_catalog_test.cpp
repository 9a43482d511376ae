// The asset catalogue: loads over frames with one reference each, inert templates, live copies
// woken inside Instantiate, and scenes by key.

#include "engine/assets/asset_catalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/test_support.h"
#include "engine/world.h"

namespace Zuq::Engine {
namespace {

using ::testing::ElementsAre;
using Testing::Journal;
using Testing::Probe;

// The members depend on their order: the world must exist before the catalogue is fetched from it,
// and the journal must outlive both. The prefab registered here takes three platform phases to
// load, so tests step the world three times before they read a result.
class AssetCatalogTest : public ::testing::Test {
 protected:
  AssetCatalogTest() : catalog_(AssetCatalog::Of(world_)) {
    catalog_.AddPrefab(
        "Window/Probe",
        [this](SceneObject& root) {
          // This factory runs for the template and again for every Instantiate, so each run must
          // build a whole tree from scratch. It reaches the journal and the world through the
          // fixture, which outlives the catalogue holding it.
          root.AddComponent<Probe>(journal_, "root");
          SceneObject& child = world_.CreateObject("Child", &root.transform());
          // The order of -100 puts the child's probe ahead of the root's, although the root's is
          // added first. The wake-order test relies on that difference.
          child.AddComponent<Probe>(journal_, "child", -100);
        },
        PrefabProfile{3, {}});
  }

  Journal journal_;  // outlives the world, whose teardown still writes to it
  World world_;
  AssetCatalog& catalog_;
};

// With a profile of 3, two steps leave the load pending and the third completes it. The reference
// is counted at completion, not at the start, hence 0 before and 1 after.
TEST_F(AssetCatalogTest, ALoadCompletesInItsLastFrameWithOneReferenceOnAnInertTemplate) {
  PrefabLoad load = catalog_.LoadPrefabAsync("Window/Probe");
  world_.StepFrames(2);
  EXPECT_FALSE(load.IsDone());
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 0);
  world_.Step();
  ASSERT_TRUE(load.Succeeded());
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 1);

  SceneObject* root = load.Result();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsTemplate());
  // The template root is named after the last part of its key: "Window/Probe" gives "Probe".
  EXPECT_EQ(root->Name(), "Probe");
  EXPECT_NE(root->GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(journal_.lines.empty()) << "a template never wakes";
  world_.StepFrames(2);
  EXPECT_TRUE(journal_.lines.empty());
  EXPECT_EQ(world_.FindObject("Probe"), nullptr);
  EXPECT_TRUE(world_.FindObjectsOfType<Probe>(true).empty());
  EXPECT_EQ(catalog_.KeyOfTemplate(*root), "Window/Probe");

  // A second load shares the template and holds a second reference.
  PrefabLoad again = catalog_.LoadPrefabAsync("Window/Probe");
  // The template already exists, yet the second load still runs through its three phases before it
  // succeeds.
  world_.StepFrames(3);
  EXPECT_EQ(again.Result(), root);
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 2);
  catalog_.Release(again);
  catalog_.Release(again);  // once only
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 1);
  // A Ref reads as empty once its object is destroyed, so it can be checked after the last
  // release. The raw root pointer must not be followed from that point on.
  Ref<SceneObject> kept(root);
  catalog_.Release(load);
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 0);
  EXPECT_FALSE(kept) << "the template goes at 0";
}

TEST_F(AssetCatalogTest, InstantiateWakesTheCopyInOrderInsideTheCall) {
  PrefabLoad load = catalog_.LoadPrefabAsync("Window/Probe");
  world_.StepFrames(3);
  SceneObject& parent = world_.CreateObject("Parent");
  SceneObject& copy = catalog_.Instantiate(*load.Result(), &parent.transform());
  // No step lies between Instantiate and this check, so both wakes must have happened inside the
  // call.
  EXPECT_THAT(journal_.Only(":wake"), ElementsAre("child:wake", "root:wake"));
  EXPECT_FALSE(copy.IsTemplate());
  EXPECT_EQ(copy.transform().Parent(), &parent.transform());
  // Two probes are the copy's own pair. The template holds two more, and a count of 4 would mean
  // that it leaks into searches.
  EXPECT_EQ(world_.FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 1) << "a copy holds no reference of its own";

  // An ordinary live object was not built from a registered key, so there is no factory to run
  // again.
  SceneObject& stranger = world_.CreateObject("Stranger");
  EXPECT_THROW(catalog_.Instantiate(stranger), std::invalid_argument);
}

// Cancelling finishes the load inside Release, as a failure and without another step. One of its
// three phases has passed by then, so the five further steps run well beyond its due frame and
// show that it cannot complete late.
TEST_F(AssetCatalogTest, ReleasingALoadInFlightCancelsIt) {
  PrefabLoad load = catalog_.LoadPrefabAsync("Window/Probe");
  world_.Step();
  catalog_.Release(load);
  EXPECT_TRUE(load.IsDone());
  EXPECT_FALSE(load.Succeeded());
  world_.StepFrames(5);
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 0);
  EXPECT_EQ(load.Result(), nullptr);
}

TEST_F(AssetCatalogTest, FailuresAndRefusedReleasesLogTheKey) {
  // An unknown key fails within the call, while the injected failure below needs a step, because
  // it is reported only when the load falls due.
  PrefabLoad unknown = catalog_.LoadPrefabAsync("Window/Missing");
  EXPECT_TRUE(unknown.IsDone());
  EXPECT_FALSE(unknown.Succeeded());
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Error, "\"Window/Missing\""));

  catalog_.AddPrefab(
      "Window/Broken", [](SceneObject&) {}, PrefabProfile{1, "bundle missing"});
  PrefabLoad broken = catalog_.LoadPrefabAsync("Window/Broken");
  world_.Step();
  EXPECT_FALSE(broken.Succeeded());
  EXPECT_TRUE(world_.Log().Contains(LogLevel::Error, "\"Window/Broken\" failed to load"));
  EXPECT_EQ(catalog_.RefCount("Window/Broken"), 0);

  // The key is registered but was never loaded. The release by key is refused with a log line, and
  // the count stays at 0 instead of dropping to -1.
  catalog_.Release("Window/Probe");
  EXPECT_TRUE(
      world_.Log().Contains(LogLevel::Error, "release of catalogue entry \"Window/Probe\""));
  EXPECT_EQ(catalog_.RefCount("Window/Probe"), 0);
}

TEST_F(AssetCatalogTest, ScenesLoadByKeySingleOrAdditiveAndUnload) {
  catalog_.AddScene("Main", [](Scene& s) { s.CreateObject("MainRoot"); });
  catalog_.AddScene("Region", [](Scene& s) { s.CreateObject("RegionRoot"); });
  // The default mode is Single. Stepping before the additive load lets this scene finish first, so
  // the second joins it.
  auto main = catalog_.LoadSceneAsync("Main");
  world_.Step();
  auto region = catalog_.LoadSceneAsync("Region", LoadSceneMode::Additive);
  world_.Step();
  ASSERT_TRUE(main.Succeeded() && region.Succeeded());
  EXPECT_NE(world_.FindObject("MainRoot"), nullptr);
  EXPECT_NE(world_.FindObject("RegionRoot"), nullptr);
  // The scene pointer is the operation's result, so it may be followed only after success has been
  // asserted. Unloading it must leave the other scene's objects in place.
  auto unload = catalog_.UnloadSceneAsync(*region.Result());
  world_.Step();
  EXPECT_TRUE(unload.Succeeded());
  EXPECT_EQ(world_.FindObject("RegionRoot"), nullptr);
  EXPECT_NE(world_.FindObject("MainRoot"), nullptr);
}

// Both loads start in the same frame but count their phases separately: the quick one is done
// after step 1, the slow one after step 3. Until then none of the slow scene's objects exist.
TEST_F(AssetCatalogTest, ASlowSceneIsBuiltInTheLastFrameOfItsProfile) {
  catalog_.AddScene(
      "Slow", [](Scene& s) { s.CreateObject("SlowRoot"); }, LoadProfile{3, ""});
  catalog_.AddScene("Quick", [](Scene& s) { s.CreateObject("QuickRoot"); });
  auto slow = catalog_.LoadSceneAsync("Slow", LoadSceneMode::Additive);
  auto quick = catalog_.LoadSceneAsync("Quick", LoadSceneMode::Additive);
  world_.Step();
  EXPECT_TRUE(quick.Succeeded());
  world_.Step();
  EXPECT_FALSE(slow.IsDone());
  EXPECT_EQ(world_.FindObject("SlowRoot"), nullptr);
  world_.Step();
  ASSERT_TRUE(slow.Succeeded());
  EXPECT_NE(world_.FindObject("SlowRoot"), nullptr);
}

TEST_F(AssetCatalogTest, TexturesLoadByExactKeyAndLocatorsKnowEveryKind) {
  catalog_.AddTexture("Resources/Logos/0.png", {64, 32}, {2, ""});
  catalog_.AddPrefab("Resources/Stamp/star.prefab", [](SceneObject&) {});
  struct Extra final : IResourceLocator {
    bool Locate(std::string_view key) const override { return key == "Remote/Only"; }
  };
  catalog_.AddResourceLocator(std::make_shared<Extra>());
  // The two are the catalogue's own locator and the one just added.
  EXPECT_EQ(catalog_.ResourceLocators().size(), 2u);
  EXPECT_TRUE(catalog_.Locate("Resources/Logos/0.png"));
  EXPECT_TRUE(catalog_.Locate("Resources/Stamp/star.prefab"));
  // This key is registered nowhere in the catalogue, so the answer can come only from the added
  // locator.
  EXPECT_TRUE(catalog_.Locate("Remote/Only"));
  // Keys are exact strings: a path that would name the same file is not known.
  EXPECT_FALSE(catalog_.Locate("Resources/Stamp/../Stamp/star.prefab"));
  EXPECT_FALSE(catalog_.Locate("resources/logos/0.png"));

  auto a = catalog_.LoadTextureAsync("Resources/Logos/0.png");
  auto b = catalog_.LoadTextureAsync("Resources/Logos/0.png");
  world_.Step();
  EXPECT_FALSE(a.IsDone());
  world_.Step();
  ASSERT_TRUE(a.Succeeded() && b.Succeeded());
  // Copying the shared pointer keeps the texture alive past the asset, which is destroyed when the
  // second load is released.
  std::shared_ptr<Texture> texture = a.Result()->Get();
  EXPECT_EQ(texture->Name(), "0.png");
  EXPECT_EQ(texture->Width(), 64);
  EXPECT_EQ(a.Result(), b.Result());
  EXPECT_EQ(catalog_.TextureRefCount("Resources/Logos/0.png"), 2);
  // This counts loads started. It equals the reference count here only because both loads
  // succeeded and neither has been released.
  EXPECT_EQ(catalog_.TextureLoadCount("Resources/Logos/0.png"), 2);
  catalog_.Release(a);
  catalog_.Release(a);  // once only
  EXPECT_EQ(catalog_.TextureRefCount("Resources/Logos/0.png"), 1);
  catalog_.Release(b);
  EXPECT_EQ(catalog_.TextureRefCount("Resources/Logos/0.png"), 0);
  EXPECT_EQ(b.Result(), nullptr);  // the asset is gone; the texture lives on where it is held
  EXPECT_EQ(texture->Height(), 32);

  auto missing = catalog_.LoadTextureAsync("Resources/Logos/9.png");
  EXPECT_TRUE(missing.IsDone());
  EXPECT_FALSE(missing.Succeeded());
}

// Emptiness depends on the id alone. No catalogue is involved, so a reference to an unregistered
// key is still not empty.
TEST(AssetReference, IsEmptyWithoutAnId) {
  EXPECT_TRUE(AssetReferenceT<SceneObject>().IsEmpty());
  EXPECT_FALSE(AssetReferenceT<AudioClip>("Resources/Audio/Bgm/Hall").IsEmpty());
}

}  // namespace
}  // namespace Zuq::Engine
