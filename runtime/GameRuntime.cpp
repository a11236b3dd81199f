/*
 * Holds the one process-wide state and a counter that grows with each reset; every Singleton type
 * compares that counter with its own copy to notice that the instance it remembers belongs to an
 * earlier run.
 */
#include "runtime/GameRuntime.h"

#include "engine/app/Application.h"

namespace {

RuntimeState state;
// Starts above a Singleton's initial generation so the first access syncs.
std::uint64_t generation = 1;

}  // namespace

void GameRuntime::Attach(engine::Application* application) {
  Reset();
  state.application = application;
}

void GameRuntime::Reset() {
  state = RuntimeState{};
  ++generation;
}

engine::Application* GameRuntime::Application() { return state.application; }

engine::World* GameRuntime::World() {
  return state.application ? &state.application->GetWorld() : nullptr;
}

RuntimeState& GameRuntime::State() { return state; }

std::uint64_t GameRuntime::Generation() { return generation; }
