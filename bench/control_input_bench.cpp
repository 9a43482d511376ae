// Cost of reading control input: 100 rounds of the 22 actions' queries through the base proxy,
// timed beside 100 rounds of reading the same 22 values from a plain array, in the same run
// (counter "x_array": our time over the array's), and beside a memcpy of the values' bytes
// (counter "x_memcpy"). Once with only the game mode (the base proxy is current), once under a
// window's mode that passes the move axes through (each query asks the window's proxy first).

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

#include "bench/measure.h"
#include "engine/input/input_components.h"
#include "engine/input/scripted_input.h"
#include "engine/world.h"
#include "foundation/input/additional_input_initializer.h"
#include "foundation/input/control_input_manager.h"

using namespace Zuq::Engine;
using Util::ControlInputProxy;

namespace {

constexpr int kRounds = 100;
constexpr int kActions = ControlInputProxy::kActionCount;

struct Setup {
  World world;
  ScriptedInputSource* script = nullptr;
  Util::ControlInputManager* manager = nullptr;

  explicit Setup(bool underWindow) {
    auto& input = InputSystem::Install(world, std::make_unique<ScriptedInputSource>());
    input.Mapper().Configure(Util::DefaultInputMap());
    script = dynamic_cast<ScriptedInputSource*>(&input.Source());
    auto& object = world.CreateObject("Input");
    object.AddComponent<UiInputModule>();
    manager = &object.AddComponent<Util::ControlInputManager>();
    if (underWindow) {
      auto& window = world.CreateObject("Window");
      window.SetActive(false);
      window.AddComponent<Util::UiControlModeApplier>().passingThroughActions = {
          ControlInputProxy::Action::MoveHorizontal, ControlInputProxy::Action::MoveVertical};
      window.SetActive(true);
    }
    script->Hold(Key::D).Hold(Key::Space).Hold(Key::Z).JoystickAxis(0, 2, 0.5f);
    world.StepFrames(3);
  }
};

void Run(benchmark::State& state, bool underWindow) {
  Setup setup(underWindow);
  const ControlInputProxy& proxy = *setup.manager->BaseControlInputProxy();
  std::array<float, kActions> axes{};
  std::array<bool, kActions> held{};
  for (int a = 0; a < kActions; ++a) {
    axes[a] = proxy.GetAxis(ControlInputProxy::Action{a});
    held[a] = proxy.IsButtonHeld(ControlInputProxy::Action{a});
  }

  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    float sum = 0;
    int count = 0;
    for (int r = 0; r < kRounds; ++r) {
      for (int a = 0; a < kActions; ++a) {
        auto action = ControlInputProxy::Action{a};
        sum += proxy.GetAxis(action);
        count += proxy.IsButtonHeld(action);
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(count);
  }
  std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;

  start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    float sum = 0;
    int count = 0;
    for (int r = 0; r < kRounds; ++r) {
      benchmark::DoNotOptimize(axes.data());
      benchmark::DoNotOptimize(held.data());
      for (int a = 0; a < kActions; ++a) {
        sum += axes[a];
        count += held[a];
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(count);
  }
  std::chrono::duration<double> array = std::chrono::steady_clock::now() - start;

  constexpr std::size_t kBytes = kRounds * kActions * (sizeof(float) + sizeof(bool));
  double memcpy = Zuq::Bench::MemcpySeconds(kBytes, state.iterations());
  state.counters["x_array"] = array.count() > 0 ? ours.count() / array.count() : 0;
  state.counters["x_memcpy"] = memcpy > 0 ? ours.count() / memcpy : 0;
  state.SetItemsProcessed(state.iterations() * kRounds * kActions * 2);
}

void ProxyQueriesGameMode(benchmark::State& state) {
  Run(state, false);
}
void ProxyQueriesUnderWindow(benchmark::State& state) {
  Run(state, true);
}

}  // namespace

BENCHMARK(ProxyQueriesGameMode);
BENCHMARK(ProxyQueriesUnderWindow);
