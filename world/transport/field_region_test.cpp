// The region contract without a server: isolation offsets, readying and release routines under
// the suspension of disconnection handling, and the scenes an area model adds.
#include "world/transport/field_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/assets/asset_catalog.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "foundation/constants/client_response.h"
#include "protocol/responses.h"
#include "startup/connect/connection_manager.h"
#include "world/transport/additive_field_region_scene.h"

namespace Scenes::Field {
namespace {

using Zuq::Engine::LogLevel;
using Zuq::Engine::Vec3;
using Zuqg::Protocol::ResponseExtensions;

TEST(IsolationOffsetTest, CellsOfTheGridAndTheFloorsAboveIt) {
  struct Case {
    int index;
    Vec3 expected;
  };
  // The first two rows walk the ground floor; 9, 13 and 26 check the climb. Index 26 is 2 * 9 + 8,
  // so it takes cell 8 at height 400. All products are whole numbers a float holds exactly, which
  // is why plain equality is enough.
  const Case cases[] = {
      {0, {0, 0, 0}},      {1, {200, 0, 0}},       {2, {200, 0, 200}},
      {4, {-200, 0, 200}}, {6, {-200, 0, -200}},   {8, {200, 0, -200}},
      {9, {0, 200, 0}},    {13, {-200, 200, 200}}, {26, {200, 400, -200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const Vec3 offset = FieldRegion::GetIsolationOffset(c.index, 200);
    EXPECT_EQ(offset.x, c.expected.x);
    EXPECT_EQ(offset.y, c.expected.y);
    EXPECT_EQ(offset.z, c.expected.z);
  }
  EXPECT_THROW(FieldRegion::GetIsolationOffset(-1, 200), std::out_of_range);
  // -9 has remainder 0, a valid table index, so only the explicit sign check rejects it; without
  // that it would land one floor below the room.
  EXPECT_THROW(FieldRegion::GetIsolationOffset(-9, 200), std::out_of_range);
}

// A region whose readying waits for `go` (or throws when `fails`), completing with a plain
// context; and a context whose release does the same.
class WaitingRegion final : public FieldRegion {
 public:
  bool go = false;
  bool fails = false;

 protected:
  std::optional<Zuq::Engine::Routine> EnsureReadyRoutine(
      Util::FutureInternal<std::shared_ptr<InstanceContext>> contextFuture, ModelFuture) override {
    return Run(this, contextFuture);
  }

 private:
  // A static coroutine that takes the future by value, so its frame holds its own handle to the
  // result. The region is held by bare pointer and has to outlive the routine, which reads the
  // flags again after each frame.
  static Zuq::Engine::Routine Run(WaitingRegion* self,
                                  Util::FutureInternal<std::shared_ptr<InstanceContext>> future) {
    while (!self->go) co_await Zuq::Engine::NextFrame{};
    // Leaves before the future is completed, so a waiter sees no result from this path.
    if (self->fails) throw std::runtime_error("readying broke");
    future.Complete(std::make_shared<InstanceContext>());
  }
};

// The test keeps this on its stack while the routine polls it through a bare pointer, so `go` must
// be set and the routine stepped to its end before the context leaves scope.
class WaitingContext final : public InstanceContext {
 public:
  bool go = false;

  std::optional<Zuq::Engine::Routine> ReleaseRoutine(
      Util::FutureInternal<AreaResponse> future) override {
    return Run(this, future);
  }

 private:
  static Zuq::Engine::Routine Run(WaitingContext* self, Util::FutureInternal<AreaResponse> future) {
    while (!self->go) co_await Zuq::Engine::NextFrame{};
    future.Complete(Util::FieldRegionManagerResponse::Success());
  }
};

class RegionContractTest : public ::testing::Test {
 protected:
  RegionContractTest() {
    // No client beside it: only the counter is used here.
    auto& object = world_.CreateObject("Connection");
    // Inactive while the component is added, so automatic connecting is already switched off when
    // the object is activated.
    object.SetActive(false);
    connection_ = &object.AddComponent<ConnectionManager>();
    connection_->connectsAutomatically = false;
    object.SetActive(true);
  }

  int Counter() const { return connection_->DisconnectionHandlingSuspensionCounter(); }

  Zuq::Engine::World world_;
  ConnectionManager* connection_ = nullptr;
};

// Neither base hook returns a routine here, so both futures are complete before any frame is
// stepped and the counter never leaves 0.
TEST_F(RegionContractTest, APlainRegionAndContextCompleteInsideTheCallWithoutSuspending) {
  auto& region = world_.LoadSettingsAsset<FieldRegionSimple>("Plain");
  const auto readying = region.EnsureReadyAsFuture({});
  ASSERT_TRUE(readying.IsComplete());
  ASSERT_TRUE(readying.Result());
  EXPECT_TRUE(ResponseExtensions::IsSuccess(readying.Result()->Response()));
  const auto release = readying.Result()->ReleaseAsFuture();
  ASSERT_TRUE(release.IsComplete());
  EXPECT_TRUE(ResponseExtensions::IsSuccess(release.Result()));
  EXPECT_EQ(Counter(), 0);
  EXPECT_FALSE(world_.Log().Contains(LogLevel::Error, "切断ハンドリング"));
}

TEST_F(RegionContractTest, OverlappingRoutinesHoldDisconnectionHandlingUntilTheLastEnds) {
  auto& first = world_.LoadSettingsAsset<WaitingRegion>("First");
  WaitingContext context;
  const auto readying = first.EnsureReadyAsFuture({});
  const auto release = context.ReleaseAsFuture();
  // Already 2 with no frame stepped: each routine starts inside its call and takes its suspension
  // before it first waits.
  EXPECT_EQ(Counter(), 2);
  world_.StepFrames(3);
  EXPECT_EQ(Counter(), 2);
  first.go = true;
  // One step is enough: the polling loop sees `go`, completes the future and ends, and the
  // wrapper's guard lowers the count from 2 to 1 in that same frame. The context's routine still
  // holds the other suspension.
  world_.Step();
  EXPECT_TRUE(readying.IsComplete());
  EXPECT_EQ(Counter(), 1);
  context.go = true;
  world_.Step();
  EXPECT_TRUE(release.IsComplete());
  EXPECT_EQ(Counter(), 0);
}

TEST_F(RegionContractTest, AThrowingReadyingStillResumesDisconnectionHandling) {
  auto& region = world_.LoadSettingsAsset<WaitingRegion>("Broken");
  // Read only after the wait loop, so the routine first suspends normally and throws on the step
  // after `go` is set. The exception then passes through the wrapper's co_await and unwinds its
  // guard.
  region.fails = true;
  const auto readying = region.EnsureReadyAsFuture({});
  EXPECT_EQ(Counter(), 1);
  region.go = true;
  world_.Step();
  EXPECT_EQ(Counter(), 0);
  EXPECT_FALSE(
      readying.IsComplete());  // the routine owed the result; the transport's guard answers
}

// `go` stays false, so the routine cannot finish by itself; the count can only fall because
// stopping it destroys the guard held in the wrapper's frame.
TEST_F(RegionContractTest, AStoppedReadyingStillResumesDisconnectionHandling) {
  auto& region = world_.LoadSettingsAsset<WaitingRegion>("Stopped");
  region.EnsureReadyAsFuture({});
  EXPECT_EQ(Counter(), 1);
  world_.Routines().StopAll();
  world_.Step();
  EXPECT_EQ(Counter(), 0);
}

// ---- AdditiveFieldRegionScene ----

class AdditiveSceneTest : public ::testing::Test {
 protected:
  AdditiveSceneTest() {
    auto& catalog = Zuq::Engine::AssetCatalog::Of(world_);
    catalog.AddScene(
        "Scenes/AreaExtra",
        [this](Zuq::Engine::Scene& scene) {
          // Tells a scene that was built and later unloaded from one that never loaded, which the
          // count of loaded scenes alone cannot do.
          ++builds_;
          scene.CreateObject("Extra");
        },
        Zuq::Engine::LoadProfile{3, ""});
  }

  Zuq::Engine::SceneObject& Model() {
    auto& model = world_.CreateObject("Model");
    // The path is assigned after the component has been added; this works because the load starts
    // with the next step, not inside AddComponent.
    model.AddComponent<AdditiveFieldRegionScene>().path = "Scenes/AreaExtra";
    return model;
  }
  // Counts matches instead of looking for one, so a scene loaded twice would show up as 2.
  int Loaded() {
    const auto scenes = world_.Scenes().LoadedScenes();
    return static_cast<int>(std::count_if(scenes.begin(), scenes.end(),
                                          [](auto* s) { return s->Name() == "Scenes/AreaExtra"; }));
  }

  Zuq::Engine::World world_;
  int builds_ = 0;
};

TEST_F(AdditiveSceneTest, TheSceneLoadsWithTheModelAndGoesWithIt) {
  auto& model = Model();
  // Taken by value before the model is destroyed, so the test can go on reading it without the
  // component.
  const auto future = model.GetComponent<AdditiveFieldRegionScene>()->Future();
  world_.Step();  // first frame: the load starts
  EXPECT_FALSE(future.IsComplete());
  // The bound makes a load that never completes fail here instead of stepping forever.
  ASSERT_TRUE(world_.StepUntil([&] { return future.IsComplete(); }, 10));
  ASSERT_NE(future.Result(), nullptr);
  EXPECT_EQ(Loaded(), 1);
  EXPECT_NE(world_.FindObject("Extra"), nullptr);
  world_.Destroy(model);
  world_.StepFrames(2);
  EXPECT_EQ(Loaded(), 0);
  EXPECT_EQ(world_.FindObject("Extra"), nullptr);
  // That error marks a model released in the middle of a load, so its absence shows that this
  // release came after the load had finished.
  EXPECT_FALSE(world_.Log().Contains(LogLevel::Error, "is being loaded yet"));
}

// Destroying the model does not cancel a load in progress: the error is logged, the scene is still
// built once, and it is unloaded afterwards. Checking builds_ == 1 together with Loaded() == 0
// proves both halves.
TEST_F(AdditiveSceneTest, AModelReleasedWhileItsSceneLoadsUnloadsItOnceLoaded) {
  auto& model = Model();
  world_.Step();  // the load starts
  world_.Destroy(model);
  world_.Step();
  EXPECT_TRUE(
      world_.Log().Contains(LogLevel::Error, "Scene \"Scenes/AreaExtra\" is being loaded yet!"));
  world_.StepFrames(6);
  EXPECT_EQ(builds_, 1);
  EXPECT_EQ(Loaded(), 0);
  EXPECT_EQ(world_.FindObject("Extra"), nullptr);
}

}  // namespace
}  // namespace Scenes::Field
