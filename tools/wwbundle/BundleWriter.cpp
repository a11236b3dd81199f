#include "tools/wwbundle/BundleWriter.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>

namespace wwbundle {

namespace {

// 2000-01-01 00:00:00 in MS-DOS form; set directly, since the time_t form
// goes through the local time zone.
constexpr std::uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint32_t kFileMode = 0100644;  // a plain file, rw-r--r--

std::string ZipError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

}  // namespace

bool BundleWriter::Write(const std::filesystem::path& file,
                         const std::vector<BundleFileEntry>& entries, std::string& error) {
  const std::string where = file.string() + ": ";
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside the target and renamed over it, so a failed or cut-short
  // build never leaves half a bundle where the game looks.
  const std::filesystem::path partial =
      file.string() + ".partial-" + std::to_string(static_cast<long>(::getpid()));
  std::filesystem::remove(partial, ec);

  int code = 0;
  zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error = where + "cannot create it: " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  auto fail = [&](const std::string& what) {
    error = where + what;
    zip_discard(archive);
    std::filesystem::remove(partial, ec);
    return false;
  };
  for (const BundleFileEntry& entry : entries) {
    // The bytes stay alive in `entries` until zip_close has written them.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (!source) return fail("entry " + entry.path + ": " + ZipError(archive));
    const zip_int64_t index = zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return fail("entry " + entry.path + ": " + ZipError(archive));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 entry.stored ? 0 : 9) != 0 ||
        zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kFileMode << 16) != 0)
      return fail("entry " + entry.path + ": " + ZipError(archive));
  }
  if (zip_close(archive) != 0) return fail("cannot write it: " + ZipError(archive));
  // libzip writes no file at all for an empty archive; an empty bundle is still a bundle.
  if (entries.empty()) {
    std::error_code exists;
    if (!std::filesystem::exists(partial, exists)) {
      static constexpr unsigned char kEmptyZip[22] = {0x50, 0x4B, 0x05, 0x06};
      FILE* out = std::fopen(partial.c_str(), "wb");
      if (!out || std::fwrite(kEmptyZip, 1, sizeof kEmptyZip, out) != sizeof kEmptyZip) {
        if (out) std::fclose(out);
        error = where + "cannot write it";
        return false;
      }
      std::fclose(out);
    }
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    error = where + "cannot put it in place: " + ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace wwbundle
