/*
 * Writes a tab-separated table of frame timings. The constructor writes the header and hands the
 * application a sink, which calls Write for a row a frame until the destructor takes the sink
 * away. Header and rows are printed apart, so a column added to one needs its match at the same
 * place in the other.
 */
#include "app/FrameTimeLog.h"

#include <chrono>

#include "engine/app/Application.h"
#include "engine/app/FrameTiming.h"
#include "engine/app/Platform.h"
#include "engine/assets/AssetLoader.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/SceneManager.h"

namespace {
// A steady clock, so setting the system's time cannot bend the column; only differences between
// two readings mean anything.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FrameTimeLog::FrameTimeLog(engine::Application& app, const std::string& path)
    : app_(app), file_(std::fopen(path.c_str(), "w")), start_(WallSeconds()) {
  if (!file_) return;
  std::fprintf(file_, "frame\twall_s\tscene\tdrawn\ttotal_ms");
  for (int p = 0; p < engine::kFramePhaseCount; ++p)
    std::fprintf(file_, "\t%s_ms",
                 engine::FrameTiming::PhaseName(static_cast<engine::FramePhase>(p)));
  std::fprintf(file_, "\tdevice_draw_ms\tpresent_ms\tuploads\tupload_mb\tdecodes\tpending\n");
  app_.SetFrameTimingSink([this](const engine::FrameTiming& t) { Write(t); });
}

FrameTimeLog::~FrameTimeLog() {
  // The sink holds `this`, so it goes before the file is closed; `app_` must still be alive here.
  app_.SetFrameTimingSink({});
  if (file_) std::fclose(file_);
}

void FrameTimeLog::Write(const engine::FrameTiming& t) {
  if (!file_) return;
  engine::RenderDevice::Uploads up;
  if (engine::Platform* platform = app_.GetPlatform()) up = platform->Device().Uploaded();
  const std::size_t decodes = app_.GetAssets().DecodeCount();
  std::fprintf(file_, "%lld\t%.3f\t%s\t%d\t%.3f", static_cast<long long>(t.frame),
               WallSeconds() - start_, app_.GetScenes().ActiveSceneName().c_str(), t.drawn ? 1 : 0,
               t.Total() * 1000);
  for (double s : t.seconds) std::fprintf(file_, "\t%.3f", s * 1000);
  std::fprintf(file_, "\t%.3f\t%.3f", t.drawSeconds * 1000, t.presentSeconds * 1000);
  // Uploads and decodes are running totals, so a row gets the difference: 12 before and 15 now
  // prints 3. `pending` is the present count.
  std::fprintf(file_, "\t%llu\t%.2f\t%zu\t%zu\n",
               static_cast<unsigned long long>(up.count - uploads_),
               static_cast<double>(up.bytes - uploadBytes_) / 1e6, decodes - decodes_,
               app_.GetAssets().Pending());
  uploads_ = up.count;
  uploadBytes_ = up.bytes;
  decodes_ = decodes;
}
