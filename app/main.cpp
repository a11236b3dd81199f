// wordworks: the game's executable. Parses the command line, sets up the log
// and runs the frame loop until asked to quit or until --run-for has passed.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EngineDemo.h"
#include "engine/app/Application.h"
#include "engine/base/FileLogSink.h"
#include "engine/base/StderrLogSink.h"

int main(int argc, char** argv) {
  std::string error;
  const auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!cl) {
    std::fprintf(stderr, "wordworks: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
    return 2;
  }
  if (cl->help) {
    std::printf("%s", CommandLine::Usage().c_str());
    return 0;
  }

  engine::ApplicationOptions options;
  options.seed = cl->seed;
  engine::Application app(options);
  app.GetLog().AddSink(std::make_shared<engine::StderrLogSink>());
  if (!cl->logFile.empty()) {
    auto file = std::make_shared<engine::FileLogSink>(cl->logFile);
    if (!file->IsOpen()) {
      std::fprintf(stderr, "wordworks: cannot write the log file \"%s\"\n", cl->logFile.c_str());
      return 2;
    }
    app.GetLog().AddSink(file);
  }

  EngineDemo::Build(app);
  // Until the window exists every run is on the virtual clock; the demo
  // lasts a few seconds unless told otherwise.
  const double runFor = cl->runFor.value_or(3.0);
  app.Advance(runFor);
  app.GetLog().Info("Quit after " + std::to_string(app.GetClock().FrameCount()) + " frames");
  return 0;
}
