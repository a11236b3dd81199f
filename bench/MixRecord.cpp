// mix_record: plays a book's whole course with the player bot on the virtual
// clock and listens to what the mixer puts out: full-scale (clipped) samples,
// the worst 80 ms, the peak and the loudness; optionally the mix as a 16-bit
// WAV, to compare two builds by ear or with `sox a.wav -v -1 b.wav -n stats`.
// Run: build/release/bench/mix_record [--book kx1] [--seed N] [--wav FILE]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "autoplay/Bot.h"
#include "engine/app/Application.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

// At 48000 Hz, for example, this comes to 3840 frames, or 7680 samples over both channels.
constexpr double kWindowSeconds = 0.080;

// Running totals over an interleaved stereo stream. windowFrames has to be set before the first
// block arrives. clipped, clippedWindows and worstWindow change only in EndWindow, so they lag
// behind windowClipped until a window closes.
struct Listener {
  std::int64_t frames = 0;
  std::int64_t clipped = 0;  // samples at full scale
  std::int64_t clippedWindows = 0;
  std::int64_t worstWindow = 0;
  std::int64_t windowFrames = 0;
  std::int64_t inWindow = 0;
  std::int64_t windowClipped = 0;
  double peak = 0;
  double sumSquares = 0;
  std::vector<std::int16_t> pcm;
  bool keep = false;

  // Expects whole stereo frames, since the left/right position is counted afresh from the start of
  // each block. inWindow and windowClipped carry over between calls, so a window may span several
  // blocks.
  void Hear(std::span<const float> block) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      const float s = block[i];
      const double a = std::fabs(s);
      peak = std::max(peak, a);
      sumSquares += a * a;
      // Tested on the raw float, before any clamping, so 1.0 exactly and anything beyond it count
      // alike.
      if (a >= 1.0) ++windowClipped;
      // The clamp must come before the conversion: a sample of 1.3 would otherwise become 42597,
      // which does not fit in 16 bits.
      if (keep)
        pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
      // An odd index is the right-hand sample and completes a frame, so the window length is
      // counted in frames, not samples.
      if (i % 2 == 1 && ++inWindow == windowFrames) EndWindow();
    }
    frames += static_cast<std::int64_t>(block.size() / 2);
  }
  void EndWindow() {
    clipped += windowClipped;
    if (windowClipped > 0) ++clippedWindows;
    worstWindow = std::max(worstWindow, windowClipped);
    windowClipped = 0;
    inWindow = 0;
  }
};

void Put32(std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); }
void Put16(std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); }

// Writes a 44-byte header for 16-bit stereo PCM, then the samples. The first size field leaves out
// the 8 bytes before its end, hence 36 plus the data. Each frame takes 4 bytes, hence rate * 4. A
// file that could not be opened also ends in false, as writes to a failed stream do nothing.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& pcm, int rate) {
  std::ofstream out(path, std::ios::binary);
  const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 2);
  Put32(out, static_cast<std::uint32_t>(rate));
  Put32(out, static_cast<std::uint32_t>(rate * 4));
  Put16(out, 4);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  game::test::HarnessOptions options;
  options.book = "kx1";
  options.screen = false;
  BotOptions bot;
  std::string wav;
  // Options are read as name and value pairs; a last name without a value is ignored, and an
  // unknown name is skipped along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--book")
      options.book = argv[i + 1];
    else if (option == "--seed")
      bot.seed = options.seed = std::stoull(argv[i + 1]);
    else if (option == "--wav")
      wav = argv[i + 1];
  }

  game::test::GameHarness game(options);
  auto* device = dynamic_cast<engine::NullAudioDevice*>(&game.App().GetAudioDevice());
  if (!device) {
    std::fprintf(stderr, "mix_record: the harness has no null audio device\n");
    return 1;
  }
  const int rate = game.App().GetMixer().Rate();
  Listener listener;
  listener.keep = !wav.empty();
  listener.windowFrames = std::llround(kWindowSeconds * rate);
  // Connected before Boot, so what is put out during start-up is measured too.
  device->SetOutput([&listener](std::span<const float> block) { listener.Hear(block); });

  game.Boot();
  Bot player(game.Driver(), bot);
  const Bot::Result result = player.Run();
  std::printf("%s\n", player.SummaryText().c_str());
  if (result != Bot::Result::Done) {
    std::fprintf(stderr, "mix_record: the bot stopped: %s\n", player.Failure().c_str());
    return 1;
  }
  // Closes the last, usually partial window; without this its full-scale samples would be missing
  // from the totals.
  listener.EndWindow();
  const double seconds = static_cast<double>(listener.frames) / rate;
  // Each frame holds two samples. The floor of 1 avoids dividing by zero when nothing was heard,
  // and the 1e-12 floor below turns silence into -240 dBFS instead of minus infinity.
  const double rms = std::sqrt(listener.sumSquares / std::max<double>(1, 2.0 * listener.frames));
  std::printf(
      "mix: %.1f s at %d Hz; %lld full-scale samples in %lld windows of 80 ms (worst %lld); "
      "peak %.4f, RMS %.2f dBFS\n",
      seconds, rate, static_cast<long long>(listener.clipped),
      static_cast<long long>(listener.clippedWindows), static_cast<long long>(listener.worstWindow),
      listener.peak, 20 * std::log10(std::max(rms, 1e-12)));
  if (!wav.empty() && !WriteWav(wav, listener.pcm, rate)) {
    std::fprintf(stderr, "mix_record: cannot write %s\n", wav.c_str());
    return 1;
  }
  return 0;
}
