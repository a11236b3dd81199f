// AssetKind: what a bundle entry is, read from its file extension, and the
// asset name an entry is asked for by (its file name without that extension).
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class AssetKind { Sprite, AudioClip, TextAsset, Template, Scene, Controller, Clip, Other };

std::string_view AssetKindName(AssetKind kind);

// .png/.jpg sprite, .wav/.ogg audio clip, .txt/.plist/.xml text,
// .template.json template, .scene.json scene, .controller.json animator
// controller, .clip.json animation clip; anything else is Other.
// Extensions match without regard to case.
AssetKind AssetKindOfPath(std::string_view path);

// The last path component without the extension that gave the kind, so
// "Scenes/Trophy.scene.json" is "Trophy"; Other entries keep their full file name.
std::string AssetNameOfPath(std::string_view path);

}  // namespace engine
