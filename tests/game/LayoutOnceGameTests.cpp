// The layout once a frame on the real game: the bot plays the kx1 course's
// first nodes (the map and the four games) with a picture drawn every frame,
// as in a window, and after each drawn frame one more layout pass must move
// and resize nothing — the frame's own skipped pass would have changed
// nothing either.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "autoplay/Bot.h"
#include "engine/app/Application.h"
#include "engine/app/FramePhase.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiLayout.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

struct Placement {
  const engine::RectTransform* rect;
  engine::Vector3 position;
  engine::Vector2 sizeDelta;
  friend bool operator==(const Placement&, const Placement&) = default;
};

std::vector<Placement> Placements(const engine::World& world) {
  std::vector<Placement> out;
  for (const engine::RectTransform* rt : world.FindAll<engine::RectTransform>(false))
    out.push_back({rt, rt->LocalPosition(), rt->sizeDelta});
  return out;
}

TEST(LayoutOnceInTheGame, AnotherPassAfterEachDrawnFrameChangesNothing) {
  HarnessOptions options;
  options.book = "kx1";
  // Small, so drawing every frame stays quick; the layout is in canvas units.
  options.screenWidth = 64;
  options.screenHeight = 36;
  GameHarness game(options);
  engine::Application& app = game.App();
  app.SetRenderEveryFrame(true);
  game.Boot();

  const std::set<std::string> wanted = {"LevelSelection", "SingleTapGame", "DragAndDropGame",
                                        "DoubleTapGame", "ReviewGame"};
  std::set<std::string> seen;
  long frames = 0;
  std::string firstMoved;
  app.AddFrameHook(engine::FramePhase::Render, [&] {
    const std::string scene = app.GetScenes().ActiveSceneName();
    if (wanted.contains(scene)) seen.insert(scene);
    ++frames;
    const auto before = Placements(app.GetWorld());
    engine::UiLayout::Update(app.GetWorld());
    if (firstMoved.empty() && Placements(app.GetWorld()) != before)
      firstMoved = scene + " at frame " + std::to_string(frames);
    // Once the first review has been played, the map and every game were seen.
    if (seen.size() == wanted.size() && scene == "LevelSelection") app.RequestQuit();
  });

  BotOptions bot;
  bot.accuracy = 1;
  Bot player(game.Driver(), bot);
  player.Run();
  EXPECT_EQ(seen, wanted) << player.Failure();
  EXPECT_EQ(firstMoved, "") << "a drawn frame was not laid out";
}

}  // namespace
