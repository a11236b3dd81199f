/*
 * Builds an AnimationClip from JSON given as text, as a parsed document or as a file path. All
 * three ways lead to Read, which takes the clip's own fields and calls ReadTrack for each track,
 * which in turn calls ReadValue for each key. The JsonFieldReader passed down is given a new place
 * name at each level for its error messages, and the code after a Fail relies on it not returning.
 * The reading runs inside Guarded, which receives the caller's error string.
 */
#include "engine/anim/AnimationClipLoader.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFieldReader.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {
// Leaves out untouched and returns false when the field is absent, so a track keeps its default
// and a key can tell that it has no setting of its own.
bool ParseInterpolation(const nlohmann::json& object, std::string_view field,
                        const JsonFieldReader& at, Interpolation& out) {
  const nlohmann::json* value = at.Find(object, field);
  if (!value) return false;
  if (*value == "linear")
    out = Interpolation::Linear;
  else if (*value == "stepped")
    out = Interpolation::Stepped;
  else
    at.Fail(field, "must be \"linear\" or \"stepped\"");
  return true;
}

// The letters a property's "channels" may use, in slot order.
std::string_view ChannelLetters(TrackProperty property) {
  switch (property) {
    case TrackProperty::LocalPosition:
    case TrackProperty::LocalScale:
    case TrackProperty::LocalRotation: return "xyz";
    case TrackProperty::Color: return "rgba";
    // Alpha, Active and Sprite get no letters, which ReadTrack takes to mean that "channels" is
    // not allowed.
    default: return {};
  }
}
}  // namespace

std::shared_ptr<const AnimationClip> AnimationClipLoader::Load(std::string_view text,
                                                               const std::string& fileName,
                                                               std::string& error) const {
  // The text is parsed inside the guarded call, so malformed JSON is handled like a bad field.
  return JsonFieldReader::Guarded<AnimationClip>(fileName, error, [&] {
    const JsonFieldReader file(fileName);
    return Read(file.Parse(text), file);
  });
}

std::shared_ptr<const AnimationClip> AnimationClipLoader::LoadDocument(
    const nlohmann::json& document, const std::string& fileName, std::string& error) const {
  return JsonFieldReader::Guarded<AnimationClip>(
      fileName, error, [&] { return Read(document, JsonFieldReader(fileName)); });
}

std::shared_ptr<const AnimationClip> AnimationClipLoader::LoadFile(
    const std::filesystem::path& path, std::string& error) const {
  std::string text;
  if (!JsonFieldReader::ReadFileText(path, text, error)) return nullptr;
  return Load(text, path.string(), error);
}

std::shared_ptr<const AnimationClip> AnimationClipLoader::Read(const nlohmann::json& root,
                                                               const JsonFieldReader& file) const {
  // The format is checked before the field names, so a file of another format is refused for that
  // and not for a field unknown here.
  file.CheckFormat(root, kFormat, kOldestFormat);
  file.OnlyFields(root, {"format", "name", "length", "loop", "tracks"});
  const std::string name = file.String(root, "name");
  if (name.empty()) file.Fail("name", "must not be empty");
  const JsonFieldReader at = file.At("clip '" + name + "'");
  auto clip = std::make_shared<AnimationClip>(name);
  // Without a length the clip ends at its latest key. Zero is accepted, and LocalTime then does
  // not wrap a looping clip.
  if (at.Find(root, "length")) {
    const float length = at.Number(root, "length");
    if (length < 0) at.Fail("length", "must not be negative");
    clip->SetLength(length);
  }
  clip->SetLooping(at.Bool(root, "loop", false));
  const nlohmann::json& tracks = at.Array(root, "tracks");
  for (std::size_t i = 0; i < tracks.size(); ++i)
    clip->AddTrack(ReadTrack(tracks[i], at.At("track " + std::to_string(i))));
  return clip;
}

