/*
 * Turns references to assets into loaded engine objects and keeps the outcome. A reference with a
 * bundle name goes through Find, Load and Decode; one without goes to FindResource. Decoding an
 * animation clip, controller, scene or template can call back into Find for what it refers to, so
 * one load may walk a chain of entries. Two mutable members steer that walk: loaded_ holds
 * finished results, failures included, and loading_ holds the entries still being decoded, which
 * is how a cycle is caught. Const methods change both without a lock, so use a lookup from one
 * thread at a time.
 */
#include "tools/wwbundle/ContentLookup.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/AnimationClipLoader.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneFileReader.h"
#include "engine/scene/Template.h"

namespace wwbundle {

namespace {

// An Ogg stream's first packet names its codec: "OpusHead" for Opus, which
// shares the .ogg extension with the Vorbis the game decodes.
bool IsOggOpus(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kPageHeader = 27;  // up to the segment table's length
  // The size test comes first: it covers both the four bytes compared here and the count byte read
  // below.
  if (bytes.size() < kPageHeader || std::memcmp(bytes.data(), "OggS", 4) != 0) return false;
  // The header's last byte counts the entries of the segment table, one byte each, and the packet
  // follows that table. With one segment the packet starts at 27 + 1 = 28, so at least 36 bytes
  // are needed to hold the eight of the codec name.
  const std::size_t packet = kPageHeader + bytes[kPageHeader - 1];
  return bytes.size() >= packet + 8 && std::memcmp(bytes.data() + packet, "OpusHead", 8) == 0;
}

// What a field asks for, as the kind of entry that holds it.
ContentKind KindOfType(std::type_index type) {
  if (type == typeid(engine::Sprite)) return ContentKind::Sprite;
  if (type == typeid(engine::AudioClip)) return ContentKind::AudioClip;
  if (type == typeid(engine::AnimatorController)) return ContentKind::AnimatorController;
  if (type == typeid(engine::AnimationClip)) return ContentKind::AnimationClip;
  if (type == typeid(engine::Template)) return ContentKind::Template;
  // Scenes, JSON and plain text have no type here, so a field cannot ask for them; Find and
  // FindResource turn this answer into an error.
  return ContentKind::Unknown;
}

std::string Describe(ContentKind kind, const engine::AssetRef& ref) {
  return std::string(ContentKindName(kind)) + " \"" + ref.name + "\" in bundle \"" + ref.bundle +
         "\"";
}

// A built scene, kept only to show that it built.
using BuiltScene = std::vector<std::unique_ptr<engine::SceneObject>>;

}  // namespace

ContentLookup::ContentLookup(std::vector<const BundleSource*> bundles,
                             std::filesystem::path resources,
                             const engine::ComponentRegistry& components,
                             const engine::StateBehaviourRegistry& behaviours)
    : bundles_(std::move(bundles)),
      resources_(std::move(resources)),
      components_(components),
      behaviours_(behaviours) {}

// If two bundles share a name, the one earlier in the constructor's list wins.
const BundleSource* ContentLookup::FindBundle(std::string_view name) const {
  for (const BundleSource* b : bundles_)
    if (b->Name() == name) return b;
  return nullptr;
}

// The checks run from type to bundle to entry to cycle, so the message names the first thing that
// is wrong. Null means failure, with the reason in `error`.
std::shared_ptr<const void> ContentLookup::Find(const engine::AssetRef& ref, std::type_index type,
                                                std::string& error) const {
  if (ref.bundle.empty()) return FindResource(ref, type, error);
  const ContentKind kind = KindOfType(type);
  if (kind == ContentKind::Unknown) {
    error = "\"" + ref.name + "\" in bundle \"" + ref.bundle +
            "\" is asked for as an asset type wwbundle cannot load (" + type.name() + ")";
    return nullptr;
  }
  const BundleSource* bundle = FindBundle(ref.bundle);
  if (!bundle) {
    std::string known;
    for (const BundleSource* b : bundles_) known += (known.empty() ? "" : ", ") + b->Name();
    error = "no bundle \"" + ref.bundle + "\" (known: " + (known.empty() ? "none" : known) + ")";
    return nullptr;
  }
  // Name and kind must both match, so a picture does not answer for a sound of the same name.
  const SourceEntry* entry = bundle->Find(ref.name, kind);
  if (!entry) {
    error = "no " + Describe(kind, ref);
    // A second search by name alone tells a wrong kind from a missing entry, which are mended in
    // different places.
    for (const SourceEntry& other : bundle->Entries())
      if (other.name == ref.name) {
        error += " (there is a " + std::string(ContentKindName(other.kind)) + " of that name)";
        break;
      }
    return nullptr;
  }
  // An entry in loading_ is being decoded further up the call chain. Say template A refers to B
  // and B to A: loading A adds A, loading B adds B, and B's request for A stops here instead of
  // recursing. Load has the same test for callers that reach it directly.
  if (loading_.count(entry)) {
    error = "the " + Describe(kind, ref) + " refers back to itself";
    return nullptr;
  }
  std::vector<std::string> errors;
  auto asset = Load(*bundle, *entry, errors);
  // `error` holds one message, so just the first problem is passed on; the full list stays in
  // loaded_ and comes out again when the entry is given to Load.
  if (!asset)
    error = "the " + Describe(kind, ref) +
            " does not load: " + (errors.empty() ? std::string("no reason given") : errors.front());
  return asset;
}

// Serves references with an empty bundle name. Results are not put in loaded_, which is keyed by
// bundle entry, so each call reads and decodes the file afresh.
std::shared_ptr<const void> ContentLookup::FindResource(const engine::AssetRef& ref,
                                                        std::type_index type,
                                                        std::string& error) const {
  const std::string what = "the built-in resource \"" + ref.name + "\"";
  if (resources_.empty()) {
    error = what + ": no resources folder is known to look in";
    return nullptr;
  }
  static constexpr std::string_view kPictures[] = {".png"};
  const ContentKind kind = KindOfType(type);
  std::span<const std::string_view> extensions;
  if (kind == ContentKind::Sprite)
    extensions = kPictures;
  else if (kind == ContentKind::AudioClip)
    extensions = engine::Resources::kAudioExtensions;
  else {
    error = what + ": the built-in resources hold only pictures and sounds for fields";
    return nullptr;
  }
  const engine::Resources resources(resources_, log_);
  // Testing the name before looking for a file gives a refused name its own message, not "no such
  // file".
  if (!engine::Resources::IsAllowed(ref.name)) {
    error = what + ": refused name";
    return nullptr;
  }
  auto file = resources.Find(ref.name, extensions);
  if (!file) {
    error = what + ": no such file in " + resources_.string();
    return nullptr;
  }
  // LoadBytes is given the path below the resources folder, with forward slashes on every
  // platform: "res/ui/star.png" under "res" becomes "ui/star.png".
  auto bytes = resources.LoadBytes(file->lexically_relative(resources_).generic_string());
  if (!bytes) {
    error = what + ": " + file->string() + " cannot be read";
    return nullptr;
  }
  if (kind == ContentKind::Sprite) {
    auto texture = engine::ImageCodec::Decode(*bytes, ref.name, error);
    if (!texture) {
      // The decoder has left its reason in `error`; the file's path goes in front of it.
      error = file->string() + ": " + error;
      return nullptr;
    }
    return engine::Sprite::FromTexture(std::move(texture), ref.name);
  }
  // The decoder reports through a log, so each sound gets a log and sink of its own, and the
  // messages read below belong to this decode alone.
  engine::Log log;
  auto capture = std::make_shared<engine::CaptureLogSink>();
  log.AddSink(capture);
  auto clip = engine::AudioDecoder::Decode(*bytes, ref.name, kMixerRate, log);
  if (!clip) {
    const auto messages = capture->Messages();
    error = file->string() + ": " + (messages.empty() ? "not a readable sound" : messages.front());
  }
  // A failed decode also leaves through here, as a null clip with `error` set.
  return clip;
}

std::shared_ptr<const void> ContentLookup::Load(const BundleSource& bundle,
                                                const SourceEntry& entry,
                                                std::vector<std::string>& errors) const {
  // Failures are remembered too, and their errors are repeated to each caller, so a broken entry
  // is decoded once yet reported wherever it is loaded. The key is the entry's address: a bundle's
  // entries must not move while the lookup is in use.
  if (auto it = loaded_.find(&entry); it != loaded_.end()) {
    errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
    return it->second.asset;
  }
  if (loading_.count(&entry)) {
    errors.push_back(entry.origin + ": refers back to itself");
    return nullptr;
  }
  loading_.insert(&entry);
  Loaded result;
  // Catching here lets the erase below run after a loader throws. An entry left behind in loading_
  // would be reported as referring back to itself the next time it was asked for.
  try {
    result.asset = Decode(bundle, entry, result.errors);
  } catch (const std::exception& e) {
    result.errors.push_back(entry.origin + ": " + e.what());
    result.asset = nullptr;
  }
  // Keeps the rule that a null asset comes with at least one error.
  if (!result.asset && result.errors.empty())
    result.errors.push_back(entry.origin + ": does not load");
  loading_.erase(&entry);
  // The errors must be copied out before `result` is moved into the map on the next line.
  errors.insert(errors.end(), result.errors.begin(), result.errors.end());
  return loaded_.emplace(&entry, std::move(result)).first->second.asset;
}

// One attempt at the entry, with nothing remembered. Load hands in a fresh, empty `errors`, and
// the sound and scene branches rely on that when they test whether it is empty.
std::shared_ptr<const void> ContentLookup::Decode(const BundleSource& bundle,
                                                  const SourceEntry& entry,
                                                  std::vector<std::string>& errors) const {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!bundle.Read(entry, bytes, error)) {
    errors.push_back(error);
    return nullptr;
  }
  const std::string text(bytes.begin(), bytes.end());

