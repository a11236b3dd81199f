/*
 * Decodes WAV and Ogg Vorbis bytes into an AudioClip of float samples at a requested rate. Decode
 * picks the format from the first four bytes, lets DecodeWav or DecodeOgg fill a Decoded with
 * samples, channels and rate, then resamples if the rates differ. WAV chunks are parsed here by
 * hand. Ogg data goes to stb_vorbis, but only after its comment and setup packets have been
 * reassembled and their lengths checked. Each refusal is logged with the clip's name and ends in a
 * null clip.
 */
#include "engine/audio/AudioDecoder.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/audio/Resampler.h"
#include "engine/base/Log.h"

// Only the declarations: the code comes compiled in libstb, so the library's
// own warnings never meet our -Werror.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

constexpr std::uint16_t kWavePcm = 1;
constexpr std::uint16_t kWaveFloat = 3;
constexpr std::uint16_t kWaveExtensible = 0xFFFE;
// Counted in frames, so the buffer in DecodeOgg holds this many floats for each channel: 8192 for
// stereo.
constexpr int kOggChunkFrames = 4096;

void Fail(Log& log, const std::string& name, std::string_view why) {
  log.Error("Audio clip '" + name + "': " + std::string(why));
}

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: 0x44
// 0xAC gives 0xAC44, which is 44100.
std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, since a top byte of 0x80 or more moved up by 24 would not
// fit in a signed int.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// False when fewer than four bytes remain at that position. The tag must have four characters,
// which is why "fmt " carries a trailing space.
bool HasTag(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// One sample of a little-endian PCM or float frame, scaled to [-1, 1].
float ReadSample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    const std::uint32_t raw = ReadU32(p);
    float f = 0;
    // Copying the bits reinterprets them as a float without reading an integer through a float
    // pointer, which the language does not allow.
    std::memcpy(&f, &raw, sizeof f);
    // A NaN or infinity in one file must not poison the whole mix.
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    // Eight-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
    // gives about 0.992.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    // The wider formats are signed. Dividing by 32768 maps -32768 to exactly -1 and keeps 32767
    // just below 1.
    case 16: return static_cast<float>(static_cast<std::int16_t>(ReadU16(p))) / 32768.0f;
    case 24: {
      std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the sign from bit 23: 0xFFFFFF is 16777215, and taking away 16777216 leaves -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      // This is the 32-bit case, the one other width DecodeWav lets through. A double holds each
      // such integer exactly, so rounding happens once, in the conversion to float.
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(ReadU32(p))) /
                                2147483648.0);
  }
}

// Packet `number` (1 the comment header, 2 the setup header) of an Ogg Vorbis
// stream, counted from the second page on as the decoder reads them, joined
// from its segments; false when the file ends first.
bool OggPacket(std::span<const std::uint8_t> bytes, int number, std::vector<std::uint8_t>& packet) {
  // A page is a 27-byte header whose last byte counts the segments, then a table with one length
  // byte per segment, then the segment data. A packet runs on while its segments are 255 long and
  // ends at the first shorter one: 255, 255, 10 is one packet of 520 bytes, and a packet of
  // exactly 255 needs a closing 0. The bytes are appended to packet, so the caller must pass it
  // empty.
  std::size_t at = 0;
  // Kept across pages, so a packet that continues on the next page is still collected as one.
  int current = 1;
  for (int page = 0; at + 27 <= bytes.size() && HasTag(bytes, at, "OggS"); ++page) {
    const std::size_t segments = bytes[at + 26];
    std::size_t body = at + 27 + segments;
    if (body > bytes.size()) return false;
    for (std::size_t s = 0; s < segments; ++s) {
      const std::size_t length = bytes[at + 27 + s];
      // body never exceeds the buffer size here, so the subtraction cannot wrap.
      if (length > bytes.size() - body) return false;
      // Page 0 carries the identification header and is stepped over, which makes the comment
      // header number 1.
      if (page > 0 && current == number) {
        packet.insert(packet.end(), bytes.begin() + static_cast<std::ptrdiff_t>(body),
                      bytes.begin() + static_cast<std::ptrdiff_t>(body + length));
      }
      // The order of the tests matters: current advances only at a segment that ends a packet, and
      // its old value tells whether that was the packet asked for.
      if (page > 0 && length < 255 && current++ == number) return true;
      body += length;
    }
    at = body;
  }
  return false;
}

