/*
 * Writes a line to the world's log when an animator state is entered or left, and at each update
 * if `updates_` is set. The callbacks differ in the word they hand to Write, which finds the log
 * and builds the line.
 */
#include "engine/anim/LogStateBehaviour.h"

#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"

namespace engine {

void LogStateBehaviour::Write(Animator& animator, const std::string& what,
                              const AnimatorStateInfo& state) const {
  World* world = animator.GetWorld();
  Log* log = world ? world->Services().Find<Log>() : nullptr;
  // An animator without a world, or a world without a Log service, makes this a silent no-op.
  if (!log) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", state.normalizedTime);
  const std::string who = label_.empty() ? animator.Owner().Path() : label_;
  // Gives, for example, "Root/Hero: enter idle at 0.25".
  log->Info(who + ": " + what + " " + std::string(state.name) + " at " + time);
}

void LogStateBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int) {
  Write(animator, "enter", state);
}

void LogStateBehaviour::OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int) {
  if (updates_) Write(animator, "update", state);
}

void LogStateBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo& state, int) {
  Write(animator, "exit", state);
}

void RegisterEngineStateBehaviours(StateBehaviourRegistry& registry) {
  registry.Register<LogStateBehaviour>(LogStateBehaviour::kTypeName);
}

}  // namespace engine
