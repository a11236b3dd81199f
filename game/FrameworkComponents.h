// FrameworkComponents: registers the component types of the mini-game
// framework that scene and template files may name, beside the core's.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterFrameworkComponents(engine::ComponentRegistry& registry);
