/*
 * Turns the bytes of a WAV or Ogg Vorbis file into a clip at the requested rate, choosing the
 * format by the file's first four bytes. Short sounds are decoded in full into a Decoded buffer,
 * resampled if their rate differs, and wrapped in a clip; long Ogg files keep their encoded bytes
 * and are streamed. Channel count, rate and length are checked before the samples are decoded. A
 * failure is logged with the clip's name and gives null.
 */
#include "engine/audio/AudioDecoder.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/audio/OggVorbisFile.h"
#include "engine/audio/Resampler.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr std::uint16_t kWavePcm = 1;
constexpr std::uint16_t kWaveFloat = 3;
constexpr std::uint16_t kWaveExtensible = 0xFFFE;
constexpr int kOggChunkFrames = 4096;

void Fail(Log& log, const std::string& name, std::string_view why) {
  log.Error("Audio clip '" + name + "': " + std::string(why));
}

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 0x44
// 0xAC gives 0xAC44, which is 44100.
std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The length is tested first, so a buffer too short for the tag simply does not match.
bool HasTag(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// One sample of a little-endian PCM or float frame, scaled to [-1, 1].
float ReadSample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    const std::uint32_t raw = ReadU32(p);
    float f = 0;
    std::memcpy(&f, &raw, sizeof f);
    // A NaN or infinity in one file must not poison the whole mix.
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    // Eight-bit WAV samples are unsigned with silence at 128, unlike the wider signed ones: 0
    // gives -1, 128 gives 0 and 255 gives about 0.992.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<std::int16_t>(ReadU16(p))) / 32768.0f;
    case 24: {
      std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the sign of a 24-bit value by hand: FF FF FF reads as 16777215, and taking away
      // 16777216 leaves -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(ReadU32(p))) /
                                2147483648.0);
  }
}

}  // namespace

// ---------------------------------------------------------------- entry

std::shared_ptr<const AudioClip> AudioDecoder::Decode(std::span<const std::uint8_t> bytes,
                                                      const std::string& name, int targetRate,
                                                      Log& log) {
  if (targetRate < kMinRate || targetRate > kMaxRate) {
    Fail(log, name, "cannot decode for an output rate of " + std::to_string(targetRate) + " Hz");
    return nullptr;
  }
  Decoded decoded;
  bool ok = false;
  if (HasTag(bytes, 0, "RIFF")) {
    ok = DecodeWav(bytes, name, log, decoded);
  } else if (HasTag(bytes, 0, "OggS")) {
    std::string error;
    auto ogg = OggVorbisFile::Open(bytes, error);
    if (!ogg) {
      Fail(log, name, error);
      return nullptr;
    }
    if (!CheckFormat(ogg->Channels(), ogg->Rate(), name, log)) return nullptr;
    // The stated length is enough to refuse a file early, before any sound is decoded.
    if (ogg->Frames() > static_cast<std::int64_t>(kMaxSeconds) * ogg->Rate()) {
      Fail(log, name, "longer than 15 minutes");
      return nullptr;
    }
    // From this length on the clip is streamed, so the full decode and the resampling below are
    // skipped.
    if (ogg->Frames() >= static_cast<std::int64_t>(kStreamSeconds) * ogg->Rate())
      return StreamOgg(bytes, *ogg, name, targetRate, log);
    ok = DecodeOgg(*ogg, name, log, decoded);
  } else {
    Fail(log, name, "not a WAV or Ogg Vorbis file");
  }
  // The reason has already been logged by whichever branch failed.
  if (!ok) return nullptr;

  // At equal rates the samples are moved instead of being resampled.
  std::vector<float> samples =
      decoded.rate == targetRate
          ? std::move(decoded.samples)
          : Resampler::Resample(decoded.samples, decoded.channels, decoded.rate, targetRate);
  auto clip = AudioClip::Create(name, decoded.channels, targetRate, std::move(samples));
  if (!clip) Fail(log, name, "decoded samples do not form whole frames");
  return clip;
}

