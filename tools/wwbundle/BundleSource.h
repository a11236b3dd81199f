// BundleSource: a bundle's entries as the checks see them, whether they come
// from a source folder about to be built or from a bundle file already made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wwbundle/ContentKind.h"

namespace wwbundle {

struct SourceEntry {
  std::string path;  // the entry path in the bundle: "Art/gear.png"
  std::string name;  // the asset name: "gear"
  ContentKind kind = ContentKind::Unknown;
  std::string origin;  // where it comes from, for messages: a file, or "bundle: entry"
  std::uint64_t size = 0;
  bool stored = false;  // kept uncompressed in the bundle
};

class BundleSource {
 public:
  virtual ~BundleSource() = default;

  // The bundle's name, as references and StreamingAssets know it.
  virtual const std::string& Name() const = 0;
  // Every entry, in bundle order.
  virtual const std::vector<SourceEntry>& Entries() const = 0;
  // The entry's bytes as the bundle holds them (an SVG source gives its PNG);
  // false with the reason in `error`, which names the entry's origin.
  virtual bool Read(const SourceEntry& entry, std::vector<std::uint8_t>& out,
                    std::string& error) const = 0;

  // The first entry of that name and kind; none if there is none.
  const SourceEntry* Find(std::string_view name, ContentKind kind) const {
    for (const SourceEntry& e : Entries())
      if (e.kind == kind && e.name == name) return &e;
    return nullptr;
  }
};

}  // namespace wwbundle
