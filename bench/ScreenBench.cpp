// The cost of drawing a busy game screen — 500 sprites on a few shared
// textures, every fifth one turning, and 100 text labels on a canvas — cut
// into the parts a slow frame could come from: the update, building the
// draw list, the renderer alone, and the whole frame, headless and in a
// window. The window cases need a display: run them under Xvfb with
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/engine_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/DemoArt.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessPlatform.h"
#include "engine/app/SdlWindowPlatform.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/WorldDrawer.h"

namespace {

constexpr int kSprites = 500;
constexpr int kLabels = 100;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class Turner : public engine::Behaviour {
  ENGINE_COMPONENT(Turner)

 protected:
  void Update() override { GetTransform().Rotate({0, 0, 90.0f * DeltaTime()}); }
};

// Builds the screen into `app`; false (with the reason) when the font is missing,
// since a bench without text would report a frame far cheaper than the game's.
bool BuildScreen(engine::Application& app, std::string& error) {
  app.GetFonts().SetSearchFolder(std::string(WW_RESOURCES_DIR) + "/fonts");
  if (!app.GetFonts().Get("Andika", 40)) {
    error = "the Andika font is not in " WW_RESOURCES_DIR "/fonts (build the ww_resources target)";
    return false;
  }
  auto& scene = app.GetWorld().CreateScene("Busy screen");
  scene.CreateObject("Main Camera").AddComponent<engine::Camera>();

  // A handful of textures shared by many sprites, as a game's atlas pages are.
  const std::shared_ptr<const engine::Sprite> sprites[] = {
      DemoArt::Disc(64, 0xE8483BFFu), DemoArt::RoundedCard(96, 64, 16, 0xFFF3C4FFu),
      DemoArt::Cog(80, 10, 0xF2B233FFu), DemoArt::Disc(48, 0x3B7DE8FFu)};
  constexpr int kColumns = 25;
  constexpr int kRows = kSprites / kColumns;
  for (int i = 0; i < kSprites; ++i) {
    auto& o = scene.CreateObject("Sprite" + std::to_string(i));
    const float x = (i % kColumns + 0.5f) * kWidth / kColumns - kWidth / 2.0f;
    const float y = (i / kColumns + 0.5f) * kHeight / kRows - kHeight / 2.0f;
    o.GetTransform().SetLocalPosition({x, y, 0});
    auto& r = o.AddComponent<engine::SpriteRenderer>();
    r.sprite = sprites[i % 4];
    r.sortingOrder = i % 3;
    if (i % 5 == 0) o.AddComponent<Turner>();
  }

  auto& canvasObject = scene.CreateObject("Canvas", nullptr, true);
  canvasObject.AddComponent<engine::Canvas>();
  const char* words[] = {"apple", "ball", "cat",  "dog",  "egg",  "fish", "goat", "hat",
                         "ink",   "jam",  "kite", "lion", "moon", "nest", "owl",  "pig"};
  constexpr int kLabelColumns = 10;
  for (int i = 0; i < kLabels; ++i) {
    auto& o = canvasObject.CreateChild("Label" + std::to_string(i), true);
    auto* rt = o.GetRectTransform();
    rt->sizeDelta = {180, 80};
    rt->SetAnchoredPosition({(i % kLabelColumns - 4.5f) * 190, (i / kLabelColumns - 4.5f) * 105});
    auto& t = o.AddComponent<engine::Text>();
    t.text = std::string(words[i % 16]) + " " + std::to_string(i);
    t.fontSize = 28 + (i % 3) * 8;
    t.alignment = engine::Alignment::MiddleCenter;
    t.color = engine::Color::White();
  }
  // Starts run and text is laid out once before anything is timed.
  app.Step(2);
  return true;
}

// What Application::Render puts in a frame: the background, the sprites and
// the canvases in their one draw order, and the bars.
void BuildDrawList(engine::Application& app, const engine::Letterbox& letterbox,
                   engine::DrawList& list) {
  list.Clear();
  list.AddRect(letterbox.Content(), engine::Camera::Main(app.GetWorld())->backgroundColor);
  engine::UiLayout::Update(app.GetWorld());
  engine::WorldDrawer::Build(app.GetWorld(), letterbox, list);
  for (const engine::RectF& bar : letterbox.Bars()) list.AddRect(bar, engine::Color::Black());
}

void CountList(benchmark::State& state, const engine::DrawList& list) {
  state.counters["commands"] = static_cast<double>(list.Commands().size());
  state.counters["triangles"] = static_cast<double>(list.Indices().size() / 3);
}

enum class Target { Headless, Window };

struct OpenedPlatform {
  std::unique_ptr<engine::Platform> platform;
  std::string renderer;  // the SDL renderer's name, for the report
};

std::string RendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "unknown renderer";
  return info.name;
}

