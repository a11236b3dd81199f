/*
 * Turns a relative resource path into a file below one folder and loads it as bytes, text or a
 * sound. IsAllowed judges the path as text, Find tries it on disk as given and then with each
 * extension, and Read adds the size limit, the loading and the log messages. The public loaders
 * differ in the extension list they pass to Read and in what they make of the bytes. FindFont uses
 * Find directly and so logs nothing.
 */
#include "engine/assets/Resources.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "engine/assets/AssetDecoder.h"
#include "engine/assets/AssetKind.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Joins the extensions for the log, so the two audio ones give ".wav, .ogg".
std::string TriedText(std::span<const std::string_view> extensions) {
  std::string text;
  for (const auto ext : extensions) text += (text.empty() ? "" : ", ") + std::string(ext);
  return text;
}

}  // namespace

Resources::Resources(std::filesystem::path folder, Log& log, std::uint64_t maxFileBytes)
    : folder_(std::move(folder)), log_(log), maxFileBytes_(maxFileBytes) {}

bool Resources::IsAllowed(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  const std::filesystem::path p(path);
  if (p.is_absolute() || p.has_root_name()) return false;
  // Both separators count: a path written on another system must not slip through.
  std::size_t start = 0;
  // Walks the parts between separators and refuses one that is exactly "..": "a/../b" fails at its
  // second part, while "a..b" is a single part and passes.
  while (start <= path.size()) {
    const std::size_t end = path.find_first_of("/\\", start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Resources::Find(
    std::string_view path, std::span<const std::string_view> extensions) const {
  // Must come before the join below: joining an absolute path with operator/ would replace folder_
  // altogether.
  if (!IsAllowed(path)) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path base = folder_ / std::filesystem::path(path);
  // An exact match wins over any extension; after that the order of the list decides, so x.wav is
  // found before x.ogg.
  if (std::filesystem::is_regular_file(base, ec)) return base;
  for (const auto ext : extensions) {
    std::filesystem::path candidate = base;
    // Appends to the whole name and does not replace an existing ending, so "Data/v1.2" becomes
    // "Data/v1.2.txt".
    candidate += std::string(ext);
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::Read(
    std::string_view path, std::span<const std::string_view> extensions,
    std::filesystem::path* found) const {
  const std::string what = "Resource '" + std::string(path) + "'";
  // Find makes the same test but answers only with nothing; asking here first lets the log tell a
  // refused path from a missing file.
  if (!IsAllowed(path)) {
    log_.Error(what + ": refused, a resource path must be relative and without \"..\"");
    return std::nullopt;
  }
  const auto file = Find(path, extensions);
  if (!file) {
    log_.Error(what + ": not found in " + folder_.string() + " (tried as given and with " +
               TriedText(extensions) + ")");
    return std::nullopt;
  }
  std::error_code ec;
  // The size is compared with the limit before the buffer is allocated. Without an error code
  // file_size would throw on failure.
  const auto size = std::filesystem::file_size(*file, ec);
  if (ec || size > maxFileBytes_) {
    log_.Error(what + ": " +
               (ec ? "cannot read its size: " + ec.message()
                   : "too large (" + std::to_string(size) + " bytes)"));
    return std::nullopt;
  }
  std::ifstream in(*file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that has become shorter since its size was taken sets the fail state and is reported as
  // unreadable. An empty file passes and gives an empty vector.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    log_.Error(what + ": cannot read " + file->string());
    return std::nullopt;
  }
  if (found) *found = *file;
  return bytes;
}

std::shared_ptr<TextAsset> Resources::LoadText(std::string_view path) const {
  std::filesystem::path file;
  auto bytes = Read(path, kTextExtensions, &file);
  if (!bytes) return nullptr;
  std::error_code ec;
  // The asset's path is the file actually found, relative to the folder and with forward slashes:
  // a request for "Data/specialword" yields "Data/specialword.txt". If that cannot be worked out,
  // the requested path is used.
  auto relative = std::filesystem::relative(file, folder_, ec).generic_string();
  if (ec || relative.empty()) relative = std::string(path);
  return TextAsset::FromBytes(AssetNameOfPath(relative), relative, std::move(*bytes));
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) const {
  return Read(path, kAnyExtensions, nullptr);
}

std::shared_ptr<const AudioClip> Resources::LoadAudioClip(std::string_view path,
                                                          int mixerRate) const {
  std::filesystem::path file;
  auto bytes = Read(path, kAudioExtensions, &file);
  if (!bytes) return nullptr;
  return AssetDecoder::DecodeAudioClip(AssetNameOfPath(file.filename().string()), *bytes, mixerRate,
                                       "Resource '" + std::string(path) + "'", log_);
}

std::optional<std::filesystem::path> Resources::FindFont(std::string_view name) const {
  // The prefixed name still goes through IsAllowed inside Find, so ".." in a font name is refused
  // too.
  return Find("fonts/" + std::string(name), kFontExtensions);
}

}  // namespace engine
