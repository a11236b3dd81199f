// The cost of the engine's frame loop with a busy scene: many updating
// components, running tweens, waiting routines and timed calls.
// Run: build/release/bench/engine_bench (the window cases of ScreenBench.cpp
// need a display; see there)
#include <benchmark/benchmark.h>

#include "engine/app/Application.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/tween/TweenEngine.h"

namespace {

class Spinner : public engine::Behaviour {
  ENGINE_COMPONENT(Spinner)

 protected:
  void Start() override {
    engine::TweenOptions o;
    o.time = 0.5f;
    o.loop = engine::LoopType::PingPong;
    ScaleTo(Owner(), {1.2f, 1.2f, {}}, o);
    InvokeRepeating("tick", 0.1, 0.1, [this] { ++ticks; });
    StartRoutine(Wait());
  }
  void Update() override { GetTransform().Rotate({0, 0, -0.5f}); }

 private:
  engine::Routine Wait() {
    for (;;) co_await engine::WaitSeconds{0.25};
  }
  int ticks = 0;
};

void BM_Frame(benchmark::State& state) {
  engine::Application app;
  auto& scene = app.GetWorld().CreateScene("Bench");
  auto& root = scene.CreateObject("Root");
  for (int i = 0; i < state.range(0); ++i) root.CreateChild("S").AddComponent<Spinner>();
  app.Step(2);
  for (auto _ : state) app.RunFrame(1.0 / 60);
  state.SetLabel(std::to_string(state.range(0)) +
                 " objects, each with a tween, a routine and a timed call");
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
