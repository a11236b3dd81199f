// Mixer: the software mixer — a fixed pool of voices summed into interleaved
// float stereo at the device rate, kept under full scale by a Limiter (never
// hard-clipped when many sounds meet). The main thread plays
// and controls voices; the audio thread calls Mix, which never allocates,
// locks or blocks. Depends only on AudioClip. Clips beyond two channels
// play their first two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStreamer.h"
#include "engine/audio/Limiter.h"
#include "engine/base/Threading.h"

namespace engine {

class Log;

// Names one voice from Play until it is stopped (or a one-shot ends); the
// slot may then be reused, and the old id reads as stopped at position 0.
using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

class Mixer {
 public:
  static constexpr int kMaxVoices = 64;
  static constexpr int kDefaultRate = 48000;
  static constexpr int kOutputChannels = 2;
  static constexpr std::size_t kCommandCapacity = 512;

  explicit Mixer(Log& log, int rate = kDefaultRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int Rate() const { return rate_; }

  // ---- main thread
  // A voice playing `clip` from its start; kNoVoice for no clip, a clip at
  // another rate, or when all voices are busy (each logged, except no clip).
  // The voice stays, ended or not, until Stop.
  VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop = false, float volume = 1);
  // Like Play, but the voice frees itself once it reaches the clip's end.
  VoiceId PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume = 1);
  void Pause(VoiceId voice);
  void Resume(VoiceId voice);
  // Ends the voice; its position reads 0 and the id is no longer valid.
  void Stop(VoiceId voice);
  void StopAll();
  void SetLoop(VoiceId voice, bool loop);
  // Volume is clamped to [0, 1].
  void SetVolume(VoiceId voice, float volume);
  // Moves to `samples` frames from the start (clamped to the clip); a
  // non-looping voice moved to its end ends.
  void SetPosition(VoiceId voice, std::int64_t samples);

  // Playing: started, not paused, not at its end. These read the latest the
  // audio side has reported, or what was asked if it has not caught up yet.
  bool IsPlaying(VoiceId voice) const;
  bool IsPaused(VoiceId voice) const;
  // Reached the end of a non-looping clip (position == the clip's length).
  bool IsEnded(VoiceId voice) const;
  std::int64_t Position(VoiceId voice) const;
  // Voices whose slots are taken, including those waiting for the audio
  // side to let go of them.
  int BusyVoiceCount() const;

  // Once a frame: hands queued commands to the audio side and takes back
  // the voices (and clips) it has let go of.
  void Update();

  // ---- audio thread
  // Writes `frames` frames of interleaved stereo into `out`.
  void Mix(float* out, int frames);

  // ---- streamed clips
  // With true, Mix decodes what a streamed voice needs itself, on its own
  // thread, so a headless run stays the same from run to run; with false
  // (the default) a StreamFeeder decodes ahead and Mix never waits for it.
  void SetSynchronousStreams(bool synchronous) { synchronousStreams_ = synchronous; }
  // The feeder's side: decodes ahead for every streamed voice; false when
  // none plays. Any one thread other than the audio one.
  bool FeedStreams();
  // Blocks the feeder until a streamed voice starts or moves, or `seconds` pass.
  void WaitForStreamWork(double seconds);
  // Wakes the feeder at once (also when it should stop).
  void WakeStreamFeeder();
  // Streamed voices being fed.
  int StreamCount() const;

 private:
  enum class Status : std::uint8_t { Idle = 0, Playing = 1, Paused = 2, Ended = 3 };
  enum class CommandKind : std::uint8_t {
    Play,
    Pause,
    Resume,
    Stop,
    SetLoop,
    SetVolume,
    SetPosition
  };

  struct Command {
    CommandKind kind = CommandKind::Stop;
    std::uint8_t slot = 0;
    bool loop = false;
    float volume = 1;
    std::uint32_t seq = 0;
    std::int64_t position = 0;
    const AudioClip* clip = nullptr;
    ClipStreamer* stream = nullptr;
    std::uint32_t epoch = 0;  // of a streamed voice's seek
  };

  // Main-thread view of a slot. The clip stays here until the audio side has
  // acknowledged that it let go, so a clip is never freed on the audio thread.
  struct Slot {
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<ClipStreamer> stream;  // a streamed clip's, freed with the clip
    std::uint32_t streamEpoch = 0;
    std::uint32_t generation = 0;
    std::uint32_t sentSeq = 0;
    std::uint32_t statusSeq = 0;    // last command that set the status
    std::uint32_t positionSeq = 0;  // last command that set the position
    Status predictedStatus = Status::Idle;
    std::int64_t predictedPosition = 0;
    bool live = false;  // the id is valid
    bool oneShot = false;
    bool loop = false;
    bool releasing = false;  // stopped; waiting for the audio side's ack
  };

  // Audio-thread state of a voice.
  struct Voice {
    const AudioClip* clip = nullptr;  // none: idle or ended
    ClipStreamer* stream = nullptr;   // a streamed clip's chunks
    std::uint32_t epoch = 0;
    std::int64_t position = 0;
    float volume = 1;
    bool loop = false;
    bool paused = false;
    bool ended = false;
    std::uint32_t seq = 0;
  };

  struct Report {
    std::uint32_t seq = 0;
    Status status = Status::Idle;
    std::int64_t position = 0;
  };
  static std::uint64_t Pack(const Report& report);
  static Report Unpack(std::uint64_t bits);

  VoiceId Start(std::shared_ptr<const AudioClip> clip, bool loop, float volume, bool oneShot);
  Slot* Find(VoiceId voice);
  const Slot* Find(VoiceId voice) const;
  void Send(Slot& slot, Command command);
  void FlushPending();
  bool PushCommand(const Command& command);
  void Reclaim();
  Report Observe(VoiceId voice) const;

  void Apply(const Command& command);
  void MixVoice(Voice& voice, float* out, int frames);
  // How far a streamed voice got; -1 when it has to wait for its chunks.
  int MixStreamedVoice(Voice& voice, float* out, int frames);
  void EndVoice(Voice& voice);
  void ReleaseClip(Slot& slot);
  void Publish(int slot);

  Log& log_;
  int rate_;
  bool warnedBusy_ = false;

  // Main thread only.
  std::array<Slot, kMaxVoices> slots_{};
  std::deque<Command> pending_;  // overflow while the ring is full

  // Audio thread only.
  std::array<Voice, kMaxVoices> voices_{};
  Limiter limiter_;
  bool synchronousStreams_ = false;

  // Main thread and the feeder: the streamed voices, and the feeder's wake-up.
  mutable std::mutex streamsMutex_;
  std::condition_variable streamsWake_;
  std::vector<std::shared_ptr<ClipStreamer>> streams_;
  bool streamWork_ = false;

  // Shared: the command ring (main writes tail, audio writes head) and one
  // packed report per voice written by the audio side.
  std::array<Command, kCommandCapacity> ring_{};
  std::atomic<std::size_t> ringHead_{0};
  std::atomic<std::size_t> ringTail_{0};
  std::array<std::atomic<std::uint64_t>, kMaxVoices> reports_{};
};

}  // namespace engine
