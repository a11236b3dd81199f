// The cost of the review game as shipped, played with the kx1 book on the
// virtual clock: one frame of the final review (two belts, fourteen robots),
// its update and its draw list apart from the renderer, and a whole review
// of 200 words timed frame by frame, with the worst frame.
// Run: build/release/bench/review_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/FrameTiming.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/WorldDrawer.h"
#include "minigames/ReviewGame.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFrame = 1.0 / 60;

HarnessOptions Options() {
  HarnessOptions options;
  options.book = "kx1";
  options.screen = false;  // no surface: RunFrame updates and draws nothing
  return options;
}

ReviewGame* Controller(GameHarness& game) {
  engine::SceneObject* object = game.Find("Controller");
  return object ? object->GetComponent<ReviewGame>() : nullptr;
}

// The review `unit` opened as the map opens it, its first word asked; none
// (with `error`) when it does not get there.
ReviewGame* OpenReview(GameHarness& game, int unit, std::string& error) {
  game.Boot();
  if (!game.WaitForScene("Intro")) {
    error = "no intro";
    return nullptr;
  }
  game.Seconds(1);
  UserData& user = *UserDataManager::Instance()->currentUser;
  std::fill(user.tutorialStatus->begin(), user.tutorialStatus->end(), 1);
  user.currentUnit = unit;
  GameManager& manager = *GameManager::Instance();
  manager.selectedUnit = unit;
  manager.selectedDifficulty = 1;
  manager.currentUnitType = 4;
  manager.isReloading = false;
  WindowManager::ChangeScene(WindowManager::GameScenes::game4);
  if (!game.WaitForScene("ReviewGame")) {
    error = "the review did not open";
    return nullptr;
  }
  if (!game.WaitUntil([&] { return Controller(game) && Controller(game)->QuestionOpen(); },
                      "the first word", 60)) {
    error = "no word asked";
    return nullptr;
  }
  return Controller(game);
}

// What Application::Render puts in a frame, apart from the renderer.
void BuildDrawList(engine::Application& app, const engine::Letterbox& letterbox,
                   engine::DrawList& list) {
  list.Clear();
  list.AddRect(letterbox.Content(), engine::Camera::Main(app.GetWorld())->backgroundColor);
  engine::UiLayout::Update(app.GetWorld());
  engine::WorldDrawer::Build(app.GetWorld(), letterbox, list);
  for (const engine::RectF& bar : letterbox.Bars()) list.AddRect(bar, engine::Color::Black());
}

// One frame of the final review with both belts full: the update (with its
// fixed steps) and the draw list.
void BM_ReviewFrame(benchmark::State& state) {
  GameHarness game(Options());
  std::string error;
  ReviewGame* g = OpenReview(game, 12, error);
  if (!g) return state.SkipWithError(error.c_str());
  // The word stays open: the bench measures the belts, not the end.
  g->roundTimerScript->PauseTimer();
  game.Seconds(20);
  const engine::Letterbox letterbox = engine::Letterbox::Fit(kWidth, kHeight);
  engine::DrawList list;
  for (auto _ : state) {
    game.App().RunFrame(kFrame);
    BuildDrawList(game.App(), letterbox, list);
    benchmark::DoNotOptimize(list.Indices().data());
  }
  state.counters["robots"] =
      static_cast<double>(g->CharacterPool().size() + g->CharactersInScene().size());
  state.counters["onBelts"] = static_cast<double>(g->CharactersInScene().size());
  state.counters["commands"] = static_cast<double>(list.Commands().size());
  state.SetLabel(g->HasMultipleBelts() ? "two belts" : "one belt");
}
BENCHMARK(BM_ReviewFrame)->Unit(benchmark::kMicrosecond);

// A whole review of 200 words on the virtual clock: fast and slow right
// answers, then three wrong ones to end it; every frame's update and draw
// list timed, the mean and the worst reported.
void BM_WholeReview(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    GameHarness game(Options());
    std::string error;
    ReviewGame* g = OpenReview(game, 12, error);
    if (!g) return state.SkipWithError(error.c_str());
    state.ResumeTiming();
    const engine::Letterbox letterbox = engine::Letterbox::Fit(kWidth, kHeight);
    // Which phase the worst frame spent most in (the end popup's frame is an animator's).
    engine::FrameTiming last, worstTiming;
    game.App().SetFrameTimingSink([&last](const engine::FrameTiming& t) { last = t; });
    engine::DrawList list;
    double total = 0;
    double worst = 0;
    long frames = 0;
    int words = 0;
    int waited = 0;
    int worstAt = 0;
    bool worstAfterEnd = false;
    const auto frame = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      game.App().RunFrame(kFrame);
      BuildDrawList(game.App(), letterbox, list);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total += ms;
      if (ms > worst) {
        worst = ms;
        worstTiming = last;
        worstAt = words;
        worstAfterEnd = g->HasEnded();
      }
      ++frames;
    };
    while (!g->HasEnded() && frames < 60 * 60 * 60) {
      frame();
      if (!g->QuestionOpen()) continue;
      // Fast answers, every fourth one slow; the last three words wrong.
      const int wait = words % 4 == 3 ? 200 : 10;
      if (++waited < wait) continue;
      waited = 0;
      auto* holder =
          dynamic_cast<ZB_AnimatedCharacter2020*>(g->CurrentCard()->characterHoldingThis.Get());
      ZB_AnimatedCharacter2020* tapped = holder;
      if (words >= 200 - 3)
        for (const auto& h : g->CharactersInScene())
          if (h.Get() != holder) tapped = h.Get();
      if (tapped) game.App().GetNotifications().Post(tapped->Owner(), "OnCharacterTap");
      ++words;
    }
    state.counters["words"] = words;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["meanFrameMs"] = frames ? total / static_cast<double>(frames) : 0;
    state.counters["worstFrameMs"] = worst;
    // Where the worst frame came: the word being answered, and whether it was the end.
    state.counters["worstAtWord"] = worstAt;
    state.counters["worstAtEnd"] = worstAfterEnd ? 1 : 0;
    int phase = 0;
    for (int p = 1; p < engine::kFramePhaseCount; ++p)
      if (worstTiming.seconds[p] > worstTiming.seconds[phase]) phase = p;
    state.counters["worstPhaseMs"] = worstTiming.seconds[phase] * 1000;
    state.SetLabel(std::string("worst frame mostly ") +
                   engine::FrameTiming::PhaseName(static_cast<engine::FramePhase>(phase)));
    game.App().SetFrameTimingSink({});
    state.counters["score"] = g->CurrentScore();
    state.counters["speed"] = g->CurrentSpeed();
  }
}
BENCHMARK(BM_WholeReview)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
