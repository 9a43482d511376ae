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

class AssetCatalogTest : public ::testing::Test {
 protected:
  AssetCatalogTest() : catalog(AssetCatalog::Of(world)) {
    catalog.AddPrefab(
        "Window/Probe",
        [this](SceneObject& root) {
          root.AddComponent<Probe>(journal, "root");
          SceneObject& child = world.CreateObject("Child", &root.transform());
          child.AddComponent<Probe>(journal, "child", -100);
        },
        PrefabProfile{3, {}});
  }

  Journal journal;  // outlives the world, whose teardown still writes to it
  World world;
  AssetCatalog& catalog;
};

TEST_F(AssetCatalogTest, ALoadCompletesInItsLastFrameWithOneReferenceOnAnInertTemplate) {
  PrefabLoad load = catalog.LoadPrefabAsync("Window/Probe");
  world.StepFrames(2);
  EXPECT_FALSE(load.IsDone());
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  world.Step();
  ASSERT_TRUE(load.Succeeded());
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 1);

  SceneObject* root = load.Result();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsTemplate());
  EXPECT_EQ(root->Name(), "Probe");
  EXPECT_NE(root->GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(journal.lines.empty()) << "a template never wakes";
  world.StepFrames(2);
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_EQ(world.FindObject("Probe"), nullptr);
  EXPECT_TRUE(world.FindObjectsOfType<Probe>(true).empty());
  EXPECT_EQ(catalog.KeyOfTemplate(*root), "Window/Probe");

  // A second load shares the template and holds a second reference.
  PrefabLoad again = catalog.LoadPrefabAsync("Window/Probe");
  world.StepFrames(3);
  EXPECT_EQ(again.Result(), root);
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 2);
  catalog.Release(again);
  catalog.Release(again);  // once only
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 1);
  Ref<SceneObject> kept(root);
  catalog.Release(load);
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  EXPECT_FALSE(kept) << "the template goes at 0";
}

TEST_F(AssetCatalogTest, InstantiateWakesTheCopyInOrderInsideTheCall) {
  PrefabLoad load = catalog.LoadPrefabAsync("Window/Probe");
  world.StepFrames(3);
  SceneObject& parent = world.CreateObject("Parent");
  SceneObject& copy = catalog.Instantiate(*load.Result(), &parent.transform());
  EXPECT_THAT(journal.Only(":wake"), ElementsAre("child:wake", "root:wake"));
  EXPECT_FALSE(copy.IsTemplate());
  EXPECT_EQ(copy.transform().Parent(), &parent.transform());
  EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 1) << "a copy holds no reference of its own";

  SceneObject& stranger = world.CreateObject("Stranger");
  EXPECT_THROW(catalog.Instantiate(stranger), std::invalid_argument);
}

TEST_F(AssetCatalogTest, ReleasingALoadInFlightCancelsIt) {
  PrefabLoad load = catalog.LoadPrefabAsync("Window/Probe");
  world.Step();
  catalog.Release(load);
  EXPECT_TRUE(load.IsDone());
  EXPECT_FALSE(load.Succeeded());
  world.StepFrames(5);
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  EXPECT_EQ(load.Result(), nullptr);
}

TEST_F(AssetCatalogTest, FailuresAndRefusedReleasesLogTheKey) {
  PrefabLoad unknown = catalog.LoadPrefabAsync("Window/Missing");
  EXPECT_TRUE(unknown.IsDone());
  EXPECT_FALSE(unknown.Succeeded());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "\"Window/Missing\""));

  catalog.AddPrefab(
      "Window/Broken", [](SceneObject&) {}, PrefabProfile{1, "bundle missing"});
  PrefabLoad broken = catalog.LoadPrefabAsync("Window/Broken");
  world.Step();
  EXPECT_FALSE(broken.Succeeded());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "\"Window/Broken\" failed to load"));
  EXPECT_EQ(catalog.RefCount("Window/Broken"), 0);

  catalog.Release("Window/Probe");
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "release of catalogue entry \"Window/Probe\""));
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
}

TEST_F(AssetCatalogTest, ScenesLoadByKeySingleOrAdditiveAndUnload) {
  catalog.AddScene("Main", [](Scene& s) { s.CreateObject("MainRoot"); });
  catalog.AddScene("Region", [](Scene& s) { s.CreateObject("RegionRoot"); });
  auto main = catalog.LoadSceneAsync("Main");
  world.Step();
  auto region = catalog.LoadSceneAsync("Region", LoadSceneMode::Additive);
  world.Step();
  ASSERT_TRUE(main.Succeeded() && region.Succeeded());
  EXPECT_NE(world.FindObject("MainRoot"), nullptr);
  EXPECT_NE(world.FindObject("RegionRoot"), nullptr);
  auto unload = catalog.UnloadSceneAsync(*region.Result());
  world.Step();
  EXPECT_TRUE(unload.Succeeded());
  EXPECT_EQ(world.FindObject("RegionRoot"), nullptr);
  EXPECT_NE(world.FindObject("MainRoot"), nullptr);
}

TEST(AssetReference, IsEmptyWithoutAnId) {
  EXPECT_TRUE(AssetReferenceT<SceneObject>().IsEmpty());
  EXPECT_FALSE(AssetReferenceT<AudioClip>("Resources/Audio/Bgm/Hall").IsEmpty());
}

}  // namespace
}  // namespace Zuq::Engine
