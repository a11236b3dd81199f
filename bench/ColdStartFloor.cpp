// cold_start_floor: the least a cold start to the intro's title screen can
// cost. It opens the game's window with the game's renderer, reads from the
// bundles what that screen is made of (the intro scene and its pictures),
// decodes the pictures one after another with the game's decoder, draws them
// once and presents the frame; then it logs "Floor: the title screen is shown"
// and ends. bench/cold_start.sh compares the game with it. Never shipped.
//
//   cold_start_floor --content DIR --resources DIR --book kx1 --log FILE
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/SdlWindowPlatform.h"
#include "engine/assets/Bundle.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderDevice.h"

namespace {

struct Picture {
  const char* bundle;  // "book" for the book's own picture bundle
  const char* name;
};

// Every picture the title screen shows once its enter button is up: the
// backdrop, the book's title and arm, the title art, the robot and the button.
constexpr Picture kTitleScreen[] = {
    {"commonsprites.hd", "intro_splash"},
    {"book", "logo"},
    {"book", "P_Arm_01"},
    {"commonsprites.hd", "IntroInk"},
    {"commonsprites.hd", "IntroAnd"},
    {"commonsprites.hd", "RobotArm"},
    {"commonsprites.hd", "RobotWheel"},
    {"commonsprites.hd", "RobotBody"},
    {"commonsprites.hd", "RobotHead"},
    {"commonsprites.hd", "ButtonPlay"},
};

std::shared_ptr<engine::Bundle> OpenBundle(const std::string& path) {
  std::string error;
  auto bundle = engine::Bundle::Open(path, error);
  if (!bundle) std::fprintf(stderr, "cold_start_floor: %s: %s\n", path.c_str(), error.c_str());
  return bundle;
}

bool ReadEntry(const engine::Bundle& bundle, const std::string& name, engine::AssetKind kind,
               std::vector<std::uint8_t>& bytes) {
  std::string error;
  const engine::Bundle::Entry* entry = bundle.Find(name, kind);
  if (entry && bundle.Read(*entry, bytes, error)) return true;
  std::fprintf(stderr, "cold_start_floor: %s: no readable '%s' (%s)\n", bundle.FileName().c_str(),
               name.c_str(), error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content, resources, book = "kx1", logFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--content") content = argv[i + 1];
    if (option == "--resources") resources = argv[i + 1];
    if (option == "--book") book = argv[i + 1];
    if (option == "--log") logFile = argv[i + 1];
  }
  if (content.empty() || resources.empty() || logFile.empty()) {
    std::fprintf(stderr,
                 "usage: cold_start_floor --content DIR --resources DIR [--book ID] --log FILE\n");
    return 2;
  }
  engine::Log log({std::make_shared<engine::FileLogSink>(logFile)});

  // The game's window, as the game opens it.
  engine::WindowOptions options;
  options.iconFile = resources + "/Art/AppIcon.png";
  std::string error;
  engine::SdlWindowPlatform window(options, error);
  if (!window.IsReady()) {
    std::fprintf(stderr, "cold_start_floor: %s\n", error.c_str());
    return 1;
  }
  log.Info("Floor: the window is open");

  // The scene the title screen is built from, read and parsed.
  const auto scenes = OpenBundle(content + "/common");
  const auto common = OpenBundle(content + "/commonsprites.hd");
  const auto ofTheBook = OpenBundle(content + "/" + book + "sprites.hd");
  if (!scenes || !common || !ofTheBook) return 1;
  std::vector<std::uint8_t> bytes;
  if (!ReadEntry(*scenes, "Intro", engine::AssetKind::Scene, bytes)) return 1;
  const auto scene = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (scene.is_discarded()) return 1;

  std::vector<std::shared_ptr<const engine::Texture>> pictures;
  for (const Picture& p : kTitleScreen) {
    const engine::Bundle& bundle = std::string(p.bundle) == "book" ? *ofTheBook : *common;
    if (!ReadEntry(bundle, p.name, engine::AssetKind::Sprite, bytes)) return 1;
    auto texture = engine::ImageCodec::Decode(bytes, p.name, error);
    if (!texture) {
      std::fprintf(stderr, "cold_start_floor: %s: %s\n", p.name, error.c_str());
      return 1;
    }
    pictures.push_back(std::move(texture));
  }

  log.Info("Floor: the pictures are decoded");

  // One frame: every picture at its own size, scaled like the canvas, over the backdrop.
  engine::Input input;
  bool quit = false;
  window.PumpEvents(input, quit);
  engine::RenderDevice& device = window.Device();
  int width = 0, height = 0;
  device.OutputSize(width, height);
  const float scale = static_cast<float>(width) / 1920.0f;
  engine::DrawList list;
  for (const auto& picture : pictures) {
    const float w = static_cast<float>(picture->Width()) * scale;
    const float h = static_cast<float>(picture->Height()) * scale;
    const engine::Vector2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const engine::Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    list.AddQuad(picture, corners, uvs, engine::Color::White());
  }
  device.Clear(engine::Color::Black());
  device.Draw(list);
  device.Present();
  log.Info("Floor: the title screen is shown");
  return 0;
}
