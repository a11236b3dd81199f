// The course and what consumes it: any text read as a level list, refused or
// not for each map layout, every lookup of every unit, the cards each node
// deals, and the map and the practice list filled from it for a new player
// and for one past its end. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DataParser.h"
#include "core/GameManager.h"
#include "core/SplashScript.h"
#include "engine/app/Application.h"
#include "engine/assets/TextAsset.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/scene/Template.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "scenes/LevelScene.h"
#include "scenes/PracticeCard.h"
#include "scenes/PracticeLine.h"
#include "scenes/PracticeScene.h"
#include "scenes/ReviewNode.h"
#include "scenes/UnitNode.h"

namespace {

// The practice list with its templates handed in, not loaded from bundles.
class FuzzPractice : public PracticeScene {
  ENGINE_COMPONENT(FuzzPractice)

 protected:
  void RequestTemplates() override {}
};

// Fewer stops than a long course has, so the map's overflow is reached too.
constexpr int kUnitStops = 6;
constexpr int kReviewStops = 2;

engine::Application& App() {
  static engine::Application* app = [] {
    auto* created = new engine::Application();  // lives for the whole run
    GameRuntime::Attach(created);
    created->GetWorld().CreateScene("Splash");
    return created;
  }();
  return *app;
}

std::shared_ptr<const engine::Template> TemplateWith(void (*add)(engine::SceneObject&)) {
  auto root = std::make_unique<engine::SceneObject>("Template", true);
  add(*root);
  return engine::Template::FromTree(std::move(root));
}

void FillMap(engine::Application& app) {
  engine::Scene& scene = app.GetWorld().CreateScene("LevelSelection");
  engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
  engine::SceneObject& map = scene.CreateObject("Map", &canvas, true);
  engine::SceneObject& course = scene.CreateObject("Course", &map, true);
  auto& scroll = map.AddComponent<engine::ScrollRect>();
  scroll.content = course.GetRectTransform();
  engine::SceneObject& holder = scene.CreateObject("KX", &course, true);
  engine::SceneObject& controller = scene.CreateObject("LevelScene");
  auto& level = controller.AddComponent<LevelScene>();
  level.levelSeqHolderKX = holder;
  for (int i = 0; i < kUnitStops + kReviewStops; ++i) {
    engine::SceneObject& stop = scene.CreateObject("Node" + std::to_string(i), &holder, true);
    engine::SceneObject& caption = scene.CreateObject("Caption", &stop, true);
    if (i < kUnitStops) {
      auto& node = stop.AddComponent<UnitNode>();
      node.unitText = caption.AddComponent<engine::Text>();
      level.unitNodes.emplace_back(node);
      level.allNodes.emplace_back(node);
    } else {
      auto& node = stop.AddComponent<ReviewNode>();
      node.stageText = caption.AddComponent<engine::Text>();
      level.reviewNodes.emplace_back(node);
      level.allNodes.emplace_back(node);
    }
  }
  app.Step(2);  // the map fills its nodes when it starts
  app.GetWorld().UnloadScene(scene);
  app.Step(1);
}

void ListPractice(engine::Application& app) {
  static const auto line = TemplateWith([](engine::SceneObject& o) { o.AddComponent<PracticeLine>(); });
  static const auto grid = TemplateWith([](engine::SceneObject&) {});
  static const auto card = TemplateWith([](engine::SceneObject& o) { o.AddComponent<PracticeCard>(); });
  engine::Scene& scene = app.GetWorld().CreateScene("Practice");
  engine::SceneObject& content = scene.CreateObject("Content", nullptr, true);
  auto& practice = scene.CreateObject("Practice").AddComponent<FuzzPractice>();
  practice.contentArea = content;
  app.Step(1);  // it takes the player record when it starts
  practice.OnPracticeLineLoad(line);
  practice.OnGridLoad(grid);
  practice.OnPracticeCardLoad(card);
  practice.InitScrollArea();
  app.GetWorld().UnloadScene(scene);
  app.Step(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Application& app = App();
  GameManager& manager = *GameManager::Instance();
  const auto text = engine::TextAsset::FromBytes("zbLevel", "zbLevel.txt",
                                                 std::vector<std::uint8_t>(data, data + size));
  DataParser().ParseLevelData(text.get());
  const Course& course = manager.GetCourse();
  for (const char* book : {"kx1", "rv1", "rv2"}) (void)SplashScript::CourseRefusal(course, book);

  const auto last = static_cast<std::int32_t>(course.NodeCount());
  for (std::int32_t unit = -1; unit <= last + 1 && unit < 64; ++unit) {
    manager.selectedUnit = unit;
    (void)manager.FindNextUnit(0);
    (void)manager.FindNextUnit(1);
    (void)manager.FindNextUnitType(unit);
    (void)manager.FindReviewName(unit);
    if (const LevelLine* line = course.Node(unit)) (void)line->DealtKeys();
  }
  (void)course.ReviewNumbers();

  // A new player, and one whose every node is done.
  for (const bool done : {false, true}) {
    UserData& user = *UserDataManager::Instance()->currentUser;
    user = UserData();
    user.bookId = "kx1";
    user.currentUnit = done ? last + 1 : 1;
    user.completedUnits = std::vector<std::int32_t>(course.NodeCount(), done ? 1 : 0);
    FillMap(app);
    ListPractice(app);
  }
  return 0;
}
