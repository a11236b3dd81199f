/*
 * Reads, writes and replaces files by bare name inside one folder. The constructor creates the
 * folder and records whether that worked; operations then check both that record and the name
 * before PathOf builds a path for FileOps. Failures pass through Fail, which logs the message and
 * hands it to the caller, while Exists just answers false. ReplaceAtomically and CopyAtomically
 * both end in Replace, which writes and flushes a temporary file, renames it over the target and
 * flushes the folder.
 */
#include "engine/io/Storage.h"

#include <utility>

#include "engine/io/FileOps.h"

namespace engine {
namespace {

// In bytes. The tail is a dot, a process id of at most 20 digits and the 5-byte suffix, so the
// longest temporary name is 200 + 1 + 20 + 5 = 226 bytes, under the 255 that common file systems
// allow.
constexpr std::size_t kMaxNameLength = 200;  // leaves room for the temporary name's tail
constexpr std::string_view kTemporarySuffix = ".tmp~";

std::string Quoted(std::string_view name) {
  // Control characters are shown as \xNN so a refused name prints readably.
  std::string out = "'";
  for (const char c : name) {
    // Plain char may be signed, and UTF-8 bytes from 0x80 up would then compare below 0x20 and be
    // escaped. A tab, 0x09, becomes \x09: kHex[0], then kHex[9].
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

// ------------------------------------------------------------------ folder and names

Storage::Storage(std::filesystem::path folder, Log* log) : folder_(std::move(folder)), log_(log) {
  // An empty folder joined with a name would be a path relative to the current directory, so it is
  // refused.
  if (folder_.empty()) {
    folderError_ = "storage: no folder given";
  } else {
    std::string error;
    if (fileops::CreateFolder(folder_.string(), error))
      ready_ = true;
    else
      folderError_ = "storage: " + error;
  }
  // The constructor does not throw; the object stays usable as a value, and later operations fail
  // with this same message.
  if (!ready_ && log_) log_->Error(folderError_);
}

// A name must be a single path component, so that joining it to the folder cannot lead out of it.
// The ".." test matches anywhere, so "a..b" is refused too.
bool Storage::IsValidName(std::string_view name, std::string& error) {
  const auto refuse = [&](std::string_view why) {
    error = "storage: refused file name " + Quoted(name) + ": " + std::string(why);
    return false;
  };
  if (name.empty()) return refuse("empty");
  if (name.size() > kMaxNameLength) return refuse("too long");
  if (name == ".") return refuse("names the folder itself");
  if (name.find("..") != std::string_view::npos) return refuse("contains \"..\"");
  if (name.find('/') != std::string_view::npos) return refuse("contains \"/\"");
  if (name.find('\\') != std::string_view::npos) return refuse("contains \"\\\"");
  if (name.find(':') != std::string_view::npos) return refuse("contains \":\"");
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return refuse("contains a control character");
  }
  // The suffix is kept for Replace's own files. The length is compared first because the
  // subtraction would wrap for a shorter name.
  if (name.size() >= kTemporarySuffix.size() &&
      name.substr(name.size() - kTemporarySuffix.size()) == kTemporarySuffix)
    return refuse("ends like a temporary file");
  return true;
}

// The process id keeps two games on one folder from renaming each other's file away.
std::string Storage::TemporaryName(std::string_view name) {
  // "save" in process 42 gives "save.42.tmp~". The result is the same each time within one
  // process, so a retry reuses the same file.
  return std::string(name) + "." + std::to_string(fileops::ProcessId()) +
         std::string(kTemporarySuffix);
}

bool Storage::Usable(std::string_view name, std::string& error) const {
  if (!ready_)
    return Fail(error, folderError_.empty() ? "storage: folder not ready" : folderError_);
  std::string why;
  if (!IsValidName(name, why)) return Fail(error, why);
  return true;
}

// Does no checks of its own: with std::filesystem, joining an absolute path discards the folder,
// so names must have passed IsValidName first. Replace also passes temporary names, which
// IsValidName would refuse, after checking the name they are built from.
std::string Storage::PathOf(std::string_view name) const { return (folder_ / name).string(); }

bool Storage::Fail(std::string& error, std::string message) const {
  // Logged before the move below empties the message. The result is always false, so callers can
  // return it directly.
  if (log_) log_->Error(message);
  error = std::move(message);
  return false;
}

// ------------------------------------------------------------------ plain operations

bool Storage::Exists(std::string_view name) const {
  std::string why;
  // The reason is dropped: asking about a refused name is neither logged nor reported.
  if (!ready_ || !IsValidName(name, why)) return false;
  return fileops::IsRegularFile(PathOf(name));
}

bool Storage::ReadText(std::string_view name, std::string& out, std::string& error) const {
  if (!Usable(name, error)) return false;
  std::string why;
  if (!fileops::ReadWholeFile(PathOf(name), out, why)) return Fail(error, "storage: " + why);
  return true;
}

bool Storage::Read(std::string_view name, Bytes& out, std::string& error) const {
  std::string text;
  if (!ReadText(name, text, error)) return false;
  out.assign(text.begin(), text.end());
  return true;
}

bool Storage::ReadCapped(std::string_view name, std::size_t maxBytes, Bytes& out, bool& tooLarge,
                         std::string& error) const {
  // Cleared before the name check, which can return before ReadFileCapped gets to reset it.
  tooLarge = false;
  if (!Usable(name, error)) return false;
  std::string text;
  std::string why;
  if (!fileops::ReadFileCapped(PathOf(name), maxBytes, text, tooLarge, why))
    return Fail(error, "storage: " + why);
  out.assign(text.begin(), text.end());
  return true;
}

bool Storage::Write(std::string_view name, std::string_view text, std::string& error) {
  if (!Usable(name, error)) return false;
  std::string why;
  // Truncates the file in place and does not flush, so a crash midway can leave it empty or
  // partial; Replace is the route that keeps the old content until the new is complete.
  if (!fileops::WriteWholeFile(PathOf(name), text.data(), text.size(), false, why))
    return Fail(error, "storage: " + why);
  return true;
}

bool Storage::Write(std::string_view name, const Bytes& bytes, std::string& error) {
  return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
               error);
}

bool Storage::Delete(std::string_view name, std::string& error) {
  if (!Usable(name, error)) return false;
  std::string why;
  if (!fileops::RemoveFile(PathOf(name), why)) return Fail(error, "storage: " + why);
  return true;
}

// ------------------------------------------------------------------ atomic operations

bool Storage::Replace(std::string_view name, const void* data, std::size_t size,
                      std::string& error) {
  if (!Usable(name, error)) return false;
  const std::string target = PathOf(name);
  // The temporary file sits in the same folder because a rename cannot cross file systems.
  const std::string temporary = PathOf(TemporaryName(name));
  std::string why;
  // Truncating on open also clears a temporary file left by an earlier crash of this process.
  if (!fileops::WriteWholeFile(temporary, data, size, true, why)) {
    // A clean-up error goes into its own string so that the caller still gets the reason the write
    // failed.
    std::string ignored;
    fileops::RemoveFile(temporary, ignored);
    return Fail(error, "storage: " + why + " ('" + std::string(name) + "' left as it was)");
  }
  // A hook that returns false stops the replacement with the temporary file written and the target
  // untouched, as if the process had ended at this point; the temporary file is left there.
  if (replaceHook_ && !replaceHook_(temporary))
    return Fail(error, "storage: replace of '" + std::string(name) + "' stopped before rename");
  if (!fileops::RenameFile(temporary, target, why)) {
    std::string ignored;
    fileops::RemoveFile(temporary, ignored);
    return Fail(error, "storage: " + why + " ('" + std::string(name) + "' left as it was)");
  }
  // The new file is in place; without this flush the rename itself may not survive power loss.
  if (!fileops::SyncFolder(folder_.string(), why)) return Fail(error, "storage: " + why);
  return true;
}

bool Storage::ReplaceAtomically(std::string_view name, std::string_view text, std::string& error) {
  return Replace(name, text.data(), text.size(), error);
}

bool Storage::ReplaceAtomically(std::string_view name, const Bytes& bytes, std::string& error) {
  return Replace(name, bytes.data(), bytes.size(), error);
}

bool Storage::CopyAtomically(std::string_view from, std::string_view to, std::string& error) {
  // The target name is checked before the source is read, so a bad one costs no read. The whole
  // content is then held in memory between the read and the replacement.
  if (!Usable(to, error)) return false;
  std::string content;
  if (!ReadText(from, content, error)) return false;
  return Replace(to, content.data(), content.size(), error);
}

bool Storage::Rename(std::string_view from, std::string_view to, std::string& error) {
  if (!Usable(from, error) || !Usable(to, error)) return false;
  std::string why;
  if (!fileops::RenameFile(PathOf(from), PathOf(to), why)) return Fail(error, "storage: " + why);
  // The rename has already happened here, so a failure of this flush returns false with the file
  // under its new name.
  if (!fileops::SyncFolder(folder_.string(), why)) return Fail(error, "storage: " + why);
  return true;
}

}  // namespace engine
