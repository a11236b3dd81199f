// The level list: any text is split into lines, and every lookup of every
// unit id either answers or throws the documented content error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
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

template <class F>
void Lookup(F&& call) {
  try {
    call();
  } catch (const std::out_of_range&) {
  } catch (const std::invalid_argument&) {
  }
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
    Lookup([&] { manager.FindNextUnit(0); });
    Lookup([&] { manager.FindNextUnit(1); });
    Lookup([&] { manager.FindNextUnitType(unit); });
    Lookup([&] { manager.FindReviewName(unit); });
  }
  return 0;
}