// Reads a Vorbis packet's bits, least significant first; false once past the end.
class BitReader {
 public:
  // Keeps a reference, so the vector must outlive the reader.
  explicit BitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // The first bit read becomes bit 0 of value: from the byte 0x05, three bits give 5. A count of 0
  // succeeds with 0, and counts above 32 would not fit. On false, value holds only the bits found
  // so far.
  bool Read(int count, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++bit_) {
      if (bit_ / 8 >= bytes_.size()) return false;
      value |= static_cast<std::uint32_t>((bytes_[bit_ / 8] >> (bit_ % 8)) & 1u) << i;
    }
    return true;
  }
  bool Skip(std::uint64_t count) {
    // The position moves even when it passes the end, so later reads of one or more bits fail as
    // well. Landing exactly on the end is allowed.
    bit_ += count;
    return bit_ <= bytes_.size() * 8;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::uint64_t bit_ = 0;
};

// The number of bits needed to write value: 0 needs none, 5 needs 3 and 8 needs 4.
int BitsFor(std::uint32_t value) {
  int bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// The largest r with r to the power `dimensions` not above `entries`.
std::uint64_t Lookup1Values(std::uint64_t entries, std::uint64_t dimensions) {
  // Gives up as soon as the product passes entries, so a large exponent cannot overflow it.
  const auto power = [&](std::uint64_t r) {
    std::uint64_t p = 1;
    for (std::uint64_t k = 0; k < dimensions; ++k) {
      p *= r;
      if (p > entries) return entries + 1;
    }
    return p;
  };
  // pow may land just beside a whole number: for 125 and 3 it could give 4.999, which floors to 4.
  // The two loops then correct the estimate with exact integer arithmetic. dimensions must not be
  // 0, since every power would be 1 and the second loop would not end; OggBooksFit refuses 0
  // before calling.
  auto r = static_cast<std::uint64_t>(
      std::floor(std::pow(static_cast<double>(entries), 1.0 / static_cast<double>(dimensions))));
  while (r > 0 && power(r) > entries) --r;
  while (power(r + 1) <= entries) ++r;
  return r;
}

// The decoder library expands every codebook's value table without a limit:
// a damaged setup header with a huge one makes it loop for hours or overrun
// a truncated allocation. Real books stay far below kMaxBookValues.
constexpr std::uint64_t kMaxBookValues = 1u << 22;

// Walks the codebooks at the start of a setup packet bit by bit, without decoding them, to learn
// how large their tables would become. The fields must be read in exactly this order and width,
// because one wrong bit count shifts everything after it.
bool OggBooksFit(const std::vector<std::uint8_t>& packet) {
  if (packet.size() < 7 || packet[0] != 5 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) {
    return false;
  }
  BitReader in(packet);
  std::uint32_t books = 0, value = 0;
  // The seven bytes skipped are the type and "vorbis" tested above. The count is stored less one,
  // so 0 means one book and the loop below runs up to and including it.
  if (!in.Skip(7 * 8) || !in.Read(8, books)) return false;
  for (std::uint32_t book = 0; book <= books; ++book) {
    std::uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0, sparse = 0;
    if (!in.Read(24, sync) || sync != 0x564342 || !in.Read(16, dimensions) ||
        !in.Read(24, entries) || !in.Read(1, ordered)) {
      return false;
    }
    if (ordered) {
      std::uint32_t length = 0, current = 0;
      if (!in.Read(5, length)) return false;
      // Ordered books store how many entries share each code length, and the field narrows as
      // entries are used up. With 8 entries the first count takes 4 bits; if it is 3, the 5 left
      // need 3 bits.
      for (++length; current < entries; ++length) {
        if (length >= 32 || !in.Read(BitsFor(entries - current), value)) return false;
        current += value;
      }
      // A count can overshoot, since 4 bits can say 15 where 8 entries remain.
      if (current > entries) return false;
    } else {
      if (!in.Read(1, sparse)) return false;
      // Each turn reads at least one bit, so a huge entry count ends with the packet. Without the
      // sparse flag every entry has a 5-bit length; with it, a presence bit comes first.
      for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t present = 1;
        if (sparse && !in.Read(1, present)) return false;
        if (present && !in.Read(5, value)) return false;
      }
    }
    std::uint32_t lookup = 0, valueBits = 0;
    if (!in.Read(4, lookup) || lookup > 2) return false;
    // Such a book has no value table, so the next one starts right here.
    if (lookup == 0) continue;
    // Multiplied in 64 bits: a 24-bit count times a 16-bit one can exceed 32 bits.
    const std::uint64_t expanded = std::uint64_t{entries} * dimensions;
    if (dimensions == 0 || expanded > kMaxBookValues) return false;
    // The 64 bits are the table's minimum and step, 32 each. The width of a value follows, stored
    // less one, and then a single flag.
    if (!in.Skip(64) || !in.Read(4, valueBits) || !in.Skip(1)) return false;
    // Type 1 stores one short list shared by all dimensions, type 2 a value for each entry and
    // dimension. With 81 entries of 4 dimensions that is 3 values against 324.
    const std::uint64_t values = lookup == 1 ? Lookup1Values(entries, dimensions) : expanded;
    if (!in.Skip(values * (valueBits + 1))) return false;
  }
  return true;
}