  switch (entry.kind) {
    case ContentKind::Sprite: {
      auto texture = engine::ImageCodec::Decode(bytes, entry.name, error);
      if (!texture) {
        errors.push_back(entry.origin + ": " + error);
        return nullptr;
      }
      return engine::Sprite::FromTexture(std::move(texture), entry.name);
    }
    case ContentKind::AudioClip: {
      // Tested before decoding, so that the author is told how to convert the sound and does not
      // get a general decoding error.
      if (IsOggOpus(bytes)) {
        errors.push_back(entry.origin +
                         ": an Ogg Opus sound, but the game plays Ogg Vorbis and WAV: convert it "
                         "(opusdec in.ogg word.wav, then oggenc word.wav), or put it in the "
                         "book's recordings/ folder for the build to convert");
        return nullptr;
      }
      engine::Log log;
      auto capture = std::make_shared<engine::CaptureLogSink>();
      log.AddSink(capture);
      auto clip = engine::AudioDecoder::Decode(bytes, entry.name, kMixerRate, log);
      if (!clip) {
        for (const std::string& m : capture->Messages(engine::LogLevel::Error))
          errors.push_back(entry.origin + ": " + m);
        // Nothing was logged at error level, so a general message stands in.
        if (errors.empty()) errors.push_back(entry.origin + ": not a readable sound");
      }
      return clip;
    }
    case ContentKind::AnimationClip: {
      // A sprite key names its sprite like a field does; a failed lookup
      // throws so the loader's message carries the reason.
      const engine::AnimationClipLoader loader(
          [this](const std::string& bundleName, const std::string& name) {
            std::string why;
            auto sprite = Find({bundleName, name}, typeid(engine::Sprite), why);
            if (!sprite) throw std::runtime_error(why);
            // A pointer to void carries no type to check, so this cast rests on Find giving back
            // exactly the type it was asked for.
            return std::static_pointer_cast<const engine::Sprite>(sprite);
          });
      auto clip = loader.Load(text, entry.origin, error);
      if (!clip) errors.push_back(error);
      return clip;
    }
    case ContentKind::AnimatorController: {
      // Clips come from the controller's own bundle, by name.
      const engine::AnimatorControllerLoader loader(
          [this, &bundle](const std::string& name) {
            std::string why;
            // The bundle is looked up again by its name. Load on a bundle that is not in bundles_
            // would therefore not find the controller's clips there.
            auto clip = Find({bundle.Name(), name}, typeid(engine::AnimationClip), why);
            if (!clip) throw std::runtime_error(why);
            return std::static_pointer_cast<const engine::AnimationClip>(clip);
          },
          behaviours_,
          [this](const engine::AssetRef& ref, std::type_index type, std::string& why) {
            // Unlike the clip callback above, this one reports failure with null and `why`, and
            // does not throw.
            return Find(ref, type, why);
          });
      auto controller = loader.Load(text, entry.origin, error);
      if (!controller) errors.push_back(error);
      return controller;
    }
    case ContentKind::Scene:
    case ContentKind::Template: return LoadScene(entry, text, errors);
    case ContentKind::Json: {
      // With exceptions turned off, a syntax error yields a discarded value. The parse is just a
      // check: the asset is the text itself.
      if (nlohmann::json::parse(text, nullptr, false).is_discarded()) {
        errors.push_back(entry.origin + ": not a readable JSON document");
        return nullptr;
      }
      return std::make_shared<const std::string>(text);
    }
    case ContentKind::TextAsset: return std::make_shared<const std::string>(text);
    // Naming these kinds instead of using a default lets a compiler that warns about unhandled
    // enum values point here when a kind is added.
    case ContentKind::SvgPicture:
    case ContentKind::Unknown: break;
  }
  errors.push_back(entry.origin + ": not a kind of file bundles hold");
  return nullptr;
}

std::shared_ptr<const void> ContentLookup::LoadScene(const SourceEntry& entry,
                                                     const std::string& text,
                                                     std::vector<std::string>& errors) const {
  engine::SceneDescription description;
  std::string error;
  if (!engine::SceneFileReader::Read(text, entry.origin, description, error)) {
    errors.push_back(error);
    return nullptr;
  }
  const char* expected = entry.kind == ContentKind::Template ? "template" : "scene";
  // The kind written in the file must agree with the entry's kind, and this is settled before
  // anything is built.
  if (description.kind != expected) {
    errors.push_back(entry.origin + ": the file says \"kind\": \"" + description.kind +
                     "\" but its name makes it a " + expected);
    return nullptr;
  }
  // Passing *this sends the references inside through Find while this entry is still in loading_,
  // so a template that contains itself is caught.
  if (entry.kind == ContentKind::Template)
    return engine::Template::Build(description, components_, *this, errors);
  auto roots = engine::SceneBuilder(components_, *this).Build(description, errors);
  // One error is enough to drop the whole scene, even if some roots were built.
  if (!errors.empty()) return nullptr;
  return std::make_shared<const BuiltScene>(std::move(roots));
}

}  // namespace wwbundle
