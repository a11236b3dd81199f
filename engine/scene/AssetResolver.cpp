/*
 * Loads the assets a file needs, and whatever those need in turn, into one table, then hands the
 * table and the list of errors to the caller. Resolve makes a Job for the results and a Group that
 * counts open loads; Start sends each need to the loader for its kind. Templates and controllers
 * open further groups and hold their own place in the outer one until their contents are in the
 * table, so things are built from the inside out. A failed load adds an error and still counts as
 * ended, so the rest goes on. The callbacks hold `this`, so the resolver must outlive the loads it
 * has started.
 */
#include "engine/scene/AssetResolver.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/AnimationClipLoader.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneFileReader.h"
#include "engine/scene/Template.h"

namespace engine {

namespace {
// A template that contains itself (or a chain that loops) would load forever.
constexpr int kMaxTemplateDepth = 16;

// Gives "hero" in bundle "ui", or "hero" of the built-in resources when the bundle is empty; the
// error messages put their own words around it.
std::string Describe(const AssetRef& ref) {
  return "\"" + ref.name + "\"" +
         (ref.bundle.empty() ? std::string(" of the built-in resources")
                             : " in bundle \"" + ref.bundle + "\"");
}

// Accepts a name only if it can stand as one path component: "ui.main" passes, while "", "a/b" and
// anything containing ".." do not.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there and
  // count as control characters.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}
}  // namespace

// Shared by every load under one Resolve, nested ones included. That is how a template finds its
// sprites: they were put in this same table before it is built.
struct AssetResolver::Job {
  std::shared_ptr<AssetTable> table = std::make_shared<AssetTable>();
  std::vector<std::string> errors;
};

// Counts loads in flight; the continuation runs when the last one ends.
struct AssetResolver::Group {
  // Starting at 1 keeps the group open while loads are being started. With two loads that end at
  // once the count runs 1, 2, 1, 2, 1 and reaches 0 only at the maker's own Finish; from 0 it
  // would have run the continuation after the first load. The count is a plain int, so the
  // callbacks must not run at the same time on several threads.
  int pending = 1;  // released by whoever made the group, once all are started
  int depth = 0;
  std::function<void()> then;
  void Add() { ++pending; }
  void Finish() {
    if (--pending == 0 && then) {
      // Moved to a local before the call, so what it captured is let go when this returns, and the
      // continuation does not depend on the group staying alive. A moved-from std::function has no
      // specified content, hence the explicit reset.
      auto t = std::move(then);
      then = nullptr;
      t();
    }
  }
};

AssetResolver::AssetResolver(AssetLoader& loader, std::string streamingAssets,
                             std::string resources, const ComponentRegistry& components,
                             const StateBehaviourRegistry& behaviours, Log& log)
    : loader_(loader),
      streamingAssets_(std::move(streamingAssets)),
      resources_(std::move(resources)),
      components_(components),
      behaviours_(behaviours),
      log_(log) {}

// Calls `done` once every need has ended, whether it loaded or failed. With no needs, or only
// built-in resources, that happens before Resolve returns. A need listed twice is started twice,
// and the later result takes the table entry.
void AssetResolver::Resolve(std::vector<AssetNeed> needs, Done done) {
  auto job = std::make_shared<Job>();
  auto group = std::make_shared<Group>();
  group->then = [job, done = std::move(done)] { done(job->table, job->errors); };
  for (const auto& need : needs) Start(job, need, group);
  // Gives up the count the group was made with; without this `done` would never run.
  group->Finish();
}

// A refused name gives null just as a bundle that cannot be opened does, so callers have one
// failure to handle. In that case `then` runs before this returns.
void AssetResolver::WithBundle(const std::string& name,
                               std::function<void(std::shared_ptr<Bundle>)> then) {
  if (!IsPlainName(name)) {
    then(nullptr);
    return;
  }
  loader_.OpenBundleUnowned(streamingAssets_ + "/" + name, std::move(then));
}

// Adds one to the group, and each path from here must call Finish exactly once: `fail` does it on
// errors, the success callbacks do it after filling the table, and the Load methods take the duty
// over with the group. A missed Finish leaves the load hanging; a second one could run the
// continuation too early.
void AssetResolver::Start(const std::shared_ptr<Job>& job, const AssetNeed& need,
                          const std::shared_ptr<Group>& group) {
  group->Add();
  // Copied, because the callbacks can run after the caller's list of needs is gone.
  const AssetRef ref = need.ref;
  auto fail = [job, group, ref](const std::string& why) {
    job->errors.push_back("the asset " + Describe(ref) + " " + why);
    group->Finish();
  };
  // Tested before the kind, so a template or controller without a bundle also goes to
  // LoadResource, which reports it as an error.
  if (ref.bundle.empty()) {
    LoadResource(job, need, group);
    return;
  }
  if (need.type == typeid(Template)) {
    LoadTemplate(job, need, group);
    return;
  }
  if (need.type == typeid(AnimatorController)) {
    LoadController(job, need, group);
    return;
  }
  if (need.type != typeid(Sprite) && need.type != typeid(AudioClip)) {
    fail("is of a kind that files cannot refer to");
    return;
  }
  // Only two kinds are left after the check above, so false means a sound.
  const bool sprite = need.type == typeid(Sprite);
  WithBundle(ref.bundle, [this, job, group, ref, sprite, fail](std::shared_ptr<Bundle> bundle) {
    if (!bundle) return fail("cannot be loaded: the bundle cannot be opened");
    if (sprite) {
      loader_.LoadSpriteUnowned(bundle, ref.name,
                                [job, group, ref, fail](std::shared_ptr<Sprite> s) {
                                  if (!s) return fail("is missing or not a picture");
                                  job->table->Add<Sprite>(ref, s);
                                  group->Finish();
                                });
    } else {
      loader_.LoadAudioClipUnowned(bundle, ref.name,
                                   [job, group, ref, fail](std::shared_ptr<const AudioClip> c) {
                                     if (!c) return fail("is missing or not a sound");
                                     job->table->Add<AudioClip>(ref, c);
                                     group->Finish();
                                   });
    }
  });
}

// Does all its work before returning. No branch returns early, so the single Finish at the end
// covers success and failure alike.
void AssetResolver::LoadResource(const std::shared_ptr<Job>& job, const AssetNeed& need,
                                 const std::shared_ptr<Group>& group) {
  // Built-in resources are small and on the local disk: read them at once.
  Resources resources(resources_, log_);
  const AssetRef& ref = need.ref;
  if (need.type == typeid(Sprite)) {
    std::string error;
    if (auto bytes = resources.LoadBytes(ref.name)) {
      if (auto texture = ImageCodec::Decode(*bytes, ref.name, error)) {
        // Read again from the resources should the renderer lose its copy.
        texture->SetRestore(
            [folder = resources_, name = ref.name, &log = log_](std::vector<std::uint8_t>& rgba) {
              // The Resources object outside is a local of LoadResource, so a new one is made from
              // the copied folder. The log is held by reference and must outlive the texture. If
              // the picture now has another size, Texture::RestorePixels turns the bytes down.
              std::string why;
              const auto again = Resources(folder, log).LoadBytes(name);
              auto decoded = again ? ImageCodec::Decode(*again, name, why) : nullptr;
              if (decoded) rgba = decoded->Pixels();
              return decoded != nullptr;
            });
        job->table->Add<Sprite>(ref, std::shared_ptr<const Sprite>(Sprite::FromTexture(texture)));
      } else
        job->errors.push_back("the asset " + Describe(ref) + " is not a picture: " + error);
    } else {
      job->errors.push_back("the asset " + Describe(ref) + " is missing");
    }
  } else if (need.type == typeid(AudioClip)) {
    if (auto clip = resources.LoadAudioClip(ref.name, loader_.MixerRate()))
      job->table->Add<AudioClip>(ref, clip);
    else
      job->errors.push_back("the asset " + Describe(ref) + " is missing or not a sound");
  } else {
    job->errors.push_back("the asset " + Describe(ref) +
                          " cannot come from the built-in resources");
  }
  group->Finish();
}

// Works in two steps: reads the template's description, then loads what it refers to in an inner
// group whose continuation builds it.
void AssetResolver::LoadTemplate(const std::shared_ptr<Job>& job, const AssetNeed& need,
                                 const std::shared_ptr<Group>& group) {
  const AssetRef ref = need.ref;
  auto fail = [job, group, ref](const std::string& why) {
    job->errors.push_back("the template " + Describe(ref) + " " + why);
    group->Finish();
  };
  // Depth grows by one with each template inside another. Needs given to Resolve start at 0, so
  // depths 0 to 15 load and 16 is refused: a template that contains itself is read 16 times and
  // then ends with this error.
  if (group->depth >= kMaxTemplateDepth) return fail("nests too deep (does it contain itself?)");
  WithBundle(ref.bundle, [this, job, group, ref, fail](std::shared_ptr<Bundle> bundle) {
    if (!bundle) return fail("cannot be loaded: the bundle cannot be opened");
    loader_.LoadJsonUnowned(
        bundle, ref.name, AssetKind::Template,
        [this, job, group, ref, fail](std::shared_ptr<JsonAsset> asset) {
          if (!asset) return fail("is missing");
          // Shared, because the continuation below needs it after this callback has returned.
          auto description = std::make_shared<SceneDescription>();
          std::string error;
          if (!SceneFileReader::ReadDocument(asset->Document(), ref.bundle + "/" + asset->Path(),
                                             *description, error))
            return fail("cannot be read: " + error);
          // What the template needs in turn, then the template itself.
          auto inner = std::make_shared<Group>();
          inner->depth = group->depth + 1;
          // Holding the outer group here without finishing it is what makes the outer load wait
          // for the inner ones. Build looks its assets up in the job's table, so it must not run
          // earlier. It runs even when an inner asset failed, and its own errors join those
          // already listed.
          inner->then = [this, job, group, ref, description] {
            std::vector<std::string> errors;
            if (auto t = Template::Build(*description, components_, *job->table, errors))
              job->table->Add<Template>(ref, t);
            for (auto& e : errors) job->errors.push_back(std::move(e));
            group->Finish();
          };
          for (const auto& n : SceneBuilder::AssetsNeeded(*description, components_))
            Start(job, n, inner);
          // A template that needs nothing is built right here.
          inner->Finish();
        });
  });
}

// Works in three steps, each started by the end of the one before: the clips' documents, then the
// sprites and other assets these and the behaviours name, then the clips and the controller
// itself. The outer group is finished only after the last step, or by `fail`.
void AssetResolver::LoadController(const std::shared_ptr<Job>& job, const AssetNeed& need,
                                   const std::shared_ptr<Group>& group) {
  const AssetRef ref = need.ref;
  auto fail = [job, group, ref](const std::string& why) {
    job->errors.push_back("the animator controller " + Describe(ref) + " " + why);
    group->Finish();
  };
  WithBundle(ref.bundle, [this, job, group, ref, fail](std::shared_ptr<Bundle> bundle) {
    if (!bundle) return fail("cannot be loaded: the bundle cannot be opened");
    loader_.LoadJsonUnowned(
        bundle, ref.name, AssetKind::Controller,
        [this, job, group, ref, fail, bundle](std::shared_ptr<JsonAsset> controller) {
          if (!controller) return fail("is missing");
          // The clips it plays, found by name in the same bundle, and their sprites.
          std::set<std::string> clipNames;
          // Types are checked before each access, because nlohmann's operator[] on a const object
          // requires the key to exist and get() throws on a wrong type. The set makes states that
          // share a clip load it once.
          const auto& doc = controller->Document();
          if (doc.contains("states") && doc["states"].is_array())
            for (const auto& state : doc["states"])
              if (state.is_object() && state.contains("clip") && state["clip"].is_string())
                clipNames.insert(state["clip"].get<std::string>());
          // Shared between the callbacks that fill it and the later steps that read it.
          auto clips = std::make_shared<std::map<std::string, std::shared_ptr<JsonAsset>>>();
          auto clipGroup = std::make_shared<Group>();
          clipGroup->then = [this, job, group, ref, controller, clips] {
            // Every clip's sprite references, loaded before the clips are built.
            std::vector<AssetNeed> sprites;
            // Holds only the clips that were found; a missing one has already been reported.
            for (const auto& [name, clip] : *clips) {
              const auto& d = clip->Document();
              if (!d.contains("tracks") || !d["tracks"].is_array()) continue;
              for (const auto& track : d["tracks"]) {
                if (!track.is_object() || !track.contains("keys") || !track["keys"].is_array())
                  continue;
                for (const auto& key : track["keys"]) {
                  if (!key.is_object() || !key.contains("value") || !key["value"].is_object())
                    continue;
                  // Only well-formed references are loaded; the clip loader names
                  // what is wrong with the others (a throw here would stall the load).
                  const auto& v = key["value"];
                  // Gives an empty string both for a missing field and for one that is not a
                  // string; json::value() would throw on the second.
                  const auto text = [&v](const char* field) {
                    auto it = v.find(field);
                    return it != v.end() && it->is_string() ? it->get<std::string>()
                                                            : std::string();
                  };
                  AssetRef s{text("bundle"), text("name")};
                  // An empty bundle is let through and means the built-in resources. So {"name":
                  // "star"} is loaded from there, while {"bundle": "ui", "name": 5} ends up
                  // without a name and is skipped.
                  if (!s.name.empty()) sprites.push_back({s, typeid(Sprite)});
                }
              }
            }
            // The assets its behaviours name (a sound cue's clips) load with them.
            for (const auto& [asset, type] :
                 AnimatorControllerLoader::BehaviourAssets(controller->Document(), behaviours_))
              sprites.push_back({asset, type});
            // Despite its name the list also carries the behaviours' assets, each with its own
            // type, and Start sorts them by kind.
            auto spriteGroup = std::make_shared<Group>();
            spriteGroup->then = [this, job, group, ref, controller, clips] {
              // The lookups below borrow the table and `built` by reference. That holds because
              // both loaders are locals used up within this call, while the captured job keeps the
              // table alive.
              const AssetTable& table = *job->table;
              AnimationClipLoader clipLoader(
                  [&table](const std::string& bundle, const std::string& name) {
                    // The reason is dropped, as a sprite that failed to load has already put its
                    // own in the job's errors.
                    std::string unused;
                    // The cast fits because the table is keyed by type as well: what is stored
                    // under Sprite was added as a Sprite.
                    return std::static_pointer_cast<const Sprite>(
                        table.Find({bundle, name}, typeid(Sprite), unused));
                  });
              std::map<std::string, std::shared_ptr<const AnimationClip>> built;
              // Cleared by a clip that cannot be built, and then the controller is not built
              // either. The loop still goes on, so one run reports every such clip.
              bool ok = true;
              for (const auto& [name, clip] : *clips) {
                std::string error;
                auto made = clipLoader.LoadDocument(clip->Document(),
                                                    ref.bundle + "/" + clip->Path(), error);
                if (!made) {
                  job->errors.push_back(error);
                  ok = false;
                }
                built[name] = made;
              }
              if (ok) {
                AnimatorControllerLoader loader(
                    [&built](const std::string& name) -> std::shared_ptr<const AnimationClip> {
                      // Null for a clip whose document was missing, since it never got into
                      // `built`.
                      auto it = built.find(name);
                      return it == built.end() ? nullptr : it->second;
                    },
                    behaviours_,
                    [&table](const AssetRef& asset, std::type_index type, std::string& error) {
                      return table.Find(asset, type, error);
                    });
                std::string error;
                if (auto made = loader.LoadDocument(controller->Document(),
                                                    ref.bundle + "/" + controller->Path(), error))
                  job->table->Add<AnimatorController>(ref, made);
                else
                  job->errors.push_back(error);
              }
              // Reached on success and on error, after the controller is in the table, so whoever
              // waits on the outer group can look it up.
              group->Finish();
            };
            for (const auto& s : sprites) Start(job, s, spriteGroup);
            // With no assets to wait for, the clips and the controller are built during this call.
            spriteGroup->Finish();
          };
          for (const auto& name : clipNames) {
            // Counted before the load starts, because the callback may run at once.
            clipGroup->Add();
            loader_.LoadJsonUnowned(
                bundle, name, AssetKind::Clip,
                [job, clipGroup, clips, name, ref](std::shared_ptr<JsonAsset> clip) {
                  if (clip)
                    (*clips)[name] = clip;
                  else
                    job->errors.push_back("the animation clip \"" + name + "\" of the controller " +
                                          Describe(ref) + " is missing");
                  // A missing clip ends its load like a found one; otherwise the sprites would
                  // never be started.
                  clipGroup->Finish();
                });
          }
          // Lets the next step run, at once if the controller names no clips.
          clipGroup->Finish();
        });
  });
}

}  // namespace engine
