// Loading catalogue templates into futures and making copies that see their argument while they
// wake; the catalogue's reference count tells what stays loaded.

#include "foundation/core/component_with_load_argument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "foundation/core/asset_references.h"
#include "foundation/core/catalog_extensions.h"

namespace Util {
namespace {

using ::testing::ElementsAre;
using Zuq::Engine::AssetCatalog;
using Zuq::Engine::LogLevel;
using Zuq::Engine::PrefabProfile;
using Zuq::Engine::Ref;
using Zuq::Engine::Routine;
using Zuq::Engine::SceneObject;
using Zuq::Engine::World;

// Three outcomes keep the failure kinds apart: the string itself, "?" for a value of another type,
// "none" for an empty argument. The any_cast matches the exact type, so std::any("A") would hold a
// const char* and give "?"; the tests therefore wrap their literals in std::string.
std::string Text(const std::any& argument) {
  if (const auto* s = std::any_cast<std::string>(&argument)) return *s;
  return argument.has_value() ? "?" : "none";
}

// A window kind that notes the argument it reads in its wake step; `onWake` lets a test act
// inside that step.
struct ProbeWindow : ComponentWithLoadArgument {
  // `seen` is kept by reference, so the vector must outlive the template and its copies. `order`
  // feeds ExecutionOrder() and lets a test fix which of several probes in one template wakes
  // first.
  explicit ProbeWindow(std::vector<std::string>& seen, std::string label, int order = 0)
      : seen_(seen), label_(std::move(label)), order_(order) {}
  int ExecutionOrder() const override { return order_; }
  std::function<void()> onWake;

 protected:
  void OnWake() override {
    // The hook runs before the argument is read. A copy created inside it notes its own line
    // first, and the read that follows shows whether the outer argument is back in place.
    if (onWake) onWake();
    seen_.push_back(label_ + " " + Text(Argument()));
  }

 private:
  std::vector<std::string>& seen_;
  std::string label_;
  int order_;
};

struct Other : Zuq::Engine::Component {};

struct LoadArgumentTest : ::testing::Test {
  LoadArgumentTest() {
    // The tests count on this load ending in the third frame: it is still pending after two steps
    // and complete after one more.
    catalog.AddPrefab(
        "Window/Probe",
        [this](SceneObject& root) { root.AddComponent<ProbeWindow>(seen, "probe"); },
        PrefabProfile{3, {}});
    catalog.AddPrefab(
        "Window/Plain", [](SceneObject& root) { root.AddComponent<Other>(); },
        PrefabProfile{1, {}});
  }

  // Members are destroyed in reverse order, so `seen` must stay above `world`, whose components
  // refer to it. `catalog` is initialised from `world` and must stay below it.
  std::vector<std::string> seen;
  World world;
  AssetCatalog& catalog = AssetCatalog::Of(world);
  // Gives an empty reference when the future is still pending after `frames`, so the caller's
  // ASSERT stops the test before Result() is read too early.
  Ref<ProbeWindow> Loaded(Future<Ref<ProbeWindow>>& future, int frames) {
    world.StepFrames(frames);
    return future.IsComplete() ? future.Result() : Ref<ProbeWindow>{};
  }
};

TEST_F(LoadArgumentTest, ALoadHoldsOneReferenceUntilItsCopyIsDestroyed) {
  auto future = ComponentWithLoadArgument::LoadAsFuture<ProbeWindow>("Window/Probe");
  world.StepFrames(2);
  EXPECT_FALSE(future.IsComplete());
  // The reference is counted when the load succeeds, not when it is requested.
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  world.Step();
  ASSERT_TRUE(future.IsComplete());
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 1);
  Ref<ProbeWindow> templateWindow = future.Result();
  ASSERT_TRUE(templateWindow);
  // Watches the template's root without holding it: the reference turns false once the object is
  // gone.
  Ref<SceneObject> templateRoot(&templateWindow->sceneObject());
  EXPECT_TRUE(seen.empty()) << "the template never wakes";

  ProbeWindow& copy = ComponentWithLoadArgument::InstantiateWithArgument(
      *templateWindow, std::any(std::string("A")));
  EXPECT_THAT(seen, ElementsAre("probe A"));
  EXPECT_EQ(Text(copy.Argument()), "A");

