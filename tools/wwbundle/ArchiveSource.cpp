/*
 * Opens a built bundle and lists its entries once, on construction, with name and kind worked out
 * from each path. Reading maps a listed entry back to the bundle's own entry by position, so both
 * lists must keep one order.
 */
#include "tools/wwbundle/ArchiveSource.h"

namespace wwbundle {

std::unique_ptr<ArchiveSource> ArchiveSource::Open(const std::string& path, std::string& error) {
  auto bundle = engine::Bundle::Open(path, error);
  if (!bundle) {
    error = path + ": " + error;
    return nullptr;
  }
  return std::make_unique<ArchiveSource>(std::move(bundle));
}

ArchiveSource::ArchiveSource(std::shared_ptr<engine::Bundle> bundle) : bundle_(std::move(bundle)) {
  for (const engine::Bundle::Entry& e : bundle_->Entries()) {
    SourceEntry entry;
    entry.path = e.path;
    entry.name = ContentNameOfPath(e.path);
    entry.kind = ContentKindOfPath(e.path);
    entry.origin = bundle_->Path() + ": " + e.path;
    entry.size = e.size;
    entry.stored = e.stored;
    entries_.push_back(std::move(entry));
  }
}

bool ArchiveSource::Read(const SourceEntry& entry, std::vector<std::uint8_t>& out,
                         std::string& error) const {
  // Entries are matched by address, not by path, so even an equal copy of a listed entry ends in
  // the error below.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (&entries_[i] != &entry) continue;
    if (bundle_->Read(bundle_->Entries()[i], out, error)) return true;
    error = entry.origin + ": " + error;
    return false;
  }
  error = entry.origin + ": not an entry of this bundle";
  return false;
}

}  // namespace wwbundle
