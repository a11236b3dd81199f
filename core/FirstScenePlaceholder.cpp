/*
 * Writes the player's save once at scene start, then passes each released Escape key on to the
 * gate that guards quitting.
 */
#include "core/FirstScenePlaceholder.h"

#include "core/GrownUpGate.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

void FirstScenePlaceholder::Start() { UserDataManager::SaveUserData(); }

void FirstScenePlaceholder::Update() {
  if (GetWorld()->Services().Get<engine::Input>().KeyReleasedThisFrame(engine::Key::Escape))
    GrownUpGate::QuitOnBackKey(*GetWorld());
}
