/*
 * Does the file work behind Storage and FolderLock with POSIX calls, apart from folder creation,
 * which uses std::filesystem. Descriptors opened here sit in a Descriptor, so early returns close
 * them; only a lock that was won leaves its descriptor open, handed to the caller for
 * ReleaseFileLock. A durable replacement takes three calls in order: WriteWholeFile with sync,
 * RenameFile, then SyncFolder. Reads, writes, renames and lock attempts ask the fault hook before
 * they touch the disk.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/io/FileOps.h"

namespace engine::fileops {
namespace {

// The error number is a parameter so that callers take errno right at the failing call; a later
// library call may overwrite it.
std::string Reason(const char* what, const std::string& path, int err) {
  return std::string(what) + " '" + path + "': " + std::strerror(err);
}

// Closes the descriptor on every path out, including an exception from a
// caller further up.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable: two owners would close the same number twice, and the second close could hit an
  // unrelated file that had been given that number since.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Hands the descriptor on; it is no longer closed here.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // close() can report a delayed write error (NFS, quotas), so it is checked.
  int Close() {
    // The member is cleared before the call, so the destructor does not close again even when this
    // close reports an error.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

// A function-local static is built on first use, so the hook exists however early another file's
// static initialiser asks for it.
FaultHook& Faults() {
  static FaultHook hook;
  return hook;
}

// True means the caller must fail at once with the error the hook wrote; with no hook set, the
// empty std::function tests false and nothing is called.
bool Injected(Operation operation, const std::string& path, std::string& error) {
  const FaultHook& hook = Faults();
  return hook && hook(operation, path, error);
}

}  // namespace

void SetFaultHook(FaultHook hook) { Faults() = std::move(hook); }

bool IsRegularFile(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts. A missing file and one that
  // cannot be inspected both give false.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
  bool tooLarge = false;
  // The largest size_t serves as the cap, which in effect means no limit, so the flag is not
  // passed on.
  return ReadFileCapped(path, std::numeric_limits<std::size_t>::max(), out, tooLarge, error);
}

bool ReadFileCapped(const std::string& path, std::size_t maxBytes, std::string& out, bool& tooLarge,
                    std::string& error) {
  tooLarge = false;
  if (Injected(Operation::kRead, path, error)) return false;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    error = Reason("cannot open", path, errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    error = Reason("cannot inspect", path, errno);
    return false;
  }
  // Opening a folder read-only succeeds on POSIX, so the kind of file has to be checked on the
  // open descriptor. Using fstat rather than a second look at the path means the check is about
  // the very file that will be read.
  if (!S_ISREG(info.st_mode)) {
    error = "cannot read '" + path + "': not a regular file";
    return false;
  }
  const auto tooLong = [&] {
    tooLarge = true;
    error = "cannot read '" + path + "': longer than " + std::to_string(maxBytes) + " bytes";
    return false;
  };
  // A file already over the cap is refused before any memory is reserved for it.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLong();
  std::string data;
  // The size is only a hint for the allocation; the loop reads until read() returns 0, whatever
  // fstat said.
  data.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  // The data never grows past maxBytes, so the subtraction in the check below cannot wrap. With a
  // cap of 100 and 60 bytes held, a read of 40 is appended and a read of 41 is refused.
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot read", path, errno);
      return false;
    }
    if (got == 0) break;
    // The file may grow while it is read; the cap holds all the same.
    if (static_cast<std::size_t>(got) > maxBytes - data.size()) return tooLong();
    data.append(buffer, static_cast<std::size_t>(got));
  }
  // Assigned only here, so a failed read leaves the caller's string as it was.
  out = std::move(data);
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, bool sync,
                    std::string& error) {
  if (Injected(Operation::kWrite, path, error)) return false;
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.Get() < 0) {
    error = Reason("cannot create", path, errno);
    return false;
  }
  const char* next = static_cast<const char*>(data);
  std::size_t left = size;
  // write() may take fewer bytes than asked: if 4 of 10 are taken, next moves on by 4 and 6 are
  // left for another turn. With size 0 the loop is skipped and the file is left empty.
  while (left > 0) {
    const ssize_t put = ::write(fd.Get(), next, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot write", path, errno);
      return false;
    }
    next += put;
    left -= static_cast<std::size_t>(put);
  }
  // This comes before the close because fsync needs the open descriptor.
  if (sync && ::fsync(fd.Get()) != 0) {
    error = Reason("cannot flush", path, errno);
    return false;
  }
  if (fd.Close() != 0) {
    error = Reason("cannot close", path, errno);
    return false;
  }
  return true;
}

bool RenameFile(const std::string& from, const std::string& to, std::string& error) {
  // The hook is asked about the destination, so a test that blocks writes to a path also blocks
  // renames onto it.
  if (Injected(Operation::kWrite, to, error)) return false;
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    error = Reason("cannot rename", from, errno) + " (to '" + to + "')";
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = Reason("cannot remove", path, errno);
    return false;
  }
  return true;
}

bool SyncFolder(const std::string& path, std::string& error) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) {
    error = Reason("cannot open folder", path, errno);
    return false;
  }
  // Some file systems cannot sync a folder at all; that is not a failed save.
  if (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    error = Reason("cannot flush folder", path, errno);
    return false;
  }
  return true;
}

bool CreateFolder(const std::string& path, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(path, code);
  if (code) {
    error = "cannot create folder '" + path + "': " + code.message();
    return false;
  }
  // Checked apart from the creation, so true means the path is a directory, whether it was just
  // made or already there.
  if (!std::filesystem::is_directory(path, code)) {
    error = "cannot use '" + path + "' as a folder: it is not a directory";
    return false;
  }
  return true;
}

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

// flock, not fcntl locks: those belong to the process, so a second lock taken in the
// same process would be granted, and closing any descriptor of the file drops them.
bool TryLockFile(const std::string& path, int& handle, bool& heldElsewhere, std::string& error) {
  heldElsewhere = false;
  handle = -1;
  if (Injected(Operation::kWrite, path, error)) return false;
  Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (fd.Get() < 0) {
    error = Reason("cannot open", path, errno);
    return false;
  }
  // LOCK_NB makes flock return at once instead of waiting. A signal is retried; EWOULDBLOCK means
  // another open of the file has the lock, and other errors leave heldElsewhere false.
  while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    heldElsewhere = errno == EWOULDBLOCK;
    error = Reason("cannot lock", path, errno);
    return false;
  }
  // Released from the guard because closing the descriptor here would drop the lock just taken.
  handle = fd.Release();
  return true;
}

void ReleaseFileLock(int handle) {
  if (handle >= 0) ::close(handle);  // closing the last descriptor releases the lock
}

}  // namespace engine::fileops
