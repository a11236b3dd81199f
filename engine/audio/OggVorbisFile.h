// OggVorbisFile: an Ogg Vorbis stream in memory read through the reference
// decoder (libvorbisfile), frame by frame or from any frame on. Tells a
// stream of another codec (Opus, FLAC, Speex, Theora) by name. One thread at
// a time; the bytes must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class OggVorbisFile {
  struct Key {};

 public:
  // The stream, or none with the reason in `error` (not Ogg, another codec,
  // damaged headers).
  static std::unique_ptr<OggVorbisFile> Open(std::span<const std::uint8_t> bytes,
                                             std::string& error);
  // What the first packet of an Ogg file says it carries: "Vorbis", "Opus",
  // "FLAC", "Speex", "Theora" or "" when it is none of these.
  static std::string CodecOf(std::span<const std::uint8_t> bytes);

  explicit OggVorbisFile(Key);
  ~OggVorbisFile();
  OggVorbisFile(const OggVorbisFile&) = delete;
  OggVorbisFile& operator=(const OggVorbisFile&) = delete;

  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  // Frames the stream says it holds (from its last page); -1 when unknown.
  std::int64_t Frames() const { return frames_; }

  // Up to `frames` frames, interleaved, into `out`; 0 at the end of the
  // stream or where it is damaged beyond what can be skipped. Non-finite
  // samples come out as 0.
  int Read(float* out, int frames);
  // Moves to `frame` from the start; false when the stream cannot seek there.
  bool Seek(std::int64_t frame);

 private:
  struct Memory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
  };
  struct File;

  Memory memory_;
  std::unique_ptr<File> file_;
  int channels_ = 0;
  int rate_ = 0;
  std::int64_t frames_ = -1;
};

}  // namespace engine
