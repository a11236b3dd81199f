// GameComponents: registers the game's component types that scene and
// template files may name, beside the engine's own.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterGameComponents(engine::ComponentRegistry& registry);
