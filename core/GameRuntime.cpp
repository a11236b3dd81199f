/*
 * Keeps an unowned pointer to the current application and a list of resets that is never emptied,
 * so each one runs on every later Attach.
 */
#include "core/GameRuntime.h"

#include <vector>

#include "engine/app/Application.h"

namespace {
engine::Application* current = nullptr;
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void GameRuntime::Attach(engine::Application* application) {
  current = application;
  // Runs after current is switched, so resets see the new application. A reset must not call
  // OnAttach, which could reallocate this vector mid-loop.
  for (auto& reset : Resets()) reset();
}

engine::Application* GameRuntime::Application() { return current; }

engine::World* GameRuntime::World() { return current ? &current->GetWorld() : nullptr; }

void GameRuntime::OnAttach(std::function<void()> reset) { Resets().push_back(std::move(reset)); }
