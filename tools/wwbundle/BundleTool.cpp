/*
 * Runs the wwbundle commands: Run turns the words of the command line into options and hands them
 * to Build, Check, CheckBook, Schema or a BookPacker, which itself calls back into CheckBook.
 * Building and checking share one path: bundles are opened as BundleSources, from folders or
 * archives, and gathered in one ContentLookup so that references between them resolve. Validate
 * then adds what is wrong with a bundle to a list of problems, and Report prints that list and
 * turns it into a status. The constructor fills the component and behaviour registries, which must
 * be complete before a lookup or a schema is made from them.
 */
#include "tools/wwbundle/BundleTool.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "core/GameComponents.h"
#include "engine/anim/LogStateBehaviour.h"
#include "engine/base/Text.h"
#include "engine/scene/EngineComponents.h"
#include "game/FrameworkComponents.h"
#include "minigames/MiniGameComponents.h"
#include "scenes/SceneComponents.h"
#include "soundcues/SoundCues.h"
#include "tools/wwbundle/ArchiveSource.h"
#include "tools/wwbundle/BookChecker.h"
#include "tools/wwbundle/BookPacker.h"
#include "tools/wwbundle/BundleManifest.h"
#include "tools/wwbundle/BundleWriter.h"
#include "tools/wwbundle/ComponentSchema.h"
#include "tools/wwbundle/ContentLookup.h"
#include "tools/wwbundle/FolderSource.h"

