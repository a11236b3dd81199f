/*
 * Turns an installed book into the data a report draws on. Read opens the main bundle, takes the
 * save-file id from the settings and builds the course from the level list; a bundle that will not
 * open, an unreadable level list or an empty course ends it with no result, while missing settings
 * do not. Read stores the picture bundle's path without opening it, and Pictures opens that bundle
 * when called.
 */
#include "report/ReportBook.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/DataParser.h"
#include "core/GameManager.h"
#include "engine/assets/Bundle.h"
#include "engine/base/Text.h"

namespace {

// Leaves text untouched on failure. A UTF-8 byte order mark is cut off, so the parsers meet the
// first real character at once.
bool ReadText(const engine::Bundle& bundle, const std::string& name, std::string& text,
              std::string& error) {
  const engine::Bundle::Entry* entry = bundle.Find(name, engine::AssetKind::TextAsset);
  if (!entry) {
    error = bundle.FileName() + " has no \"" + name + "\"";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!bundle.Read(*entry, bytes, error)) return false;
  text.assign(bytes.begin(), bytes.end());
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return true;
}

}  // namespace

std::optional<ReportBook> ReportBook::Read(const BookShelf::Book& book,
                                           const std::string& resources, std::string& error) {
  ReportBook result;
  result.id_ = book.id;
  result.title_ = book.title;
  // Both bundle files are looked up by the id in lower case: book "Ab1" becomes ab1 in its folder,
  // which matters where file names are case-sensitive.
  const std::string lower = engine::ToLowerAscii(book.id);
  const std::string mainPath = (std::filesystem::path(book.folder) / lower).string();
  result.picturesPath_ =
      (std::filesystem::path(book.folder) / (lower + std::string(BookShelf::kPictureSuffix)))
          .string();
  std::string why;
  const std::shared_ptr<engine::Bundle> main = engine::Bundle::Open(mainPath, why);
  if (!main) {
    error = "the book " + book.id + " cannot be opened: " + why;
    return std::nullopt;
  }
  std::string text;
  DataParser::Settings settings;
  std::vector<std::string> problems;
  // Settings are optional here: if they cannot be read the map stays empty and the save files go
  // by the book's own id.
  if (ReadText(*main, "settings", text, why))
    DataParser::ReadSettings(text, main->FileName() + "/settings", settings, problems);
  // The game names the save files by the settings' "Book", as it reads it.
  result.saveBookId_ = book.id;
  // A value that is empty or not text keeps that fallback.
  if (auto it = settings.find(GameManager::BOOKID); it != settings.end())
    if (auto value = it->second.AsText(); value && !value->empty())
      result.saveBookId_ = std::string(*value);
  if (!ReadText(*main, "zbLevel", text, why)) {
    error = "the book " + book.id + " has no level list: " + why;
    return std::nullopt;
  }
  result.course_ = Course::Read(DataParser::SplitLevelData(text).lines);
  if (result.course_.NodeCount() == 0) {
    error = "the book " + book.id + "'s level list has no units";
    return std::nullopt;
  }
  if (!resources.empty()) {
    const std::filesystem::path path =
        std::filesystem::path(resources) / "Data" / "specialword.plist";
    std::ifstream in(path, std::ios::binary);
    // A file that did not open has its fail bit set without the end bit, so the test below skips
    // the parser and no special words are added.
    const std::string special{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in || in.eof())
      DataParser::ReadSpecialWords(special, path.string(), result.specialWords_, problems);
  }
  return result;
}

std::vector<std::uint8_t> ReportBook::SharedPicture(const std::string& streamingAssets,
                                                    const std::string& name) {
  std::string why;
  const std::shared_ptr<engine::Bundle> bundle = engine::Bundle::Open(
      (std::filesystem::path(streamingAssets) / "commonsprites.hd").string(), why);
  std::vector<std::uint8_t> bytes;
  if (!bundle) return bytes;
  // The bytes are cleared after a failed read so that a partly filled picture never reaches the
  // caller.
  if (const engine::Bundle::Entry* entry = bundle->Find(name, engine::AssetKind::Sprite))
    if (!bundle->Read(*entry, bytes, why)) bytes.clear();
  return bytes;
}

// A repeated key keeps its first picture, since emplace does not overwrite. Problems are appended,
// so they add up over repeated calls.
std::map<std::string, std::vector<std::uint8_t>> ReportBook::Pictures(
    const std::vector<std::string>& keys) {
  std::map<std::string, std::vector<std::uint8_t>> pictures;
  std::string why;
  const std::shared_ptr<engine::Bundle> bundle = engine::Bundle::Open(picturesPath_, why);
  if (!bundle) {
    problems_.push_back("the book's pictures cannot be opened (" + why +
                        "); its words are shown without them");
    return pictures;
  }
  for (const std::string& key : keys) {
    const engine::Bundle::Entry* entry = bundle->Find(key, engine::AssetKind::Sprite);
    if (!entry) continue;  // a book may have a word without a picture
    std::vector<std::uint8_t> bytes;
    if (bundle->Read(*entry, bytes, why))
      pictures.emplace(key, std::move(bytes));
    else
      problems_.push_back("the picture of \"" + key + "\" cannot be read: " + why);
  }
  return pictures;
}
