// ContentKind: what a bundle source file or bundle entry is, read from its
// file name, and the rules for names a bundle may hold. Pictures, sounds and
// text follow the engine's asset kinds; animation files are the tool's own.
#pragma once

#include <string>
#include <string_view>

namespace wwbundle {

enum class ContentKind {
  SvgPicture,  // a source only: rasterised to a Sprite entry
  Sprite,
  AudioClip,
  TextAsset,
  Json,
  Scene,
  Template,
  AnimationClip,
  AnimatorController,
  Unknown,
};

std::string_view ContentKindName(ContentKind kind);

// Extensions match without regard to case, longest suffix first, so
// "Spin.clip.json" is an AnimationClip and "levels.json" plain Json.
ContentKind ContentKindOfPath(std::string_view path);

// The last path component without the suffix that gave the kind:
// "Anim/Spin.clip.json" is "Spin".
std::string ContentNameOfPath(std::string_view path);

// Pictures and sounds are compressed already; everything else is deflated.
bool IsStoredKind(ContentKind kind);

// Empty when `path` (relative, "/"-separated) is a name a bundle may hold;
// otherwise why not: absolute, empty parts, "..", backslashes, control
// characters. Content names must never steer a path or a command.
std::string PathProblem(std::string_view path);

}  // namespace wwbundle