namespace wwbundle {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: wwbundle build <source folder> <output bundle file> [--assets-root <content folder>]\n"
    "                      [--depfile <file>] [--generated-root <folder>]\n"
    "       wwbundle check <bundle file>... [--resources <resources folder>]\n"
    "       wwbundle check-book --book <id> (--streaming-assets <folder> | --content <folder>\n"
    "                           [--build <build folder> | --generated-root <folder>])\n"
    "                           [--resources <resources folder>]\n"
    "       wwbundle schema <file>\n"
    "       wwbundle pack --book <id> --streaming-assets <folder> --out <file.wwbook>\n"
    "                     [--title <text>] [--version <text>] [--resources <resources folder>]\n";

// Where a build folder keeps the files the content build made.
constexpr const char* kGeneratedInBuild = "tools/generated";

// Every bundle source folder under `root`, in path order; a bundle folder's
// own subfolders are not searched further.
std::vector<fs::path> BundleFolders(const fs::path& root, std::error_code& ec) {
  // An error ends the walk and leaves the folders found so far, so a caller must look at ec before
  // relying on the list.
  std::vector<fs::path> folders;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // A linked folder is passed over, so a bundle reached both directly and through a link is not
    // taken for two bundles of one name.
    if (it->is_symlink() || !it->is_directory()) continue;
    if (fs::exists(it->path() / BundleManifest::kFileName)) {
      folders.push_back(it->path());
      it.disable_recursion_pending();
    }
  }
  // Directory order is not specified. Sorting makes the same folder come first on each run, which
  // decides which of two folders is blamed for a repeated bundle name.
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Make's escapes, which the build tools read: spaces and '#' behind a
// backslash, '$' doubled.
std::string DepfileEscape(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// Writes a single make rule, the output followed by its inputs, each on a continued line of its
// own. The set gives the inputs a fixed order without repeats, so the same inputs give the same
// text.
bool WriteDepfile(const fs::path& depfile, const fs::path& output,
                  const std::set<std::string>& inputs, std::string& error) {
  std::error_code ec;
  // A failure to make the folder is not looked at here: the file then cannot be opened, and the
  // test of the stream below reports it.
  if (depfile.has_parent_path()) fs::create_directories(depfile.parent_path(), ec);
  std::ofstream out(depfile, std::ios::binary | std::ios::trunc);
  out << DepfileEscape(output.string()) << ":";
  for (const std::string& input : inputs) out << " \\\n  " << DepfileEscape(input);
  out << "\n";
  // The stream is closed before it is tested, because buffered bytes may only fail to reach the
  // disk at this point.
  out.close();
  if (!out) {
    error = depfile.string() + ": cannot be written";
    return false;
  }
  return true;
}

// Gives a path one spelling, so that two ways of naming the same file compare equal as strings.
// weakly_canonical resolves links in the part of the path that exists and accepts a tail that does
// not. If it fails, the absolute path with its dots folded is used, with links left as they are.
std::string Canonical(const fs::path& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? fs::absolute(path).lexically_normal().string() : canonical.string();
}

}  // namespace

BundleTool::BundleTool(std::ostream& out, std::ostream& err, std::string rasteriser)
    : out_(out), err_(err), rasteriser_(std::move(rasteriser)) {
  // The lookups, the book checker and the schema are all built from these registries, so a
  // component or behaviour type left out here is left out of all three.
  engine::RegisterEngineComponents(components_);
  RegisterGameComponents(components_);
  RegisterFrameworkComponents(components_);
  RegisterSceneComponents(components_);
  engine::RegisterEngineStateBehaviours(behaviours_);
  Tessel::Animation::Runtime::RegisterSoundCues(behaviours_);
  RegisterMiniGameComponents(components_, behaviours_);
}

// Checks one bundle, while the lookup may know many more that answer its references. Problems are
// added to the list and do not stop the loop, so one run shows the faults of the whole bundle.
void BundleTool::Validate(const BundleSource& bundle, const ContentLookup& lookup,
                          std::vector<std::string>& problems) const {
  // The key is kind and name together, so a picture and a sound may both be called "gear".
  std::set<std::pair<ContentKind, std::string>> seen;
  for (const SourceEntry& entry : bundle.Entries()) {
    // An entry refused here is neither noted as seen nor loaded, so it gives this one problem and
    // no more.
    if (entry.kind == ContentKind::Unknown || entry.kind == ContentKind::SvgPicture) {
      problems.push_back(entry.origin + ": not a kind of file the game loads");
      continue;
    }
    // JSON entries may share a name. A repeated entry of another kind is reported and still loaded
    // below, so faults in its content show in the same run.
    if (!seen.emplace(entry.kind, entry.name).second && entry.kind != ContentKind::Json)
      problems.push_back(entry.origin + ": a second " + std::string(ContentKindName(entry.kind)) +
                         " named \"" + entry.name + "\", which the game would never find");
    lookup.Load(bundle, entry, problems);
  }
}

// An empty list prints nothing and gives kOk, so callers print their own line of success.
// Otherwise each problem gets a line and the outcome closes the list, as in "wwbundle: 2 problems;
// out/common not written".
int BundleTool::Report(const std::vector<std::string>& problems, const std::string& outcome) const {
  if (problems.empty()) return kOk;
  for (const std::string& p : problems) err_ << "error: " << p << "\n";
  err_ << "wwbundle: " << problems.size() << (problems.size() == 1 ? " problem; " : " problems; ")
       << outcome << "\n";
  return kContentError;
}

int BundleTool::Build(const BuildOptions& options) {
  const int result = BuildBundle(options);
  // A bundle left from an earlier build would play, and check out, as if this
  // build had worked: a failed build leaves no bundle behind.
  std::error_code ec;
  // This also covers a bundle that BuildBundle wrote just before its depfile failed. remove
  // returns false when there was no file, so the message appears only when one was really deleted.
  if (result != kOk && fs::remove(options.output, ec))
    err_ << "wwbundle: removed the earlier " << options.output.string() << "\n";
  return result;
}

// Opens the target folder and the other bundle folders under the assets root, validates the target
// against all of them, and writes it only when the list of problems is still empty. Problems are
// gathered for as long as the work can usefully go on; the early returns are the points where it
// cannot.
int BundleTool::BuildBundle(const BuildOptions& options) {
  SvgRasteriser rasteriser(rasteriser_);
  std::vector<std::string> problems;
  if (!options.generatedRoot.empty() && options.assetsRoot.empty())
    return Usage("--generated-root needs --assets-root");
  // The generated files of a bundle folder sit at its path under the assets root.
  const auto generatedFor = [&](const fs::path& folder) -> fs::path {
    // With the assets root "content" and the generated root "gen", the folder
    // "content/books/animals/main" has its generated files in "gen/books/animals/main".
    if (options.generatedRoot.empty()) return {};
    std::error_code ec;
    const fs::path relative = fs::weakly_canonical(folder, ec)
                                  .lexically_relative(fs::weakly_canonical(options.assetsRoot, ec));
    // A relative path that begins with ".." belongs to a folder outside the assets root. Joined to
    // the generated root it would lead out of that too, so such a folder is given no generated
    // files.
    if (ec || relative.empty() || *relative.begin() == "..") return {};
    return options.generatedRoot / relative;
  };
  auto target =
      FolderSource::Open(options.source, rasteriser, problems, generatedFor(options.source));
  const std::string outcome = options.output.string() + " not written";
  if (!target) return Report(problems, outcome);
  // References use the name in the manifest, so a file under another name would not be the bundle
  // they mean. The problem is only noted here, and the content is still validated for the same
  // report.
  if (options.output.filename() != target->Name())
    problems.push_back(
        options.output.string() + ": " + (options.source / BundleManifest::kFileName).string() +
        " names this bundle \"" + target->Name() + "\"; the file must carry that name");

  std::vector<std::unique_ptr<FolderSource>> others;
  fs::path resources;
  if (!options.assetsRoot.empty()) {
    std::error_code ec;
    const auto folders = BundleFolders(options.assetsRoot, ec);
    if (ec) {
      problems.push_back(options.assetsRoot.string() +
                         ": cannot search for bundles: " + ec.message());
      return Report(problems, outcome);
    }
    // The target's own name goes in first, so another folder that claims it is reported like any
    // other clash.
    std::map<std::string, std::string> names = {{target->Name(), options.source.string()}};
    const std::string self = Canonical(options.source);
    for (const fs::path& folder : folders) {
      // The target usually lies under the assets root as well. Without this test it would be
      // opened a second time and reported as a clash with itself. Canonical paths are compared
      // because the two may be spelled differently.
      if (Canonical(folder) == self) continue;
      // Their own faults are reported when they are built; here they only answer references.
      std::vector<std::string> ignored;
      auto other = FolderSource::Open(folder, rasteriser, ignored, generatedFor(folder));
      if (!other) continue;
      auto [at, fresh] = names.emplace(other->Name(), folder.string());
      if (!fresh) {
        problems.push_back(folder.string() + ": names its bundle \"" + other->Name() + "\", as " +
                           at->second + " does");
        continue;
      }
      others.push_back(std::move(other));
    }
    if (fs::is_directory(options.assetsRoot / "resources", ec))
      resources = options.assetsRoot / "resources";
  }

  // These are borrowed pointers: target and others own the sources and must live as long as the
  // lookup does.
  std::vector<const BundleSource*> known = {target.get()};
  for (const auto& o : others) known.push_back(o.get());
  const ContentLookup lookup(known, resources, components_, behaviours_);
  Validate(*target, lookup, problems);
  if (!problems.empty()) return Report(problems, outcome);

  // The entries keep the order of the source. One that fails to read still goes into the list,
  // which does no harm, since a single problem keeps Write from running.
  std::vector<BundleFileEntry> entries;
  for (const SourceEntry& entry : target->Entries()) {
    BundleFileEntry out{entry.path, {}, entry.stored};
    std::string error;
    if (!target->Read(entry, out.bytes, error)) problems.push_back(error);
    entries.push_back(std::move(out));
  }
  std::string error;
  if (problems.empty() && !BundleWriter::Write(options.output, entries, error))
    problems.push_back(error);
  // The depfile comes last, once the bundle is written. Files read from the other bundles count as
  // inputs too: renaming an asset there can break a reference checked here, so this bundle has to
  // be built again.
  if (problems.empty() && !options.depfile.empty()) {
    std::set<std::string> inputs = target->FilesRead();
    for (const auto& o : others) inputs.insert(o->FilesRead().begin(), o->FilesRead().end());
    if (!WriteDepfile(options.depfile, options.output, inputs, error)) problems.push_back(error);
  }
  return Report(problems, outcome);
}

void BundleTool::List(const BundleSource& bundle, const std::string& file) const {
  const auto& entries = bundle.Entries();
  out_ << bundle.Name() << "  (" << file << ", " << entries.size()
       << (entries.size() == 1 ? " entry)\n" : " entries)\n");
  // The pointers lead into the bundle's own entry list, so sorting them by name changes this
  // listing alone and leaves the bundle's order as it was.
  std::map<ContentKind, std::vector<const SourceEntry*>> byKind;
  for (const SourceEntry& e : entries) byKind[e.kind].push_back(&e);
  for (auto& [kind, list] : byKind) {
    std::sort(list.begin(), list.end(),
              [](const SourceEntry* a, const SourceEntry* b) { return a->name < b->name; });
    out_ << "  " << ContentKindName(kind) << "\n";
    // The widths are minimums: a name longer than 28 characters pushes the columns after it to the
    // right and is not cut.
    for (const SourceEntry* e : list)
      out_ << "    " << std::left << std::setw(28) << e->name << " " << std::setw(9)
           << (e->stored ? "stored" : "deflated") << std::right << std::setw(10) << e->size
           << " bytes  " << e->path << "\n";
  }
}

// Lists and validates the bundles named on the command line. Bundles found beside them join the
// lookup only to answer references, and their own faults are not reported.
int BundleTool::Check(const CheckOptions& options) {
  std::vector<std::string> problems;
  std::vector<std::unique_ptr<ArchiveSource>> given;
  std::set<std::string> names;
  std::set<std::string> paths;
  for (const fs::path& file : options.bundles) {
    std::string error;
    auto bundle = ArchiveSource::Open(file.string(), error);
    if (!bundle) {
      problems.push_back(error);
      continue;
    }
    if (!names.insert(bundle->Name()).second) {
      problems.push_back(file.string() + ": a second bundle named \"" + bundle->Name() + "\"");
      continue;
    }
    // A file refused above is not recorded here, so the scan of siblings meets it again. There it
    // is passed over in silence, as it fails to open or its name is taken, and its problem is
    // reported once.
    paths.insert(Canonical(file));
    given.push_back(std::move(bundle));
  }

  // Bundles beside the ones given answer references too, as in StreamingAssets.
  std::vector<std::unique_ptr<ArchiveSource>> siblings;
  // A bare file name has an empty parent path, so it is made absolute first to find its folder.
  // The set keeps a folder that holds several of the given bundles from being scanned more than
  // once.
  std::set<fs::path> folders;
  for (const fs::path& file : options.bundles) folders.insert(fs::absolute(file).parent_path());
  for (const fs::path& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (!it->is_symlink() && it->is_regular_file()) files.push_back(it->path());
    // Folders and files are both visited in sorted order, so when siblings in two folders share a
    // name, the same one is used on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      if (paths.count(Canonical(file))) continue;
      std::string error;
      auto bundle = ArchiveSource::Open(file.string(), error);
      if (bundle && names.insert(bundle->Name()).second) siblings.push_back(std::move(bundle));
    }
  }