// stb_vorbis trusts the comment header's lengths: a negative or huge one makes
// it allocate gigabytes or overrun its comment table, so each must fit the packet.
bool OggCommentsFit(const std::vector<std::uint8_t>& packet) {
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) {
    return false;
  }
  std::size_t at = 7;
  // Reads a 32-bit length, steps over it and compares it with limit. Callers compute limit before
  // the step, hence their "- 4". With fewer than four bytes left that subtraction wraps to a huge
  // number, but the first test here then returns false before limit is used.
  const auto length = [&](std::size_t limit, std::uint32_t& value) {
    if (packet.size() - at < 4) return false;
    value = ReadU32(packet.data() + at);
    at += 4;
    return value <= limit;
  };
  std::uint32_t vendor = 0;
  // In a packet of 30 bytes the limit is 30 - 7 - 4 = 19; a vendor text of 19 bytes moves at from
  // 11 to 30, exactly the end.
  if (!length(packet.size() - at - 4, vendor)) return false;
  at += vendor;
  std::uint32_t count = 0;
  // Each comment needs at least its own four length bytes, so a count above a quarter of the
  // remaining bytes cannot be true.
  if (!length((packet.size() - at - 4) / 4, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t comment = 0;
    if (!length(packet.size() - at - 4, comment)) return false;
    at += comment;
  }
  return true;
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
    ok = DecodeOgg(bytes, name, log, decoded);
  } else {
    Fail(log, name, "not a WAV or Ogg Vorbis file");
  }
  if (!ok) return nullptr;

  // At equal rates the samples are moved, not copied; otherwise the resampler builds a new vector.
  // Either way the clip is labelled with targetRate.
  std::vector<float> samples =
      decoded.rate == targetRate
          ? std::move(decoded.samples)
          : Resampler::Resample(decoded.samples, decoded.channels, decoded.rate, targetRate);
  auto clip = AudioClip::Create(name, decoded.channels, targetRate, std::move(samples));
  if (!clip) Fail(log, name, "decoded samples do not form whole frames");
  return clip;
}