// Opens the off-screen surface or a window of 1920 x 1080; none with the reason.
OpenedPlatform Open(Target target, std::string& error) {
  OpenedPlatform opened;
  if (target == Target::Headless) {
    auto headless = std::make_unique<engine::HeadlessPlatform>(kWidth, kHeight);
    if (!headless->IsReady()) {
      error = "the off-screen surface could not be made";
      return opened;
    }
    opened.platform = std::move(headless);
    opened.renderer = "software";
    return opened;
  }
  engine::WindowOptions options;
  options.title = "WordWorks bench";
  options.width = kWidth;
  options.height = kHeight;
  auto window = std::make_unique<engine::SdlWindowPlatform>(options, error);
  if (!window->IsReady()) {
    error = "no window (" + error + "); run under xvfb-run for this case";
    return opened;
  }
  // Without a display SDL may still open an off-screen "window"; that is no
  // window a player sees, so the case is skipped rather than mislabelled.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string driverName = driver ? driver : "none";
  if (driverName != "x11" && driverName != "wayland") {
    error = "no display (SDL's video driver is \"" + driverName +
            "\"); run under xvfb-run for this case";
    return opened;
  }
  // The platform keeps its SDL window to itself; ours is the only one open,
  // and window ids count up from 1 through the process.
  SDL_Window* sdlWindow = nullptr;
  for (Uint32 id = 1; id <= 64 && !sdlWindow; ++id) sdlWindow = SDL_GetWindowFromID(id);
  opened.renderer =
      RendererName(sdlWindow ? SDL_GetRenderer(sdlWindow) : nullptr) + " on " + driverName;
  // Lets the window be mapped before anything is timed.
  engine::Input input;
  bool quit = false;
  for (int i = 0; i < 10; ++i) window->PumpEvents(input, quit);
  opened.platform = std::move(window);
  return opened;
}

// (a) The update alone: no platform is attached, so RunFrame draws nothing.
void BM_ScreenUpdate(benchmark::State& state) {
  engine::Application app;
  std::string error;
  if (!BuildScreen(app, error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) app.RunFrame(1.0 / 60);
  state.SetLabel("500 sprites (100 turning), 100 labels");
}
BENCHMARK(BM_ScreenUpdate)->Unit(benchmark::kMicrosecond);

// (a) Building the draw list: layout, sprites and canvases, as Render does.
void BM_ScreenDrawList(benchmark::State& state) {
  engine::Application app;
  std::string error;
  if (!BuildScreen(app, error)) return state.SkipWithError(error.c_str());
  const engine::Letterbox letterbox = engine::Letterbox::Fit(kWidth, kHeight);
  engine::DrawList list;
  for (auto _ : state) {
    BuildDrawList(app, letterbox, list);
    benchmark::DoNotOptimize(list.Indices().data());
  }
  CountList(state, list);
}
BENCHMARK(BM_ScreenDrawList)->Unit(benchmark::kMicrosecond);

// (b) The renderer alone: one list drawn and shown again and again. Wall time,
// because a window's renderer may work on other threads or in the X server.
void BM_ScreenRender(benchmark::State& state, Target target) {
  std::string error;
  OpenedPlatform opened = Open(target, error);
  if (!opened.platform) return state.SkipWithError(error.c_str());
  engine::Application app;
  if (!BuildScreen(app, error)) return state.SkipWithError(error.c_str());
  engine::RenderDevice& device = opened.platform->Device();
  int w = 0, h = 0;
  device.OutputSize(w, h);
  engine::DrawList list;
  BuildDrawList(app, engine::Letterbox::Fit(w, h), list);
  for (auto _ : state) {
    device.Clear(engine::Color::Black());
    device.Draw(list);
    device.Present();
  }
  CountList(state, list);
  state.SetLabel(opened.renderer + ", " + std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK_CAPTURE(BM_ScreenRender, headless, Target::Headless)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScreenRender, window, Target::Window)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The whole frame with the platform attached and drawing every frame, as a
// window run does; the turning sprites make every frame differ, so none is skipped.
void BM_ScreenFrame(benchmark::State& state, Target target) {
  std::string error;
  OpenedPlatform opened = Open(target, error);
  if (!opened.platform) return state.SkipWithError(error.c_str());
  // Declared after the platform, so the world goes first.
  engine::Application app;
  if (!BuildScreen(app, error)) return state.SkipWithError(error.c_str());
  app.AttachPlatform(opened.platform.get());
  app.SetRenderEveryFrame(true);
  for (auto _ : state) app.RunFrame(1.0 / 60);
  state.SetLabel(opened.renderer);
}
BENCHMARK_CAPTURE(BM_ScreenFrame, headless, Target::Headless)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScreenFrame, window, Target::Window)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
