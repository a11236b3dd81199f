/*
 * Mixes voices into stereo output on the audio thread while the main thread steers them. Each
 * change goes through Send as a numbered command in a ring; Mix applies the waiting commands,
 * mixes, limits, and publishes one packed report per slot. Observe answers from the main thread's
 * prediction until a report carries the number of the command concerned. The audio side holds raw
 * clip pointers, so the slot's shared pointers are kept until Reclaim sees that the last command
 * was applied and the voice stopped or ended. Update has to be called regularly for that.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

// A report packs, in one lock-free 64-bit word, the sequence number of the
// last command applied (26 bits), the status (2 bits) and the position (36 bits).
constexpr std::uint32_t kSeqBits = 26;
constexpr std::uint32_t kSeqMask = (1u << kSeqBits) - 1;
constexpr std::int64_t kMaxPackedPosition = (std::int64_t{1} << 36) - 1;
constexpr std::uint32_t kSlotBits = 8;
constexpr std::uint32_t kGenerationMask = (1u << (32 - kSlotBits)) - 1;
static_assert(Mixer::kMaxVoices <= (1 << kSlotBits));
// The audio thread must never take a hidden lock.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert((Mixer::kCommandCapacity & (Mixer::kCommandCapacity - 1)) == 0);

// True when sequence number `a` is `b` or came after it, allowing for wrap.
bool SeqAtOrAfter(std::uint32_t a, std::uint32_t b) {
  // The distance is taken modulo 2^26: with a = 2 and b = 67108863 it is 3, so a counts as later.
  // It works while the two are less than half the range apart.
  return ((a - b) & kSeqMask) < (kSeqMask + 1) / 2;
}

float ClampVolume(float volume) {
  // clamp would let a NaN through, so a volume that is not finite becomes silence.
  return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

// Where a voice at `samples` lands on a clip of `length` frames.
std::int64_t PlacePosition(std::int64_t samples, std::int64_t length, bool loop) {
  if (samples < 0 || length <= 0) return 0;
  // With a length of 100, position 250 becomes 50 in a loop and 100, the end, otherwise.
  if (loop) return samples % length;
  return std::min(samples, length);
}

}  // namespace

namespace {

// Adds `run` frames of a mono or interleaved clip at `volume` onto stereo output.
void AddFrames(const float* in, int channels, float volume, float* out, int run) {
  if (channels == 1) {
    for (int k = 0; k < run; ++k) {
      const float s = in[k] * volume;
      out[2 * k] += s;
      out[2 * k + 1] += s;
    }
  } else {
    for (int k = 0; k < run; ++k) {
      out[2 * k] += in[k * channels] * volume;
      out[2 * k + 1] += in[k * channels + 1] * volume;
    }
  }
}

int ValidRate(Log& log, int rate) {
  if (rate > 0) return rate;
  log.Error("Mixer: invalid output rate " + std::to_string(rate) + "; using " +
            std::to_string(Mixer::kDefaultRate) + " Hz");
  return Mixer::kDefaultRate;
}

}  // namespace

// The limiter takes the checked rate_, so rate_ has to be declared before limiter_ in the class.
Mixer::Mixer(Log& log, int rate) : log_(log), rate_(ValidRate(log, rate)), limiter_(rate_) {}

Mixer::~Mixer() = default;

// ---------------------------------------------------------------- reports

std::uint64_t Mixer::Pack(const Report& report) {
  const auto position =
      static_cast<std::uint64_t>(std::clamp<std::int64_t>(report.position, 0, kMaxPackedPosition));
  // Status sits in bits 26 and 27, so the position starts at bit 28 (26 + 2); changing kSeqBits
  // means changing that 28 here and in Unpack.
  return (position << 28) | (static_cast<std::uint64_t>(report.status) << kSeqBits) |
         (report.seq & kSeqMask);
}

Mixer::Report Mixer::Unpack(std::uint64_t bits) {
  Report r;
  r.seq = static_cast<std::uint32_t>(bits & kSeqMask);
  r.status = static_cast<Status>((bits >> kSeqBits) & 3u);
  r.position = static_cast<std::int64_t>(bits >> 28);
  return r;
}

// ---------------------------------------------------------------- main thread

Mixer::Slot* Mixer::Find(VoiceId voice) {
  return const_cast<Slot*>(static_cast<const Mixer*>(this)->Find(voice));
}

const Mixer::Slot* Mixer::Find(VoiceId voice) const {
  // The id's low 8 bits are the slot and the rest its generation: 773 is slot 5, generation 3. A
  // slot's generation changes with each Start, so an id kept from an earlier voice finds nothing.
  const std::uint32_t index = voice & ((1u << kSlotBits) - 1);
  if (voice == kNoVoice || index >= static_cast<std::uint32_t>(kMaxVoices)) return nullptr;
  const Slot& slot = slots_[index];
  return slot.live && slot.generation == (voice >> kSlotBits) ? &slot : nullptr;
}

VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
  return Start(std::move(clip), loop, volume, false);
}

VoiceId Mixer::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume) {
  return Start(std::move(clip), false, volume, true);
}

VoiceId Mixer::Start(std::shared_ptr<const AudioClip> clip, bool loop, float volume, bool oneShot) {
  if (!clip) return kNoVoice;
  if (clip->Frequency() != rate_) {
    log_.Error("Mixer: clip '" + clip->Name() + "' is at " + std::to_string(clip->Frequency()) +
               " Hz but the output runs at " + std::to_string(rate_) + " Hz; not played");
    return kNoVoice;
  }
  // A releasing slot is not free yet: the audio side may still be reading its clip.
  auto isFree = [](const Slot& s) { return !s.live && !s.releasing; };
  auto it = std::find_if(slots_.begin(), slots_.end(), isFree);
  if (it == slots_.end()) {
    Reclaim();
    it = std::find_if(slots_.begin(), slots_.end(), isFree);
  }
  if (it == slots_.end()) {
    // One warning per busy spell, not one per frame of a game that keeps trying.
    if (!warnedBusy_)
      log_.Warning("Mixer: all " + std::to_string(kMaxVoices) + " voices are busy; '" +
                   clip->Name() + "' not played");
    warnedBusy_ = true;
    return kNoVoice;
  }
  warnedBusy_ = false;
  Slot& slot = *it;
  slot.generation = (slot.generation + 1) & kGenerationMask;
  // Skipping generation 0 after a wrap keeps slot 0 from handing out the id 0.
  if (slot.generation == 0) slot.generation = 1;
  slot.live = true;
  slot.oneShot = oneShot;
  slot.loop = loop;
  slot.predictedStatus = Status::Playing;
  slot.predictedPosition = 0;

  Command c;
  c.kind = CommandKind::Play;
  c.loop = loop;
  c.volume = ClampVolume(volume);
  c.clip = clip.get();
  if (clip->IsStreamed()) {
    // Allocated here, decoded by the feeder, read by the audio side.
    slot.stream = std::make_shared<ClipStreamer>(clip);
    slot.streamEpoch = 0;
    c.stream = slot.stream.get();
    {
      const std::lock_guard lock(streamsMutex_);
      streams_.push_back(slot.stream);
    }
    WakeStreamFeeder();
  }
  // The slot takes the reference before the raw pointer in `c` is sent, so the clip outlives its
  // use on the audio side.
  slot.clip = std::move(clip);
  Send(slot, c);
  // Set after Send, which assigns sentSeq. Until a report reaches this number, Observe gives
  // Playing at position 0.
  slot.statusSeq = slot.positionSeq = slot.sentSeq;
  const auto index = static_cast<std::uint32_t>(it - slots_.begin());
  return (slot.generation << kSlotBits) | index;
}

void Mixer::Pause(VoiceId voice) {
  Slot* slot = Find(voice);
  if (!slot || Observe(voice).status != Status::Playing) return;
  Command c;
  c.kind = CommandKind::Pause;
  Send(*slot, c);
  slot->predictedStatus = Status::Paused;
  slot->statusSeq = slot->sentSeq;
}

void Mixer::Resume(VoiceId voice) {
  Slot* slot = Find(voice);
  if (!slot || Observe(voice).status != Status::Paused) return;
  Command c;
  c.kind = CommandKind::Resume;
  Send(*slot, c);
  slot->predictedStatus = Status::Playing;
  slot->statusSeq = slot->sentSeq;
}

void Mixer::Stop(VoiceId voice) {
  Slot* slot = Find(voice);
  if (!slot) return;
  Command c;
  c.kind = CommandKind::Stop;
  Send(*slot, c);
  // The id goes dead at once, while `releasing` holds the slot and the clip until the Stop is
  // reported as applied.
  slot->live = false;
  slot->releasing = true;
}

void Mixer::StopAll() {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live) Stop((slots_[i].generation << kSlotBits) | static_cast<std::uint32_t>(i));
}

void Mixer::SetLoop(VoiceId voice, bool loop) {
  Slot* slot = Find(voice);
  if (!slot) return;
  Command c;
  c.kind = CommandKind::SetLoop;
  c.loop = loop;
  Send(*slot, c);
  slot->loop = loop;
}

void Mixer::SetVolume(VoiceId voice, float volume) {
  Slot* slot = Find(voice);
  if (!slot) return;
  Command c;
  c.kind = CommandKind::SetVolume;
  c.volume = ClampVolume(volume);
  Send(*slot, c);
}

void Mixer::SetPosition(VoiceId voice, std::int64_t samples) {
  Slot* slot = Find(voice);
  if (!slot) return;
  const Report now = Observe(voice);
  if (now.status == Status::Ended) return;  // an ended voice stays at its end until stopped
  Command c;
  c.kind = CommandKind::SetPosition;
  c.position = samples;
  if (slot->stream) c.epoch = ++slot->streamEpoch;
  Send(*slot, c);
  const std::int64_t length = slot->clip ? slot->clip->Samples() : 0;
  // Uses the same rule and loop flag as Apply, so the prediction agrees with what the audio side
  // will compute.
  slot->predictedPosition = PlacePosition(samples, length, slot->loop);
  if (slot->stream) {
    // The command and the request travel separately and may arrive in either order; the epoch in
    // both lets the audio side match them.
    slot->stream->RequestSeek(c.epoch, slot->predictedPosition);
    WakeStreamFeeder();
  }
  slot->positionSeq = slot->sentSeq;
  if (!slot->loop && slot->predictedPosition >= length) {
    slot->predictedStatus = Status::Ended;
    slot->statusSeq = slot->sentSeq;
  }
}

bool Mixer::IsPlaying(VoiceId voice) const { return Observe(voice).status == Status::Playing; }
bool Mixer::IsPaused(VoiceId voice) const { return Observe(voice).status == Status::Paused; }
bool Mixer::IsEnded(VoiceId voice) const { return Observe(voice).status == Status::Ended; }
std::int64_t Mixer::Position(VoiceId voice) const { return Observe(voice).position; }

int Mixer::BusyVoiceCount() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const Slot& s) { return s.live || s.releasing; }));
}

Mixer::Report Mixer::Observe(VoiceId voice) const {
  const Slot* slot = Find(voice);
  if (!slot) return {};
  const std::size_t index = static_cast<std::size_t>(slot - slots_.data());
  const Report reported = Unpack(reports_[index].load(std::memory_order_acquire));
  // Until the audio side has applied what was last asked, answer with what
  // was asked, so Play followed by IsPlaying reads true at once.
  Report r = reported;
  // Status and position are judged apart: after a Pause the status may still be predicted while
  // the position already comes from the report.
  if (!SeqAtOrAfter(reported.seq, slot->statusSeq)) r.status = slot->predictedStatus;
  if (!SeqAtOrAfter(reported.seq, slot->positionSeq)) r.position = slot->predictedPosition;
  return r;
}

void Mixer::Update() {
  FlushPending();
  Reclaim();
}

void Mixer::Reclaim() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (!slot.live && !slot.releasing) continue;
    const Report r = Unpack(reports_[i].load(std::memory_order_acquire));
    if (r.seq != slot.sentSeq) continue;  // the audio side has not caught up
    if (slot.releasing) {
      // The Stop was the last command, so the audio side has let go of its pointers and the slot
      // can be reused.
      slot.releasing = false;
      ReleaseClip(slot);
    } else if (r.status == Status::Ended) {
      // The audio side dropped the clip when the voice ended.
      ReleaseClip(slot);
      // A voice from Play keeps its slot after the end, so its status and end position stay
      // readable until Stop; a one-shot frees itself.
      if (slot.oneShot) slot.live = false;
    }
  }
}

void Mixer::ReleaseClip(Slot& slot) {
  slot.clip.reset();
  if (!slot.stream) return;
  {
    const std::lock_guard lock(streamsMutex_);
    std::erase(streams_, slot.stream);
  }
  // The feeder may still be filling it; its own reference frees it after.
  slot.stream.reset();
}

void Mixer::Send(Slot& slot, Command command) {
  slot.sentSeq = (slot.sentSeq + 1) & kSeqMask;
  command.seq = slot.sentSeq;
  command.slot = static_cast<std::uint8_t>(&slot - slots_.data());
  FlushPending();
  // Commands are never dropped: while the ring is full they wait here, in order.
  if (!pending_.empty() || !PushCommand(command)) pending_.push_back(command);
}

void Mixer::FlushPending() {
  while (!pending_.empty() && PushCommand(pending_.front())) pending_.pop_front();
}

bool Mixer::PushCommand(const Command& command) {
  const std::size_t tail = ringTail_.load(std::memory_order_relaxed);
  const std::size_t head = ringHead_.load(std::memory_order_acquire);
  // The counters run on without being reduced, so their unsigned difference is the number of
  // unread commands, even after a wrap.
  if (tail - head >= kCommandCapacity) return false;
  ring_[tail & (kCommandCapacity - 1)] = command;
  // Release makes the entry visible before the new tail; the acquire load of the head above
  // likewise ensures Mix has finished reading an entry before it is overwritten.
  ringTail_.store(tail + 1, std::memory_order_release);
  return true;
}

// ---------------------------------------------------------------- audio thread

void Mixer::Mix(float* out, int frames) {
  // Commands are applied even when `out` is null or `frames` is 0, so the reports still move on.
  // The head is stored after the loop, which keeps each entry from being overwritten while Apply
  // reads it.
  std::size_t head = ringHead_.load(std::memory_order_relaxed);
  const std::size_t tail = ringTail_.load(std::memory_order_acquire);
  for (; head != tail; ++head) Apply(ring_[head & (kCommandCapacity - 1)]);
  ringHead_.store(head, std::memory_order_release);

  if (out && frames > 0) {
    std::fill(out, out + static_cast<std::size_t>(frames) * kOutputChannels, 0.0f);
    for (Voice& voice : voices_)
      if (voice.clip && !voice.paused) MixVoice(voice, out, frames);
    limiter_.Process(out, frames);
    // Only a non-finite sum could still be outside; the device must never see one.
    for (int i = 0; i < frames * kOutputChannels; ++i)
      out[i] = std::isfinite(out[i]) ? std::clamp(out[i], -1.0f, 1.0f) : 0.0f;
  }
  // Silent slots report too: Reclaim waits for the sequence number of a Stop.
  for (int i = 0; i < kMaxVoices; ++i) Publish(i);
}

void Mixer::Apply(const Command& command) {
  Voice& voice = voices_[command.slot];
  // Recorded even when the command changes nothing, such as a Pause on a voice that just ended, or
  // the main thread would hold to its prediction.
  voice.seq = command.seq;
  switch (command.kind) {
    case CommandKind::Play:
      voice.clip = command.clip;
      voice.stream = command.stream;
      voice.epoch = 0;
      voice.position = 0;
      voice.volume = command.volume;
      voice.loop = command.loop;
      voice.paused = false;
      voice.ended = false;
      break;
    case CommandKind::Pause:
      if (voice.clip) voice.paused = true;
      break;
    case CommandKind::Resume:
      if (voice.clip) voice.paused = false;
      break;
    case CommandKind::Stop:
      voice.clip = nullptr;
      voice.stream = nullptr;
      voice.position = 0;
      voice.ended = false;
      voice.paused = false;
      break;
    case CommandKind::SetLoop: voice.loop = command.loop; break;
    case CommandKind::SetVolume: voice.volume = command.volume; break;
    case CommandKind::SetPosition:
      // A voice that ended before the command arrived stays ended, and its report then replaces
      // the main thread's prediction.
      if (voice.clip) {
        const std::int64_t length = voice.clip->Samples();
        voice.position = PlacePosition(command.position, length, voice.loop);
        voice.epoch = command.epoch;
        if (!voice.loop && voice.position >= length) EndVoice(voice);
      }
      break;
  }
}

void Mixer::EndVoice(Voice& voice) {
  // The position stays at the length so callers can see it finished.
  voice.position = voice.clip ? voice.clip->Samples() : 0;
  voice.clip = nullptr;
  voice.stream = nullptr;
  voice.ended = true;
}

int Mixer::MixStreamedVoice(Voice& voice, float* out, int frames) {
  const std::int64_t length = voice.clip->Samples();
  const int channels = voice.clip->Channels();
  const float volume = voice.volume;
  ClipStreamer& stream = *voice.stream;
  int done = 0;
  // Allows one Fill per mixed run, so a stream that yields no chunk cannot keep the loop going
  // forever.
  bool filled = false;
  while (done < frames) {
    const ClipStreamer::Chunk* chunk = stream.Front();
    if (!chunk) {
      if (synchronousStreams_ && !filled) {
        stream.Fill();
        filled = true;
        continue;
      }
      break;  // not decoded yet: the voice waits where it is
    }
    // Read as signed, the difference survives a wrap of the epoch: 0 after 4294967295 gives 1,
    // which is newer.
    const auto age = static_cast<std::int32_t>(chunk->epoch - voice.epoch);
    if (age > 0) break;  // a seek whose command has not arrived yet
    const std::int64_t offset = voice.position - chunk->start;
    if (age < 0 || offset < 0 || offset >= chunk->frames) {
      stream.Pop();  // from before a seek, or already played
      continue;
    }
    const auto run =
        static_cast<int>(std::min<std::int64_t>(frames - done, chunk->frames - offset));
    const float* in = chunk->samples.data() + offset * channels;
    float* o = out + static_cast<std::ptrdiff_t>(done) * kOutputChannels;
    AddFrames(in, channels, volume, o, run);
    voice.position += run;
    done += run;
    filled = false;
    // Popped after mixing, since the producer may overwrite the chunk from then on.
    if (offset + run == chunk->frames) stream.Pop();
    if (voice.position < length) continue;
    if (!voice.loop) {
      EndVoice(voice);
      return done;
    }
    // The next chunk already starts at frame 0, because Fill goes on from the clip's start.
    voice.position = 0;
  }
  return done;
}

void Mixer::MixVoice(Voice& voice, float* out, int frames) {
  if (voice.stream) {
    MixStreamedVoice(voice, out, frames);
    return;
  }
  const AudioClip& clip = *voice.clip;
  const std::int64_t length = clip.Samples();
  const int channels = clip.Channels();
  const float* data = clip.Data().data();
  const float volume = voice.volume;
  int done = 0;
  // An empty clip has to skip the loop: with `loop` set, it would never advance.
  while (length > 0 && done < frames) {
    // A looping clip of 1000 frames at position 900 fills 512 frames in two runs, 100 and then
    // 412.
    const auto run =
        static_cast<int>(std::min<std::int64_t>(frames - done, length - voice.position));
    const float* in = data + voice.position * channels;
    float* o = out + static_cast<std::ptrdiff_t>(done) * kOutputChannels;
    AddFrames(in, channels, volume, o, run);
    voice.position += run;
    done += run;
    if (voice.position < length) continue;
    if (!voice.loop) break;
    voice.position = 0;
  }
  if (length <= 0 || (!voice.loop && voice.position >= length)) EndVoice(voice);
}

// ---------------------------------------------------------------- streamed clips

bool Mixer::FeedStreams() {
  std::vector<std::shared_ptr<ClipStreamer>> streams;
  {
    const std::lock_guard lock(streamsMutex_);
    // Copying the shared pointers lets decoding run without this mutex and keeps a stream alive if
    // its voice is released meanwhile. Clearing the flag before decoding means a wake that comes
    // during Fill is kept for the next wait.
    streams = streams_;
    streamWork_ = false;
  }
  for (const auto& stream : streams) stream->Fill();
  return !streams.empty();
}

void Mixer::WaitForStreamWork(double seconds) {
  std::unique_lock lock(streamsMutex_);
  // The timeout matters: playback empties chunks without setting streamWork_, so the feeder has to
  // come back by itself to refill.
  streamsWake_.wait_for(lock, std::chrono::duration<double>(seconds),
                        [this] { return streamWork_; });
}

void Mixer::WakeStreamFeeder() {
  {
    // Set under the mutex, so it cannot slip in between the waiter's check and its sleep and be
    // missed.
    const std::lock_guard lock(streamsMutex_);
    streamWork_ = true;
  }
  streamsWake_.notify_all();
}

int Mixer::StreamCount() const {
  const std::lock_guard lock(streamsMutex_);
  return static_cast<int>(streams_.size());
}

void Mixer::Publish(int slot) {
  const Voice& voice = voices_[static_cast<std::size_t>(slot)];
  Report r;
  r.seq = voice.seq;
  r.position = voice.position;
  // A voice without a clip is Ended if it ran out and Idle if it was stopped or never started.
  r.status = voice.clip ? (voice.paused ? Status::Paused : Status::Playing)
                        : (voice.ended ? Status::Ended : Status::Idle);
  reports_[static_cast<std::size_t>(slot)].store(Pack(r), std::memory_order_release);
}

}  // namespace engine
