// SceneComponents: registers the component types of the menu scenes (the
// level map, the intro, practice and trophies) that scene files may name.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterSceneComponents(engine::ComponentRegistry& registry);
