// Wrapping a node caption with the Andika font: an ordinary caption, and one
// over-long word of growing length. The time per letter should stay flat as
// the word grows (the layout is linear in the text's length).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/TextLayout.h"

namespace {

std::shared_ptr<engine::Font> Andika() {
  static engine::Log log;
  static engine::FontLibrary fonts(log);
  fonts.SetSearchFolder(std::string(WW_RESOURCES_DIR) + "/fonts");
  return fonts.Get("Andika", 40);
}

void Wrap(benchmark::State& state, const std::u32string& text) {
  const std::shared_ptr<engine::Font> font = Andika();
  if (!font) {
    state.SkipWithError("the Andika font is not in " WW_RESOURCES_DIR "/fonts");
    return;
  }
  const auto measure = [&font](std::u32string_view s) { return font->MeasureLine(s); };
  for (auto _ : state) benchmark::DoNotOptimize(engine::TextLayout::BreakLines(text, 240, measure));
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
}

void BM_WrapCaption(benchmark::State& state) { Wrap(state, U"Review 1: the farm animals"); }
BENCHMARK(BM_WrapCaption)->Unit(benchmark::kMicrosecond);

void BM_WrapLongWord(benchmark::State& state) {
  Wrap(state, std::u32string(static_cast<std::size_t>(state.range(0)), U'm'));
}
BENCHMARK(BM_WrapLongWord)
    ->RangeMultiplier(5)
    ->Range(8, 5000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