AnimationTrack AnimationClipLoader::ReadTrack(const nlohmann::json& json,
                                              const JsonFieldReader& at) const {
  at.ExpectObject(json, "a track must be an object");
  at.OnlyFields(json, {"path", "property", "channels", "interpolation", "keys"});
  const std::string path = at.String(json, "path", "");
  const std::string propertyName = at.String(json, "property");
  TrackProperty property{};
  if (!ParseTrackProperty(propertyName, property))
    at.Fail("property", "unknown property '" + propertyName + "'");
  const JsonFieldReader track = at.At("'" + path + "' " + propertyName);

  const std::string_view letters = ChannelLetters(property);
  std::string channels(letters);
  ChannelMask mask = AllChannels(property);
  if (track.Find(json, "channels")) {
    if (letters.empty()) track.Fail("channels", "this property has no channels to choose");
    channels = track.String(json, "channels");
    if (channels.empty()) track.Fail("channels", "must name at least one channel");
    mask = 0;
    for (char c : channels) {
      const auto slot = letters.find(c);
      // Tested before the shift, since shifting by npos would be undefined.
      if (slot == std::string_view::npos)
        track.Fail("channels",
                   "'" + std::string(1, c) + "' is not one of \"" + std::string(letters) + "\"");
      // Slot n sets bit n: "xz" gives 1 and 4, so the mask is 5.
      const auto bit = static_cast<ChannelMask>(1u << slot);
      if (mask & bit) track.Fail("channels", "'" + std::string(1, c) + "' is named twice");
      mask = static_cast<ChannelMask>(mask | bit);
    }
  }
  Interpolation interpolation = Interpolation::Linear;
  ParseInterpolation(json, "interpolation", track, interpolation);
  AnimationTrack out(path, property, mask, interpolation);

  const nlohmann::json& keys = track.Array(json, "keys");
  if (keys.empty()) track.Fail("keys", "a track needs at least one key");
  float previous = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const JsonFieldReader keyAt = track.At("key " + std::to_string(k));
    const nlohmann::json& key = keys[k];
    keyAt.ExpectObject(key, "a key must be an object");
    keyAt.OnlyFields(key, {"t", "value", "interpolation"});
    AnimationKey parsed;
    parsed.time = keyAt.Number(key, "t");
    if (parsed.time < 0) keyAt.Fail("t", "must not be negative");
    // Equal times are allowed: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 is refused.
    if (k > 0 && parsed.time < previous) keyAt.Fail("t", "keys must be in time order");
    previous = parsed.time;
    Interpolation own{};
    if (ParseInterpolation(key, "interpolation", keyAt, own)) parsed.interpolation = own;
    // ReadValue uses out only for its property; the key is moved into the track afterwards, once
    // its value is complete.
    ReadValue(keyAt.Require(key, "value"), out, channels, parsed, keyAt);
    out.AddKey(std::move(parsed));
  }
  return out;
}

// Alpha and Active use slot 0, Sprite has its own field, and the rest use one slot per channel
// named; slots not named keep what the new key started with.
void AnimationClipLoader::ReadValue(const nlohmann::json& value, const AnimationTrack& track,
                                    const std::string& channels, AnimationKey& key,
                                    const JsonFieldReader& at) const {
  switch (track.Property()) {
    case TrackProperty::Alpha: key.value[0] = at.AsNumber(value, "value"); return;
    case TrackProperty::Active:
      if (!value.is_boolean()) at.Fail("value", "must be true or false");
      key.value[0] = value.get<bool>() ? 1.0f : 0.0f;
      return;
    case TrackProperty::Sprite: {
      if (!value.is_object()) at.Fail("value", "must be {\"bundle\": ..., \"name\": ...}");
      at.OnlyFields(value, {"bundle", "name"});
      const std::string bundle = at.String(value, "bundle");
      const std::string name = at.String(value, "name");
      // Checked here and not on entry, so a loader without a lookup can still read clips that have
      // no sprite keys.
      if (!sprites_) at.Fail("value", "no sprite lookup to find sprite '" + name + "'");
      // Caught so that the message names the sprite. A null result is refused as well, so a sprite
      // key that loads does hold a sprite.
      try {
        key.sprite = sprites_(bundle, name);
      } catch (const std::exception& e) {
        at.Fail("value", "looking up sprite '" + name + "' failed: " + e.what());
      }
      if (!key.sprite) at.Fail("value", "no sprite '" + name + "' in bundle '" + bundle + "'");
      return;
    }
    default: break;
  }
  const std::string_view letters = ChannelLetters(track.Property());
  const std::size_t n = channels.size();
  // One channel may be a bare number or an array of one: for "y", both 3 and [3] put 3 in slot 1.
  if (n == 1 && value.is_number()) {
    key.value[letters.find(channels[0])] = at.AsNumber(value, "value");
    return;
  }
  if (!value.is_array() || value.size() != n)
    at.Fail("value", "must be " + std::to_string(n) + " number" + (n == 1 ? "" : "s") + " (" +
                         channels + ")");
  // Numbers follow the order of "channels", not slot order: with "zx", [7, 2] puts 7 in slot 2 and
  // 2 in slot 0.
  for (std::size_t i = 0; i < n; ++i)
    key.value[letters.find(channels[i])] = at.AsNumber(value[i], "value");
}

}  // namespace engine
