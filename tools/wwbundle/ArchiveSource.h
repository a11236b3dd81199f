// ArchiveSource: a bundle file already built, seen through the engine's own
// Bundle reader, so a check reads entries exactly as the game will.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "tools/wwbundle/BundleSource.h"

namespace wwbundle {

class ArchiveSource : public BundleSource {
 public:
  // None with the reason in `error` when the file is not a bundle.
  static std::unique_ptr<ArchiveSource> Open(const std::string& path, std::string& error);

  explicit ArchiveSource(std::shared_ptr<engine::Bundle> bundle);

  const std::string& Name() const override { return bundle_->FileName(); }
  const std::vector<SourceEntry>& Entries() const override { return entries_; }
  bool Read(const SourceEntry& entry, std::vector<std::uint8_t>& out,
            std::string& error) const override;

  const std::string& Path() const { return bundle_->Path(); }

 private:
  std::shared_ptr<engine::Bundle> bundle_;
  std::vector<SourceEntry> entries_;  // in step with bundle_->Entries()
};

}  // namespace wwbundle
