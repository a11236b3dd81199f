// EngineComponents: registers every engine component type that scene and
// template files may name (cameras, sprites, the UI toolkit, audio sources,
// animators). The game adds its own types to the same registry.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