bool AudioDecoder::CheckFormat(int channels, int rate, const std::string& name, Log& log) {
  if (channels < 1 || channels > AudioClip::kMaxChannels) {
    Fail(log, name, std::to_string(channels) + " channels (1 to 8 supported)");
    return false;
  }
  if (rate < kMinRate || rate > kMaxRate) {
    Fail(log, name, "sample rate " + std::to_string(rate) + " Hz (8000 to 192000 supported)");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- WAV

bool AudioDecoder::DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name, Log& log,
                             Decoded& out) {
  if (bytes.size() < 12 || !HasTag(bytes, 8, "WAVE")) {
    Fail(log, name, "not a WAVE file (RIFF header too short or not WAVE)");
    return false;
  }
  const std::uint8_t* fmt = nullptr;
  std::uint32_t fmtSize = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t dataSize = 0;

  // Every chunk size is checked against what is left, so a lying header can
  // never make us read past the buffer.
  std::size_t at = 12;
  // The chunks may come in either order, and the walk ends once both are found, so whatever
  // follows them is not examined.
  while (at + 8 <= bytes.size() && !(fmt && data)) {
    const std::uint32_t size = ReadU32(bytes.data() + at + 4);
    const std::size_t body = at + 8;
    // Compared by subtraction because a sum could overflow where size_t has 32 bits. The loop
    // condition guarantees that body is at most the file size, so the difference cannot wrap.
    if (size > bytes.size() - body) {
      Fail(log, name,
           "chunk '" + std::string(reinterpret_cast<const char*>(bytes.data() + at), 4) + "' of " +
               std::to_string(size) + " bytes runs past the end of the file");
      return false;
    }
    if (HasTag(bytes, at, "fmt ")) {
      fmt = bytes.data() + body;
      fmtSize = size;
    } else if (HasTag(bytes, at, "data")) {
      data = bytes.data() + body;
      dataSize = size;
    }
    // An odd-sized body is followed by a pad byte that its size does not count: a 5-byte chunk at
    // 12 has its body at 20, and the next chunk starts at 26.
    at = body + size + (size & 1u);  // chunks are word-aligned
  }
  // The fields read below end at byte 16, so a shorter chunk would be read past its end.
  if (!fmt || fmtSize < 16) {
    Fail(log, name, "no valid 'fmt ' chunk");
    return false;
  }
  if (!data) {
    Fail(log, name, "no 'data' chunk");
    return false;
  }

  std::uint16_t format = ReadU16(fmt);
  const int channels = ReadU16(fmt + 2);
  const std::uint32_t rate = ReadU32(fmt + 4);
  const int blockAlign = ReadU16(fmt + 12);
  const int bits = ReadU16(fmt + 14);
  if (format == kWaveExtensible) {
    // The sub-format lies at byte 24, beyond the basic 16-byte layout, so the longer form must be
    // present before it is read.
    if (fmtSize < 40) {
      Fail(log, name, "extensible 'fmt ' chunk too short");
      return false;
    }
    format = ReadU16(fmt + 24);  // the first two bytes of the sub-format GUID
  }
  // A rate that does not fit an int is capped at INT_MAX instead of turning negative; CheckFormat
  // then refuses it as too high.
  if (!CheckFormat(channels, rate > INT_MAX ? INT_MAX : static_cast<int>(rate), name, log))
    return false;
  const bool isFloat = format == kWaveFloat;
  const bool supported =
      (format == kWavePcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
      (isFloat && bits == 32);
  if (!supported) {
    Fail(log, name,
         "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
             " bits)");
    return false;
  }
  const int bytesPerSample = bits / 8;
  // Matching the block size also keeps the division below from dividing by zero, since channels
  // and bytesPerSample are both at least 1 here. For 16-bit stereo it must be 4.
  if (blockAlign != channels * bytesPerSample) {
    Fail(log, name, "block size " + std::to_string(blockAlign) + " does not match the format");
    return false;
  }
  // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are
  // ignored.
  const std::int64_t frames = dataSize / static_cast<std::uint32_t>(blockAlign);
  // Checked before the resize, so an overlong file is refused without allocating its samples.
  if (frames > static_cast<std::int64_t>(kMaxSeconds) * rate) {
    Fail(log, name, "longer than 15 minutes");
    return false;
  }

  out.channels = channels;
  out.rate = static_cast<int>(rate);
  out.samples.resize(static_cast<std::size_t>(frames * channels));
  // Here i counts single samples, not frames; the channels stay interleaved as they are in the
  // file.
  for (std::size_t i = 0; i < out.samples.size(); ++i)
    out.samples[i] = ReadSample(data + i * bytesPerSample, bits, isFloat);
  return true;
}

// ---------------------------------------------------------------- Ogg Vorbis

bool AudioDecoder::DecodeOgg(OggVorbisFile& ogg, const std::string& name, Log& log, Decoded& out) {
  const std::int64_t maxFrames = static_cast<std::int64_t>(kMaxSeconds) * ogg.Rate();
  // Decode in chunks rather than trusting the stated length: memory follows
  // what the stream really holds, and the cap still holds if it lied.
  const int channels = ogg.Channels();
  std::vector<float> chunk(static_cast<std::size_t>(kOggChunkFrames * channels));
  std::int64_t frames = 0;
  for (;;) {
    const int got = ogg.Read(chunk.data(), kOggChunkFrames);
    if (got <= 0) break;
    frames += got;
    // Tested before the chunk is appended, so the output never grows past the cap.
    if (frames > maxFrames) {
      Fail(log, name, "longer than 15 minutes");
      return false;
    }
    // Read counts frames while the buffer holds samples, hence the factor: 100 stereo frames
    // append 200 floats, and the stale rest of the chunk is left out.
    out.samples.insert(out.samples.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(got) * channels);
  }
  out.channels = channels;
  out.rate = ogg.Rate();
  return true;
}

std::shared_ptr<const AudioClip> AudioDecoder::StreamOgg(std::span<const std::uint8_t> bytes,
                                                         OggVorbisFile& ogg,
                                                         const std::string& name, int targetRate,
                                                         Log& log) {
  // A stream that gives no sound at its start is refused now, not when it plays.
  std::vector<float> start(static_cast<std::size_t>(kOggChunkFrames * ogg.Channels()));
  if (ogg.Read(start.data(), kOggChunkFrames) <= 0) {
    Fail(log, name, "damaged Ogg Vorbis stream (no sound at its start)");
    return nullptr;
  }
  AudioClip::Encoded encoded;
  // The span only borrows the caller's memory, so the clip needs its own copy to decode from
  // later. The frames read above served only as a test and are discarded.
  encoded.bytes.assign(bytes.begin(), bytes.end());
  encoded.sourceRate = ogg.Rate();
  encoded.sourceFrames = ogg.Frames();
  // The clip's length is counted at the target rate, while the encoded form keeps the source's own
  // rate and frame count.
  const std::int64_t frames =
      Resampler::ResampledLength(encoded.sourceFrames, encoded.sourceRate, targetRate);
  auto clip =
      AudioClip::CreateStreamed(name, ogg.Channels(), targetRate, frames, std::move(encoded));
  if (!clip) Fail(log, name, "cannot be streamed");
  return clip;
}

}  // namespace engine
