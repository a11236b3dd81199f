// The shipped content: every scene, template, controller and clip in the
// bundles the build made loads with the engine's components and state
// behaviours, every reference resolved against the other shipped bundles
// and the built-in resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameComponents.h"
#include "engine/anim/LogStateBehaviour.h"
#include "engine/scene/EngineComponents.h"
#include "game/FrameworkComponents.h"
#include "minigames/MiniGameComponents.h"
#include "scenes/SceneComponents.h"
#include "soundcues/SoundCues.h"
#include "tools/wwbundle/ArchiveSource.h"
#include "tools/wwbundle/ContentLookup.h"

namespace {

namespace fs = std::filesystem;

// Fills the registries and opens the built bundles anew for each test, so that the tests can look
// content up as plain data without running the game.
class ShippedContentTest : public ::testing::Test {
 protected:
  // Content names its components and state behaviours by type, so a module whose types are not
  // registered here would make the files that use them fail to load. A new module with such types
  // needs its own call.
  void SetUp() override {
    engine::RegisterEngineComponents(components_);
    RegisterGameComponents(components_);
    RegisterFrameworkComponents(components_);
    RegisterSceneComponents(components_);
    engine::RegisterEngineStateBehaviours(behaviours_);
    Tessel::Animation::Runtime::RegisterSoundCues(behaviours_);
    RegisterMiniGameComponents(components_, behaviours_);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(WW_STREAMING_ASSETS_DIR))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of bundles, and so of reported
    // failures, the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string error;
      auto bundle = wwbundle::ArchiveSource::Open(file.string(), error);
      // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a partial set
      // of bundles.
      ASSERT_TRUE(bundle) << error;
      bundles_.push_back(std::move(bundle));
    }
  }

  engine::ComponentRegistry components_;
  engine::StateBehaviourRegistry behaviours_;
  // Owns the opened archives; the lookup below borrows raw pointers to them, so this list must
  // stay unchanged while a lookup is in use.
  std::vector<std::unique_ptr<wwbundle::ArchiveSource>> bundles_;
};

TEST_F(ShippedContentTest, TheCommonBundlesAreBuilt) {
  for (const char* name : {"common", "commonassets", "commonsprites.hd", "animassets.hd"})
    EXPECT_TRUE(std::any_of(bundles_.begin(), bundles_.end(),
                            [&](const auto& b) { return b->Name() == name; }))
        << name << " is not in " << WW_STREAMING_ASSETS_DIR;
}

// All bundles are made known before the first entry loads, since a scene in one may refer to an
// asset in another that sorts later.
TEST_F(ShippedContentTest, EverySceneTemplateControllerAndClipLoadsWithEveryReferenceResolved) {
  std::vector<const wwbundle::BundleSource*> known;
  for (const auto& b : bundles_) known.push_back(b.get());
  const wwbundle::ContentLookup lookup(known, WW_RESOURCES_DIR, components_, behaviours_);
  std::vector<std::string> built;
  for (const auto& bundle : bundles_) {
    for (const wwbundle::SourceEntry& entry : bundle->Entries()) {
      // Other kinds, such as pictures and sounds, are not loaded for their own sake here.
      if (entry.kind != wwbundle::ContentKind::Scene &&
          entry.kind != wwbundle::ContentKind::Template &&
          entry.kind != wwbundle::ContentKind::AnimatorController &&
          entry.kind != wwbundle::ContentKind::AnimationClip)
        continue;
      std::vector<std::string> errors;
      // Non-fatal on purpose: one run then reports the broken entries of all bundles, each with
      // its own messages.
      EXPECT_TRUE(lookup.Load(*bundle, entry, errors)) << entry.origin;
      for (const std::string& e : errors) ADD_FAILURE() << e;
      // Recorded even when the load failed, so the checks below speak about missing files and
      // don't repeat a load error.
      built.push_back(entry.origin);
    }
  }
  // An empty or misplaced StreamingAssets folder must not pass for good content.
  EXPECT_FALSE(built.empty()) << "no scene or template in " << WW_STREAMING_ASSETS_DIR;
  // Scenes alone would satisfy the check above, so controllers and clips are each asked for by
  // file ending.
  for (const char* kind : {".controller.json", ".clip.json"})
    EXPECT_TRUE(std::any_of(built.begin(), built.end(),
                            [&](const std::string& o) { return o.ends_with(kind); }))
        << "no " << kind << " file in " << WW_STREAMING_ASSETS_DIR;
}

}  // namespace
