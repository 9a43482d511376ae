// Cost of a pointer raycast: RaycastAll at one point over 2,000 image widgets in 20 canvases.
// The baseline is a linear scan of the same widgets' rectangles, precomputed, testing the same
// point, timed in the same run and reported as the counter "x_baseline" (our time over the
// baseline's); it is also a line of its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

using namespace Zuq::Engine;

namespace {

constexpr int kCanvases = 20;
constexpr int kPerCanvas = 100;
constexpr Vec2 kPoint{505, 305};

// A 10 x 10 grid of 100 x 100 widgets per canvas, each canvas shifted by one pixel.
struct Screen {
  World world;
  EventSystem* events = nullptr;
  std::vector<Rect> rects;

  Screen() {
    for (int c = 0; c < kCanvases; ++c) {
      SceneObject& canvas = world.CreateObject("Canvas");
      auto& root = canvas.AddComponent<RectTransform>();
      root.pivot = {0, 0};
      root.sizeDelta = {1000, 1000};
      canvas.AddComponent<Canvas>().sortingOrder = c % 5;
      for (int i = 0; i < kPerCanvas; ++i) {
        SceneObject& o = world.CreateObject("Image", &canvas.transform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.anchoredPosition = {static_cast<float>(i % 10 * 100 + c),
                                 static_cast<float>(i / 10 * 100 + c)};
        rect.sizeDelta = {100, 100};
        o.AddComponent<Image>();
        rects.push_back(rect.WorldRect());
      }
    }
    events = &world.CreateObject("EventSystem").AddComponent<EventSystem>();
  }
};

std::size_t LinearScan(const std::vector<Rect>& rects) {
  std::size_t hits = 0;
  for (const Rect& r : rects) hits += r.Contains(kPoint) ? 1 : 0;
  return hits;
}

void RaycastAllOverWidgets(benchmark::State& state) {
  Screen screen;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(screen.events->RaycastAll(kPoint));
  std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
  start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    benchmark::DoNotOptimize(LinearScan(screen.rects));
  }
  std::chrono::duration<double> base = std::chrono::steady_clock::now() - start;
  state.counters["x_baseline"] = base.count() > 0 ? ours.count() / base.count() : 0;
}
BENCHMARK(RaycastAllOverWidgets)->Unit(benchmark::kMicrosecond);

void LinearRectScan(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) benchmark::DoNotOptimize(LinearScan(screen.rects));
}
BENCHMARK(LinearRectScan)->Unit(benchmark::kMicrosecond);

}  // namespace