  fs::path resources = options.resources;
  // An explicit folder wins. Otherwise the first bundle given decides:
  // "game/StreamingAssets/common" leads to "game/resources", which is used only if it is there.
  if (resources.empty() && !options.bundles.empty()) {
    const fs::path beside =
        fs::absolute(options.bundles.front()).parent_path().parent_path() / "resources";
    std::error_code ec;
    if (fs::is_directory(beside, ec)) resources = beside;
  }

  std::vector<const BundleSource*> known;
  for (const auto& b : given) known.push_back(b.get());
  for (const auto& b : siblings) known.push_back(b.get());
  const ContentLookup lookup(known, resources, components_, behaviours_);
  // Each bundle is listed before it is validated, so the listing appears even when problems
  // follow. The problems of all the bundles are reported together at the end.
  for (const auto& bundle : given) {
    List(*bundle, bundle->Path());
    Validate(*bundle, lookup, problems);
  }
  const int result = Report(problems, "the bundles do not check out");
  if (result == kOk)
    out_ << "wwbundle: " << given.size() << (given.size() == 1 ? " bundle" : " bundles")
         << " checked, no problems\n";
  return result;
}

// Gathers the bundles of one book, either as built files from the StreamingAssets folder or as
// source folders under the content folder, and then puts both through the same checks. When
// bookFolder is given, the book's own two bundles come from there and the shared ones from
// StreamingAssets; with content folders it plays no part.
int BundleTool::CheckBook(const BookOptions& options, const fs::path& bookFolder) {
  std::vector<std::string> problems;
  std::vector<std::unique_ptr<BundleSource>> sources;
  fs::path resources = options.resources;
  const std::string main = engine::ToLowerAscii(options.book);
  // The third name is the book's picture bundle, and the code below picks it out by that index, so
  // the order must stay. For the book "Animals" the two bundles of its own are "animals" and
  // "animalssprites.hd".
  const std::vector<std::string> names = {std::string(BookChecker::kSceneBundle),
                                          std::string(BookChecker::kTemplateBundle),
                                          main + std::string(BookChecker::kPictureSuffix),
                                          std::string(BookChecker::kSharedPictureBundle),
                                          std::string(BookChecker::kAnimatedBundle),
                                          main};
  std::error_code ec;
  SvgRasteriser rasteriser(rasteriser_);
  if (!options.streamingAssets.empty()) {
    if (!fs::is_directory(options.streamingAssets, ec))
      return Report({options.streamingAssets.string() + ": not a folder"}, "nothing checked");
    for (const std::string& name : names) {
      const bool ofTheBook = name == main || name == names[2];
      const fs::path file =
          (ofTheBook && !bookFolder.empty() ? bookFolder : options.streamingAssets) / name;
      if (!fs::exists(file, ec)) continue;  // BookChecker names each missing bundle
      std::string error;
      auto bundle = ArchiveSource::Open(file.string(), error);
      if (!bundle) {
        // A file that is there but does not open is reported with its own reason, which a message
        // about a missing bundle would not give.
        problems.push_back(error);
        continue;
      }
      sources.push_back(std::move(bundle));
    }
    if (resources.empty()) resources = options.streamingAssets.parent_path() / "resources";
  } else {
    const auto folders = BundleFolders(options.content, ec);
    if (ec || !fs::is_directory(options.content, ec))
      return Report({options.content.string() + ": not a content folder"}, "nothing checked");
    // The sources alone lack every picture, word, tune and medal the build
    // makes: they are checked together with what a build made of them.
    fs::path generated = options.generatedRoot;
    if (generated.empty()) generated = FindGeneratedRoot(options.content, main);
    // A folder of generated files that was named must exist. Finding none by search is no error: a
    // notice says so, and the sources are checked on their own.
    if (!generated.empty() && !fs::is_directory(generated, ec))
      return Report({generated.string() + ": not a folder of generated files"}, "nothing checked");
    if (generated.empty())
      out_ << "wwbundle: no generated files found beside " << options.content.string()
           << ": build the content first (the card pictures, words, effects, music and medals "
              "come from the build), or name them with --build\n";
    else
      out_ << "wwbundle: with the files the content build made in " << generated.string() << "\n";
    // Both paths are made canonical, because lexically_relative compares only their text: a link
    // or a ".." in one of them would give a wrong place under the generated root.
    const std::string root = Canonical(options.content);
    for (const fs::path& folder : folders) {
      fs::path made;
      if (!generated.empty())
        made = generated / fs::path(Canonical(folder)).lexically_relative(root);
      // Files a build would refuse are `build`'s to report; here only the bundles count.
      std::vector<std::string> ignored;
      auto bundle = FolderSource::Open(folder, rasteriser, ignored, made);
      // A bundle's name is known only once its folder is opened, so each bundle folder is opened
      // and those outside the six names are dropped. The card list is looked for in the parent
      // folder, as "books/animals/cards.json" for the bundle folder "books/animals/main".
      if (bundle && std::find(names.begin(), names.end(), bundle->Name()) != names.end()) {
        // The book's card list, which the picture and word generators read.
        if (bundle->Name() == main) CheckCardList(folder.parent_path() / "cards.json", problems);
        sources.push_back(std::move(bundle));
      }
    }
    if (resources.empty()) resources = options.content / "resources";
  }
  // BookChecker takes an empty path to mean that there is no resources folder, so one that does
  // not exist is passed on as empty.
  if (!fs::is_directory(resources, ec)) resources.clear();

  std::vector<const BundleSource*> known;
  for (const auto& s : sources) known.push_back(s.get());
  // Every entry loads as in the game first: a card picture that is there but
  // does not decode is as missing as one that is not there.
  const ContentLookup lookup(known, resources, components_, behaviours_);
  for (const BundleSource* bundle : known) Validate(*bundle, lookup, problems);
  // The checker only borrows the bundles and the lookup, both of which last until this function
  // returns. Handing it the lookup turns on its checks of picture size and shape and of loudness.
  const BookChecker checker(options.book, known, resources, components_, &lookup);
  for (std::string& p : checker.Check()) problems.push_back(std::move(p));
  const int result = Report(problems, "the book \"" + options.book + "\" is not complete");
  if (result == kOk)
    out_ << "wwbundle: the book \"" << options.book << "\" checks out: " << known.size()
         << " bundles, no problems\n";
  return result;
}

