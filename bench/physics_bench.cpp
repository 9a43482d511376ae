// Cost of character movement: 100 controllers each make one Move of (0.12, -0.004, 0) per frame
// over a floor of 1,000 boxes, a whole engine frame each iteration. The baseline is as many raw
// Bullet capsule sweeps of the same motion over the same boxes, timed in the same run and
// reported as the counter "x_baseline" (our time over the baseline's); it is also a line of its
// own.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/world.h"

using namespace Zuq::Engine;

namespace {

constexpr int kControllers = 100;
constexpr int kTilesX = 50, kTilesZ = 20;  // 1,000 boxes of 2 x 1 x 2, tops at y = 0
constexpr float kTile = 2;
const Vec3 kMotion{0.12f, -0.004f, 0};

Vec3 TileCentre(int i, int k) {
  return {(i + 0.5f) * kTile, -0.5f, (k + 0.5f) * kTile};
}
// Five walkers on each of 20 rows, one row per tile row.
Vec3 Start(int n) {
  return {5 + (n % 5) * 18.0f, 0, (n / 5 + 0.5f) * kTile};
}

class Walker : public Component {
 protected:
  void OnWake() override { controller_ = GetComponent<CharacterController>(); }
  void OnFrame() override {
    controller_->Move(kMotion);
    // Back to the start of its row before walking off the floor.
    if (transform().localPosition.x > kTilesX * kTile - 5) transform().localPosition.x = 5;
  }

 private:
  CharacterController* controller_ = nullptr;
};

struct Scene {
  World world;
  Scene() {
    for (int i = 0; i < kTilesX; ++i) {
      for (int k = 0; k < kTilesZ; ++k) {
        SceneObject& tile = world.CreateObject("Tile");
        tile.transform().localPosition = TileCentre(i, k);
        tile.AddComponent<BoxCollider>().size = {kTile, 1, kTile};
      }
    }
    for (int n = 0; n < kControllers; ++n) {
      SceneObject& o = world.CreateObject("Walker");
      o.transform().localPosition = Start(n);
      CharacterController& c = o.AddComponent<CharacterController>();
      c.height = 1.8f;
      c.center = {0, 0.981f, 0};
      o.AddComponent<Walker>();
    }
    world.Step();
  }
};

// The same boxes and capsules in a bare Bullet collision world.
struct RawScene {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape tileShape{btVector3(kTile / 2, 0.5f, kTile / 2)};
  btCapsuleShape capsule{0.5f, 0.8f};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> capsules;

  RawScene() {
    auto add = [&](btCollisionShape& shape, btVector3 at) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&shape);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
      world.addCollisionObject(o.get());
      objects.push_back(std::move(o));
      return objects.back().get();
    };
    for (int i = 0; i < kTilesX; ++i) {
      for (int k = 0; k < kTilesZ; ++k) {
        Vec3 c = TileCentre(i, k);
        add(tileShape, {c.x, c.y, c.z});
      }
    }
    for (int n = 0; n < kControllers; ++n) {
      Vec3 s = Start(n);
      capsules.push_back(add(capsule, {s.x, s.y + 0.981f, s.z}));
    }
    world.updateAabbs();
  }

  struct Others : btCollisionWorld::ClosestConvexResultCallback {
    Others(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != self;
    }
    const btCollisionObject* self;
  };

  void SweepAll() {
    for (btCollisionObject* o : capsules) {
      btTransform from = o->getWorldTransform();
      btTransform to = from;
      to.setOrigin(from.getOrigin() + btVector3(kMotion.x, kMotion.y, kMotion.z));
      Others callback(from.getOrigin(), to.getOrigin(), o);
      world.convexSweepTest(&capsule, from, to, callback);
      benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
  }
};

void ControllerMoves(benchmark::State& state) {
  Scene scene;
  RawScene raw;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) scene.world.Step();
  std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
  start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) raw.SweepAll();
  std::chrono::duration<double> base = std::chrono::steady_clock::now() - start;
  state.counters["x_baseline"] = base.count() > 0 ? ours.count() / base.count() : 0;
  state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(ControllerMoves)->Unit(benchmark::kMicrosecond);

void RawCapsuleSweeps(benchmark::State& state) {
  RawScene raw;
  for (auto _ : state) raw.SweepAll();
  state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(RawCapsuleSweeps)->Unit(benchmark::kMicrosecond);

}  // namespace