  // The count is read after the next Step, when the copy is gone and has given its reference back.
  world.Destroy(copy.sceneObject());
  world.Step();
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  EXPECT_FALSE(templateRoot) << "the template goes with the last reference";
}

TEST_F(LoadArgumentTest, DisposingALoadInItsFirstFrameGivesNoneAndHoldsNothing) {
  auto future = ComponentWithLoadArgument::LoadAsFuture<ProbeWindow>("Window/Probe");
  world.Step();
  future.Dispose();
  EXPECT_TRUE(future.IsComplete());
  EXPECT_FALSE(future.Result());
  // Five more frames run past the point where the three-frame load would have ended, so a
  // reference taken late would show up here.
  for (int frame = 0; frame < 5; ++frame) {
    world.Step();
    EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  }
}

TEST_F(LoadArgumentTest, ARootWithoutTheComponentLogsTheKeyAndHoldsNothing) {
  // Here the load itself succeeds but GetComponent finds no ProbeWindow. LoadRoutine logs the key,
  // and its CleanUp releases the load because `component` stayed null.
  auto future = ComponentWithLoadArgument::LoadAsFuture<ProbeWindow>("Window/Plain");
  world.StepFrames(2);
  ASSERT_TRUE(future.IsComplete());
  EXPECT_FALSE(future.Result());
  EXPECT_TRUE(world.Log().Contains(
      LogLevel::Error, "catalogue entry \"Window/Plain\" has no ProbeWindow on its root object"));
  EXPECT_EQ(catalog.RefCount("Window/Plain"), 0);

  // No entry exists under this key, so LoadRoutine takes the other branch, where the load has not
  // succeeded, and still completes the future.
  auto missing = ComponentWithLoadArgument::LoadAsFuture<ProbeWindow>("Window/Missing");
  world.Step();
  EXPECT_TRUE(missing.IsComplete());
  EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "loading catalogue entry \"Window/Missing\""));
}

TEST_F(LoadArgumentTest, ACreationInsideACopysWakeLeavesTheOuterArgumentToItsLaterWakes) {
  auto inner = ComponentWithLoadArgument::LoadAsFuture<ProbeWindow>("Window/Probe");
  // The inner template must be loaded beforehand, because the hook below creates its copy
  // synchronously in the middle of a wake step.
  world.StepFrames(3);
  ASSERT_TRUE(inner.Result());
  catalog.AddPrefab("Window/Outer", [&](SceneObject& root) {
    // Order -10 wakes before the child's 10, so the nested creation is over before "outer-later"
    // reads its argument.
    auto& first = root.AddComponent<ProbeWindow>(seen, "outer-first", -10);
    first.onWake = [&] {
      ComponentWithLoadArgument::InstantiateWithArgument(*inner.Result(),
                                                         std::any(std::string("B")));
    };
    SceneObject& child = world.CreateObject("Child", &root.transform());
    child.AddComponent<ProbeWindow>(seen, "outer-later", 10);
  });
  auto outer = ComponentWithLoadArgument::LoadAsFuture<ProbeWindow>("Window/Outer");
  world.Step();
  ASSERT_TRUE(outer.Result());
  ComponentWithLoadArgument::InstantiateWithArgument(*outer.Result(), std::any(std::string("A")));
  // The hook makes the B copy, which notes "probe B"; the outer probe then notes A, and so does
  // the child. If the argument in transit were one slot instead of a stack, "outer-later" would
  // not find A after B had gone through.
  EXPECT_THAT(seen, ElementsAre("probe B", "outer-first A", "outer-later A"));
}

TEST_F(LoadArgumentTest, LoadAndInstantiateGivesTheCopyOrNoneWhenDisposedWhileLoading) {
  auto made = ComponentWithLoadArgument::LoadAndInstantiateAsFuture<ProbeWindow>(
      "Window/Probe", std::any(std::string("A")));
  Ref<ProbeWindow> copy = Loaded(made, 4);  // the copy is made in the routine pass after the load
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->sceneObject().IsTemplate());
  EXPECT_EQ(Text(copy->Argument()), "A");
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 1);
  world.Destroy(copy->sceneObject());
  world.Step();
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);

  auto abandoned = ComponentWithLoadArgument::LoadAndInstantiateAsFuture<ProbeWindow>(
      "Window/Probe", std::any(std::string("A")));
  std::vector<std::string> waiter;
  auto wait = [](Future<Ref<ProbeWindow>> future, std::vector<std::string>& out) -> Routine {
    co_await future;
    out.push_back(future.Result() ? "copy" : "none");
  };
  struct Host : Zuq::Engine::Component {};
  // The waiter is suspended on the future before Dispose is called, which checks that disposing
  // also resumes those already waiting.
  world.CreateObject("Host").AddComponent<Host>().StartRoutine(wait(abandoned, waiter));
  world.Step();
  abandoned.Dispose();
  world.StepFrames(4);
  EXPECT_THAT(waiter, ElementsAre("none"));
  EXPECT_EQ(catalog.RefCount("Window/Probe"), 0);
  // The single entry comes from the first half: the abandoned request made no copy that woke.
  EXPECT_THAT(seen, ElementsAre("probe A"));
}

TEST(CatalogExtensions, IsEmptyForNoReferenceOrAnEmptyId) {
  // An asset reference counts as empty when its pointer is null or its id is empty; `silent` has
  // no id, `model` has one.
  AssetReferenceSceneObject model("Field/Hall");
  AssetReferenceAudioClip silent;
  EXPECT_TRUE(CatalogExtensions::IsEmpty(nullptr));
  EXPECT_TRUE(CatalogExtensions::IsEmpty(&silent));
  EXPECT_FALSE(CatalogExtensions::IsEmpty(&model));
  EXPECT_EQ(model.AssetId(), "Field/Hall");
}

}  // namespace
}  // namespace Util