void BundleTool::CheckCardList(const fs::path& file, std::vector<std::string>& problems) {
  std::error_code ec;
  // A book without a card list is no problem; only a list that is there is checked.
  if (!fs::is_regular_file(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  try {
    // value() gives an empty object when there is no "cards" key, so {} passes, while {"cards":
    // []} is refused. The outer is_object test has to come first: on an array value() throws a
    // type error, which the handler below does not catch.
    const nlohmann::json cards = nlohmann::json::parse(in);
    if (!cards.is_object() || !cards.value("cards", nlohmann::json::object()).is_object())
      problems.push_back(file.string() +
                         ": an object with \"cards\", an object of card key to icon, is needed");
  } catch (const nlohmann::json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 3: ..."
    std::string what = e.what();
    if (const std::size_t at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
    problems.push_back(file.string() + ": not JSON: " + what);
  }
}

// Looks in the "build" folder beside the content folder, so "game/content" leads to
// "game/build/<any>/tools/generated". Returns the candidate whose folders for this book changed
// last, or an empty path when there is no candidate.
fs::path BundleTool::FindGeneratedRoot(const fs::path& content, const std::string& book) {
  std::error_code ec;
  fs::path best;
  fs::file_time_type newest = fs::file_time_type::min();
  const fs::path builds = fs::path(Canonical(content)).parent_path() / "build";
  for (fs::directory_iterator it(builds, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path generated = it->path() / kGeneratedInBuild;
    // A separate error code, since the loop stops on ec: a candidate that cannot be read must not
    // end the search through the others.
    std::error_code inner;
    if (!fs::is_directory(generated, inner)) continue;
    // The one that made this book last; any one for a book it makes nothing for.
    fs::file_time_type when = fs::file_time_type::min();
    for (const char* part : {"main", "sprites"}) {
      const fs::path made = generated / "books" / book / part;
      if (fs::is_directory(made, inner)) when = std::max(when, fs::last_write_time(made, inner));
    }
    // The first candidate is taken even if it made nothing for this book, when its time is still
    // the minimum and could not be greater than newest. After that only a strictly later time
    // replaces it, so a tie keeps the one met first.
    if (best.empty() || when > newest) {
      best = generated;
      newest = when;
    }
  }
  return best;
}

// Describes the registries filled by the constructor, so no bundle is needed. A file that is
// already up to date counts as success.
int BundleTool::Schema(const fs::path& file) {
  bool changed = false;
  std::string error;
  if (!ComponentSchema::WriteIfChanged(file, ComponentSchema::Describe(components_, behaviours_),
                                       changed, error))
    return Report({error}, "no schema written");
  // Quiet when unchanged: the build asks after every change to the program.
  if (changed) out_ << "wwbundle: " << file.string() << " written\n";
  return kOk;
}

// Does not go through Report, because the command line is at fault and not the content. The
// separate status lets a calling script tell the two apart.
int BundleTool::Usage(const std::string& problem) {
  err_ << "wwbundle: " << problem << "\n" << kUsage;
  return kUsageError;
}

int BundleTool::Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("no command");
  const std::string& command = args.front();
  if (command == "--help" || command == "-h" || command == "help") {
    out_ << kUsage;
    return kOk;
  }
  // Options take their value from the next word; the rest are positional.
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  // The last branch serves "check" and also a command that is not known. The latter is refused at
  // the very end, unless one of its options is refused first.
  const std::set<std::string> known =
      command == "build" ? std::set<std::string>{"--assets-root", "--depfile", "--generated-root"}
      : command == "check-book"
          ? std::set<std::string>{"--book",  "--streaming-assets", "--content", "--resources",
                                  "--build", "--generated-root"}
      : command == "schema" ? std::set<std::string>{}
      : command == "pack"   ? std::set<std::string>{"--book",  "--streaming-assets", "--out",
                                                    "--title", "--version",          "--resources"}
                            : std::set<std::string>{"--resources"};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      if (!known.count(a)) return Usage("unknown option " + a);
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      if (values.count(a)) return Usage(a + " given twice");
      // The next word is taken as the value whatever it looks like, even when it begins with "--",
      // and the increment keeps the loop from reading it again as an option.
      values[a] = args[++i];
    } else {
      positional.push_back(a);
    }
  }
  if (command == "build") {
    if (positional.size() != 2)
      return Usage("build takes a source folder and an output bundle file");
    // Looking up an option that was not given yields an empty string, which becomes an empty path,
    // and that is how Build sees it as absent.
    return Build({positional[0], positional[1], values["--assets-root"], values["--depfile"],
                  values["--generated-root"]});
  }
  if (command == "check") {
    if (positional.empty()) return Usage("check takes one or more bundle files");
    CheckOptions options;
    options.bundles.assign(positional.begin(), positional.end());
    options.resources = values["--resources"];
    return Check(options);
  }
  if (command == "check-book") {
    if (!positional.empty()) return Usage("check-book takes only options");
    if (values["--book"].empty()) return Usage("check-book needs --book");
    // The two sides are equal when both options are missing and also when both are given, so this
    // one test asks for exactly one of them.
    if (values["--streaming-assets"].empty() == values["--content"].empty())
      return Usage("check-book needs one of --streaming-assets and --content");
    if (!values["--build"].empty() && !values["--generated-root"].empty())
      return Usage("check-book takes --build or --generated-root, not both");
    // Both options end up as one path: "--build out" stands for "out/tools/generated", while
    // --generated-root is used as it is.
    fs::path generated = values["--generated-root"];
    if (!values["--build"].empty()) generated = fs::path(values["--build"]) / kGeneratedInBuild;
    if (!generated.empty() && values["--content"].empty())
      return Usage(
          "--build and --generated-root go with --content: built bundles hold their "
          "generated files already");
    return CheckBook({values["--book"], values["--streaming-assets"], values["--content"],
                      values["--resources"], generated});
  }
  if (command == "schema") {
    if (positional.size() != 1) return Usage("schema takes one output file");
    return Schema(positional[0]);
  }
  if (command == "pack") {
    if (!positional.empty()) return Usage("pack takes only options");
    if (values["--book"].empty() || values["--streaming-assets"].empty() || values["--out"].empty())
      return Usage("pack needs --book, --streaming-assets and --out");
    BookPacker packer(*this, out_, err_);
    // The braces fill BookPacker::Options by position. Strings convert to paths without a cast, so
    // two values in the wrong order would still compile; keep this list in step with the struct.
    return packer.Pack({values["--book"], values["--streaming-assets"], values["--out"],
                        values["--title"], values["--version"], values["--resources"]});
  }
  return Usage("unknown command \"" + command + "\"");
}

}  // namespace wwbundle