// Both decoders call this before they size buffers by the channel count or compute the length
// limit from the rate.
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
  // Stops once both chunks are found or fewer than 8 bytes, a chunk's header, remain. Other chunks
  // are stepped over, and the two may come in either order. fmt and data point into bytes; nothing
  // is copied.
  while (at + 8 <= bytes.size() && !(fmt && data)) {
    const std::uint32_t size = ReadU32(bytes.data() + at + 4);
    const std::size_t body = at + 8;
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
    // A 5-byte chunk is followed by one padding byte, so a body at 20 puts the next chunk at 26,
    // not 25.
    at = body + size + (size & 1u);  // chunks are word-aligned
  }
  // The fields read below reach up to byte 16 of the chunk.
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
  // An extensible header keeps the real encoding in its sub-format, so format is replaced before
  // the encoding is judged.
  if (format == kWaveExtensible) {
    if (fmtSize < 40) {
      Fail(log, name, "extensible 'fmt ' chunk too short");
      return false;
    }
    format = ReadU16(fmt + 24);  // the first two bytes of the sub-format GUID
  }
  // A rate above INT_MAX would turn negative in the cast; clamped, it fails the range check and is
  // logged as a large number.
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
  // Stereo at 16 bits must give 4. Passing this test also means blockAlign is at least 1, which
  // the division below relies on.
  if (blockAlign != channels * bytesPerSample) {
    Fail(log, name, "block size " + std::to_string(blockAlign) + " does not match the format");
    return false;
  }
  // The division drops an incomplete last frame: 1001 bytes in blocks of 4 make 250 frames. It
  // also keeps every read in the loop below within the data chunk.
  const std::int64_t frames = dataSize / static_cast<std::uint32_t>(blockAlign);
  // Checked before the resize, so the length limit bounds the allocation as well.
  if (frames > static_cast<std::int64_t>(kMaxSeconds) * rate) {
    Fail(log, name, "longer than 15 minutes");
    return false;
  }

  out.channels = channels;
  out.rate = static_cast<int>(rate);
  out.samples.resize(static_cast<std::size_t>(frames * channels));
  for (std::size_t i = 0; i < out.samples.size(); ++i)
    out.samples[i] = ReadSample(data + i * bytesPerSample, bits, isFloat);
  return true;
}

// ---------------------------------------------------------------- Ogg Vorbis

bool AudioDecoder::DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name, Log& log,
                             Decoded& out) {
  // stb_vorbis takes the length as an int.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    Fail(log, name, "Ogg file too large");
    return false;
  }
  // Both packets are checked before the library opens the stream, because opening it already
  // parses these headers.
  std::vector<std::uint8_t> comments, setup;
  if (!OggPacket(bytes, 1, comments) || !OggPacket(bytes, 2, setup)) {
    Fail(log, name, "not a readable Ogg Vorbis stream (its headers are cut short)");
    return false;
  }
  if (!OggCommentsFit(comments)) {
    Fail(log, name, "damaged Ogg Vorbis comment header (a length runs past its packet)");
    return false;
  }
  if (!OggBooksFit(setup)) {
    Fail(log, name, "damaged Ogg Vorbis setup header (a codebook is malformed or too large)");
    return false;
  }
  int error = 0;
  // The library reads from bytes in place, so the buffer must stay alive until the close. From
  // here on every return has to close the handle.
  stb_vorbis* vorbis =
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (!vorbis) {
    Fail(log, name, "not a readable Ogg Vorbis stream (error " + std::to_string(error) + ")");
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  const int rate = info.sample_rate > INT_MAX ? INT_MAX : static_cast<int>(info.sample_rate);
  if (!CheckFormat(info.channels, rate, name, log)) {
    stb_vorbis_close(vorbis);
    return false;
  }
  const std::int64_t maxFrames = static_cast<std::int64_t>(kMaxSeconds) * rate;
  // A stream that states too great a length is refused here, before any decoding.
  if (static_cast<std::int64_t>(stb_vorbis_stream_length_in_samples(vorbis)) > maxFrames) {
    Fail(log, name, "longer than 15 minutes");
    stb_vorbis_close(vorbis);
    return false;
  }

  // Decode in chunks rather than trusting the stated length: memory follows
  // what the stream really holds, and the cap still holds if it lied.
  const int channels = info.channels;
  std::vector<float> chunk(static_cast<std::size_t>(kOggChunkFrames * channels));
  std::int64_t frames = 0;
  for (;;) {
    // The size passed in counts floats, but the result counts frames per channel, so got *
    // channels values are valid in chunk.
    const int got = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(),
                                                             static_cast<int>(chunk.size()));
    // A stream that yields no frames ends here at once and still counts as decoded, with no
    // samples.
    if (got <= 0) break;
    frames += got;
    if (frames > maxFrames) {
      Fail(log, name, "longer than 15 minutes");
      stb_vorbis_close(vorbis);
      return false;
    }
    for (int i = 0; i < got * channels; ++i) {
      const float f = chunk[static_cast<std::size_t>(i)];
      out.samples.push_back(std::isfinite(f) ? f : 0.0f);
    }
  }
  stb_vorbis_close(vorbis);
  out.channels = channels;
  out.rate = rate;
  return true;
}

}  // namespace engine
