// The level list: any text is split into lines and read as a course once,
// and every lookup of every unit id answers; none throws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/DataParser.h"
#include "core/GameManager.h"
#include "engine/app/Application.h"
#include "engine/assets/TextAsset.h"
#include "runtime/GameRuntime.h"

namespace {

GameManager& Manager() {
  static engine::Application* app = [] {
    auto* created = new engine::Application();  // lives for the whole run
    GameRuntime::Attach(created);
    created->GetWorld().CreateScene("Splash");
    return created;
  }();
  (void)app;
  return *GameManager::Instance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GameManager& manager = Manager();
  const auto text = engine::TextAsset::FromBytes("zbLevel", "zbLevel.txt",
                                                 std::vector<std::uint8_t>(data, data + size));
  DataParser().ParseLevelData(text.get());
  const auto last = static_cast<std::int32_t>(manager.LevelData().size()) - 1;
  for (std::int32_t unit = -1; unit <= last + 1 && unit < 64; ++unit) {
    manager.selectedUnit = unit;
    (void)manager.FindNextUnit(0);
    (void)manager.FindNextUnit(1);
    (void)manager.FindNextUnitType(unit);
    (void)manager.FindReviewName(unit);
  }
  return 0;
}
