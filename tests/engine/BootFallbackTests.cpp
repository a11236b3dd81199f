// What the engine does when the game's own files fail it: the built-in
// letters that need no font file, the outcome a scene load reports, and the
// plain screen a boot scene that cannot be loaded leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/render/BuiltInGlyphs.h"
#include "engine/render/Font.h"
#include "engine/scene/FallbackScreen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace engine::test {
namespace {

// Every printable character has ink (but the space), whole-pixel blocks
// only, and a size that follows the font size, so a message stays crisp.
TEST(BuiltInLetters, EveryPrintableCharacterIsInkedInWholePixelBlocks) {
  struct Case {
    int pixelSize, scale;
  };
  for (const Case c : {Case{10, 1}, Case{40, 4}, Case{56, 6}, Case{120, 12}}) {
    const auto font = Font::BuiltIn(c.pixelSize);
    ASSERT_TRUE(font->IsBuiltIn());
    for (char32_t ch = U'!'; ch <= U'~'; ++ch) {
      const Font::Glyph& g = font->GetGlyph(ch);
      EXPECT_EQ(g.width, BuiltInGlyphs::kWidth * c.scale) << static_cast<char>(ch);
      EXPECT_EQ(g.height, BuiltInGlyphs::kHeight * c.scale) << static_cast<char>(ch);
      EXPECT_EQ(g.advance, (BuiltInGlyphs::kWidth + 1) * c.scale);
      EXPECT_LT(g.offsetY, 0) << "stands on the baseline";
    }
    EXPECT_EQ(font->GetGlyph(U' ').width, 0);
    EXPECT_GT(font->LineHeight(), font->Ascent());
    const auto atlas = font->Atlas();
    ASSERT_TRUE(atlas);
    // Hard edges: every atlas pixel is ink or blank, nothing in between.
    std::size_t ink = 0;
    for (std::size_t i = 3; i < atlas->Pixels().size(); i += 4) {
      const std::uint8_t a = atlas->Pixels()[i];
      ASSERT_TRUE(a == 0 || a == 255) << c.pixelSize << " px: alpha " << int(a);
      ink += a == 255;
    }
    EXPECT_EQ(ink % static_cast<std::size_t>(c.scale * c.scale), 0u) << "whole blocks";
  }
  // No two characters look alike, so a file name reads right.
  for (char32_t a = U'!'; a <= U'~'; ++a)
    for (char32_t b = a + 1; b <= U'~'; ++b)
      EXPECT_NE(BuiltInGlyphs::Of(a), BuiltInGlyphs::Of(b))
          << static_cast<char>(a) << " and " << static_cast<char>(b);
  // Outside ASCII: a box, not a blank that would hide a letter.
  EXPECT_EQ(BuiltInGlyphs::Of(U'\u00E9'), BuiltInGlyphs::Of(U'\uFFFD'));
  EXPECT_NE(BuiltInGlyphs::Of(U'\u00E9'), BuiltInGlyphs::Of(U' '));
}

class BootFallbackTest : public ::testing::Test {
 protected:
  BootFallbackTest() {
    app.GetLog().AddSink(sink);
    WriteFile(resources.Path() / "Scenes/Boot.scene.json",
              ToBytes(R"({"format":2,"kind":"scene","name":"Boot","objects":[{"name":"Logo"}]})"));
    WriteFile(resources.Path() / "Scenes/Broken.scene.json", ToBytes(R"({"format":2,"objects":)"));
    app.GetScenes().SetBootScene("Scenes/Boot");
  }
  static ApplicationOptions Options(const TempFolder& streaming, const TempFolder& resources) {
    ApplicationOptions options;
    options.streamingAssets = streaming.Path().string();
    options.resources = resources.Path().string();
    return options;
  }

  TempFolder streaming, resources;
  Application app{Options(streaming, resources)};
  std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
};

TEST_F(BootFallbackTest, ALoadSaysWhetherItsSceneCameAndWhyNot) {
  auto boot = app.GetScenes().LoadScene(0);
  app.Step(5);
  ASSERT_TRUE(boot.Done());
  EXPECT_TRUE(boot.Value().loaded);
  EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Boot");

  // Not in the scene bundle (there is none): the boot scene stays.
  auto missing = app.GetScenes().LoadScene("Trophy");
  app.Step(5);
  ASSERT_TRUE(missing.Done());
  EXPECT_FALSE(missing.Value().loaded);
  EXPECT_NE(missing.Value().error.find("common"), std::string::npos) << missing.Value().error;
  EXPECT_EQ(app.GetScenes().ActiveSceneName(), "Boot");
  EXPECT_FALSE(app.StoppedOnError());
}

// Missing or damaged, the boot scene gives way to the engine's own screen,
// and the run counts as stopped on its error.
TEST_F(BootFallbackTest, ABootSceneThatCannotBeLoadedLeavesThePlainScreen) {
  for (const std::string boot : {"Scenes/Missing", "Scenes/Broken"}) {
    app.GetScenes().SetBootScene(boot);
    auto outcome = app.GetScenes().LoadScene(0);
    app.Step(2);
    ASSERT_TRUE(outcome.Done()) << boot;
    EXPECT_FALSE(outcome.Value().loaded) << boot;
    EXPECT_TRUE(app.GetScenes().BootFailed()) << boot;
    EXPECT_TRUE(app.StoppedOnError()) << boot;
    Scene* screen = app.GetWorld().ActiveScene();
    ASSERT_NE(screen, nullptr) << boot;
    EXPECT_EQ(screen->Name(), FallbackScreen::kSceneName);
    auto* message = screen->Find("Canvas/Message")->GetComponent<Text>();
    auto* detail = screen->Find("Canvas/Detail")->GetComponent<Text>();
    EXPECT_NE(message->text.find("reinstall"), std::string::npos) << message->text;
    EXPECT_NE(detail->text.find(boot.substr(boot.find('/') + 1)), std::string::npos)
        << detail->text;
  }
  // Shown again, the screen replaces itself: one screen, not two.
  EXPECT_EQ(app.GetWorld().Scenes().size(), 1u);
}

}  // namespace
}  // namespace engine::test
