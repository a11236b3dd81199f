/*
 * Decodes an in-memory Ogg Vorbis stream to interleaved floats through libvorbisfile. Open
 * identifies the codec from the first page, then hands the library callbacks that read and seek
 * over the byte span, and caches the channel count, rate and length. Read and Seek share the
 * decoder's one position, so a Read continues where the last Read or Seek left it. A failed Open
 * returns null and puts the reason in the error text.
 */
#include "engine/audio/OggVorbisFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

// Set only after a successful open, the flag keeps the destructor from clearing a decoder that
// never opened.
struct OggVorbisFile::File {
  OggVorbis_File vf{};
  bool open = false;
  ~File() {
    if (open) ov_clear(&vf);
  }
};

namespace {

constexpr std::size_t kPageHeader = 27;

std::string OpenError(int code) {
  switch (code) {
    case OV_EREAD: return "cannot be read";
    case OV_EVERSION: return "a Vorbis version this decoder does not know";
    case OV_ENOTVORBIS:  // its first packet said Vorbis, so the headers are what is wrong
    case OV_EBADHEADER: return "damaged Ogg Vorbis headers";
    default: return "damaged Ogg stream (error " + std::to_string(code) + ")";
  }
}

}  // namespace

std::string OggVorbisFile::CodecOf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPageHeader || std::memcmp(bytes.data(), "OggS", 4) != 0) return "";
  // Byte 26 counts the segments, and the segment table after the fixed header has one byte for
  // each, so with one segment the first packet starts at byte 28.
  const std::size_t body = kPageHeader + bytes[26];
  if (body > bytes.size()) return "";
  const auto starts = [&](const char* magic, std::size_t length) {
    return bytes.size() - body >= length && std::memcmp(bytes.data() + body, magic, length) == 0;
  };
  if (starts("\x01vorbis", 7)) return "Vorbis";
  if (starts("OpusHead", 8)) return "Opus";
  if (starts("\x7f"
             "FLAC",
             5) ||
      starts("fLaC", 4))
    return "FLAC";
  if (starts("Speex   ", 8)) return "Speex";
  if (starts("\x80theora", 7)) return "Theora";
  return "";
}

OggVorbisFile::OggVorbisFile(Key) : file_(std::make_unique<File>()) {}

OggVorbisFile::~OggVorbisFile() = default;

std::unique_ptr<OggVorbisFile> OggVorbisFile::Open(std::span<const std::uint8_t> bytes,
                                                   std::string& error) {
  // The extra 7 bytes leave room for the Vorbis signature; with one segment the input needs at
  // least 35 bytes. The size test comes first so that byte 26 exists.
  if (bytes.size() < kPageHeader || kPageHeader + bytes[26] + 7 > bytes.size()) {
    error = "not a readable Ogg stream (its first page is cut short)";
    return nullptr;
  }
  const std::string codec = CodecOf(bytes);
  if (codec.empty()) {
    error = "an Ogg file of a codec this game does not know (only Ogg Vorbis is played)";
    return nullptr;
  }
  if (codec != "Vorbis") {
    error = "an Ogg " + codec + " file; only Ogg Vorbis is played (encode it with oggenc)";
    return nullptr;
  }
  auto reader = std::make_unique<OggVorbisFile>(Key{});
  reader->memory_.bytes = bytes;
  ov_callbacks callbacks{};
  callbacks.read_func = [](void* into, std::size_t size, std::size_t count, void* source) {
    auto& m = *static_cast<Memory*>(source);
    if (size == 0) return std::size_t{0};
    // Only whole items are copied, as with fread; at the end of the bytes this gives 0, which the
    // library takes as end of stream.
    const std::size_t items = std::min(count, (m.bytes.size() - m.at) / size);
    std::memcpy(into, m.bytes.data() + m.at, items * size);
    m.at += items * size;
    return items;
  };
  callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<Memory*>(source);
    const auto size = static_cast<ogg_int64_t>(m.bytes.size());
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(m.at);
    if (whence == SEEK_END) to += size;
    // Landing exactly on the size is allowed, because the library seeks to the end to learn the
    // length.
    if (to < 0 || to > size) return -1;
    m.at = static_cast<std::size_t>(to);
    return 0;
  };
  callbacks.tell_func = [](void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->at);
  };
  // The bytes belong to the caller, so there is nothing to close.
  callbacks.close_func = nullptr;
  // The library keeps the address of memory_, which stays valid because the reader lives on the
  // heap and cannot be copied.
  const int opened = ov_open_callbacks(&reader->memory_, &reader->file_->vf, nullptr, 0, callbacks);
  if (opened != 0) {
    error = OpenError(opened);
    return nullptr;
  }
  reader->file_->open = true;
  const vorbis_info* info = ov_info(&reader->file_->vf, -1);
  if (!info) {
    error = "damaged Ogg Vorbis headers";
    return nullptr;
  }
  reader->channels_ = info->channels;
  reader->rate_ = info->rate > INT_MAX ? INT_MAX : static_cast<int>(std::max(info->rate, 0L));
  const ogg_int64_t total = ov_pcm_total(&reader->file_->vf, -1);
  reader->frames_ = total >= 0 ? total : -1;
  return reader;
}

int OggVorbisFile::Read(float* out, int frames) {
  int done = 0;
  // A hole (a lost page) is skipped; a run of them without any audio ends it.
  int holes = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(&file_->vf, &pcm, frames - done, &section);
    // The 64th hole in a row fails this test and, being negative, ends the loop below.
    if (got == OV_HOLE && ++holes < 64) continue;
    if (got <= 0) break;
    holes = 0;
    // A chained file may change its layout; its other links are not ours to play.
    const vorbis_info* info = ov_info(&file_->vf, section);
    if (!info || info->channels != channels_) break;
    for (long k = 0; k < got; ++k)
      for (int c = 0; c < channels_; ++c) {
        const float s = pcm[c][k];
        // Converts planar to interleaved: in stereo, with done = 100, k = 2 and c = 1, the sample
        // goes to index 205.
        out[static_cast<std::size_t>(done + k) * channels_ + c] = std::isfinite(s) ? s : 0.0f;
      }
    done += static_cast<int>(got);
  }
  return done;
}

bool OggVorbisFile::Seek(std::int64_t frame) {
  return ov_pcm_seek(&file_->vf, static_cast<ogg_int64_t>(frame)) == 0;
}

}  // namespace engine
