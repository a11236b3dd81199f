// Installing a book file (.wwbook): a good one takes its place in the books
// folder and the shelf plays it; a damaged or hostile one is refused with its
// reason before anything is copied, leaving the installed books as they were
// and nothing outside the books folder.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/BookInstaller.h"
#include "assets/BookShelf.h"
#include "tools/wwbundle/BookArchive.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary, so the bytes compare exactly. A file that cannot be opened gives an empty text
// and no error, which is why SetUp checks that the bundles are not empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what was there. The stream is a temporary, so the file is written out and closed when
// the statement ends and the next step can read it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A zip of exactly these entries, names as given (libzip keeps "../x" as it is).
void WriteZip(const fs::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
  // ZIP_EXCL makes zip_open fail when the file exists, so an archive from an earlier case has to
  // go first.
  fs::remove(path);
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  ASSERT_NE(archive, nullptr);
  std::vector<std::string> kept;
  // libzip does not copy these buffers and reads them only in zip_close, so the strings must
  // outlive the loop and stay where they are. Without the reserve, a growing vector would move
  // them, and short strings carry their bytes inside the object.
  kept.reserve(entries.size());
  for (const auto& [name, bytes] : entries) {
    kept.push_back(bytes);
    zip_source_t* source = zip_source_buffer(archive, kept.back().data(), kept.back().size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  // The archive is written here, not in the loop, so this result tells whether the file is really
  // on disk.
  ASSERT_EQ(zip_close(archive), 0);
}

// Joins the JSON by hand and escapes nothing, so a case can put any text in as the book id. The
// extra part is pasted in before the closing brace and must bring its own leading comma, as in the
// case with the "run" key.
std::string Manifest(const std::string& book, int format = 1, int needs = 1,
                     const std::string& extra = "") {
  return "{\"format\": " + std::to_string(format) + ", \"book\": \"" + book +
         "\", \"title\": \"Review One\", \"version\": \"3\", \"needs\": " + std::to_string(needs) +
         extra + "}";
}

// Every file under `root`, relative, with its bytes: what a refusal must not change.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // A map sorts by path, so two snapshots compare equal whatever order the folder lists its
  // entries in.
  std::map<std::string, std::string> files;
  std::error_code ec;
  // The error code form makes a folder that cannot be read end the walk quietly, without throwing.
  // Folders are recorded as well, so an empty one left behind still counts as a change.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    files[fs::relative(it->path(), root).string()] =
        it->is_regular_file() ? ReadFile(it->path()) : "<folder>";
  return files;
}

// Gives the running test a folder of its own, named after the test, with an empty books folder
// inside. Installs go into that folder, while the bundles and resources are read from their usual
// places.
class BookInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("ww-install-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left if it stopped before TearDown. Removing a folder
    // that is not there is no error.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "books");
    rv1_ = ReadFile(fs::path(WW_STREAMING_ASSETS_DIR) / "rv1");
    rv1Pictures_ = ReadFile(fs::path(WW_STREAMING_ASSETS_DIR) / "rv1sprites.hd");
    ASSERT_FALSE(rv1_.empty());
    ASSERT_FALSE(rv1Pictures_.empty());
  }
  void TearDown() override { fs::remove_all(root_); }

  BookInstaller::Options Options(const fs::path& file) const {
    BookInstaller::Options o;
    o.file = file;
    o.booksFolder = root_ / "data" / "books";
    o.streamingAssets = WW_STREAMING_ASSETS_DIR;
    o.resources = WW_RESOURCES_DIR;
    return o;
  }
  // Both streams are emptied first, so a message from an earlier install cannot satisfy a check on
  // this one. The tests with several installs depend on that.
  int Install(const BookInstaller::Options& options) {
    out_.str("");
    err_.str("");
    return BookInstaller::Install(options, out_, err_);
  }

  fs::path root_;
  std::string rv1_, rv1Pictures_;
  std::ostringstream out_, err_;
};

TEST_F(BookInstallTest, APackedBookInstallsAndTheShelfPlaysThatCopy) {
  const fs::path file = root_ / "rv1.wwbook";
  // The values go in by position: format, book id, title, version and the game format needed.
  // Title and version come back later through the shelf.
  wwbundle::BookManifest manifest{1, "rv1", "Review One", "3", 1};
  std::string error;
  ASSERT_TRUE(
      wwbundle::BookArchive::Write(file, manifest, fs::path(WW_STREAMING_ASSETS_DIR) / "rv1",
                                   fs::path(WW_STREAMING_ASSETS_DIR) / "rv1sprites.hd", error))
      << error;
  ASSERT_EQ(Install(Options(file)), BookInstaller::kInstalled) << err_.str();
  EXPECT_NE(out_.str().find("installed the book \"rv1\" (\"Review One\", version 3)"),
            std::string::npos)
      << out_.str();
  const fs::path installed = root_ / "data" / "books" / "rv1";
  EXPECT_EQ(ReadFile(installed / "rv1"), rv1_);
  EXPECT_EQ(ReadFile(installed / "rv1sprites.hd"), rv1Pictures_);

  // There is no system folder here, so the copies of rv1 can come from two places, the books
  // folder just filled and the built-in bundles.
  const BookShelf shelf((root_ / "data" / "books").string(), {}, WW_STREAMING_ASSETS_DIR);
  // Asked for in capitals on purpose: the lookup ignores case, though the folder and the id are in
  // small letters.
  const auto played = shelf.Find("RV1");
  ASSERT_TRUE(played);
  EXPECT_EQ(played->place, BookShelf::Place::User);
  EXPECT_EQ(played->folder, installed.string());
  EXPECT_EQ(played->title, "Review One");
  EXPECT_EQ(played->version, "3");
  // The built-in copy is still listed, after the one played.
  std::vector<BookShelf::Place> copies;
  for (const auto& b : shelf.Books())
    if (b.id == "rv1") copies.push_back(b.place);
  EXPECT_EQ(copies, (std::vector{BookShelf::Place::User, BookShelf::Place::BuiltIn}));

  // A second install replaces the first and leaves no hidden folders behind.
  manifest.version = "4";
  ASSERT_TRUE(
      wwbundle::BookArchive::Write(file, manifest, fs::path(WW_STREAMING_ASSETS_DIR) / "rv1",
                                   fs::path(WW_STREAMING_ASSETS_DIR) / "rv1sprites.hd", error));
  ASSERT_EQ(Install(Options(file)), BookInstaller::kInstalled) << err_.str();
  // This is the shelf made before the second install, and it reports the new version, so it has to
  // look at the folders again when asked.
  EXPECT_EQ(shelf.Find("rv1")->version, "4");
  std::vector<std::string> names;
  // The listing includes names that begin with a dot, so a working folder left by the installer
  // would appear beside rv1.
  for (const auto& entry : fs::directory_iterator(root_ / "data" / "books"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"rv1"});
}

// One book file to be refused. With entries it is written as a zip, and without any it is the raw
// text, so an archive with no entries cannot be described here. The message is a fragment looked
// for in the error text.
struct RefusedCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> entries;  // none: the file is `raw`
  std::string raw;
  const char* message;  // a part of what the grown-up reads
};

TEST_F(BookInstallTest, ADamagedOrHostileBookFileIsRefusedAndChangesNothing) {
  // What was installed before must come through every refusal untouched.
  const fs::path books = root_ / "data" / "books";
  // The copy already installed is plain text, not real bundles, so a replacement by the real rv1
  // bytes could not go unnoticed.
  fs::create_directories(books / "rv1");
  WriteFile(books / "rv1" / "rv1", "the installed copy");
  WriteFile(books / "rv1" / "rv1sprites.hd", "its pictures");
  // Taken over the whole test folder and not just the books: "../../evil" would land in data when
  // followed from books/rv1 and in the test folder when followed from books, and both are covered.
  const auto before = Tree(root_);

  // A good manifest, for the cases where the trouble lies in the other entries.
  const std::string m = Manifest("rv1");
  // Most manifest cases bring no bundles at all and still expect the manifest's own message, so
  // the manifest has to be judged before the bundles are looked for. In the last case the names
  // fit the manifest and only the contents belong to another book.
  const std::vector<RefusedCase> cases = {
      {"not a zip at all", {}, "just some text", "not a book file"},
      {"an empty file", {}, "", "not a book file"},
      {"no manifest", {{"rv1", rv1_}, {"rv1sprites.hd", rv1Pictures_}}, "", "no manifest.json"},
      {"a manifest that is not JSON",
       {{"manifest.json", "{book: rv1"}, {"rv1", rv1_}},
       "",
       "not a JSON object"},
      {"a manifest key no format knows",
       {{"manifest.json", Manifest("rv1", 1, 1, ", \"run\": \"rm -rf /\"")}},
       "",
       "\"run\""},
      {"a manifest of a newer format",
       {{"manifest.json", Manifest("rv1", 2)}},
       "",
       "made for a newer WordWorks"},
      {"a book that needs a newer game",
       {{"manifest.json", Manifest("rv1", 1, 7)}},
       "",
       "needs a newer WordWorks (book format 7"},
      {"a book id that is a path",
       {{"manifest.json", Manifest("../../evil")}},
       "",
       "\"book\" must be a book id"},
      {"a book id with a separator",
       {{"manifest.json", Manifest("rv1/evil")}},
       "",
       "\"book\" must be a book id"},
      {"the shared bundles' name as a book id",
       {{"manifest.json", Manifest("common")}},
       "",
       "shared bundles"},
      {"a title with a terminal escape",
       {{"manifest.json",
         "{\"format\": 1, \"book\": \"rv1\", \"title\": \"\\u001b[2J\", "
         "\"version\": \"1\", \"needs\": 1}"}},
       "",
       "\"title\" must be a text"},
      {"an entry that climbs out of the folder",
       {{"manifest.json", m}, {"rv1", rv1_}, {"rv1sprites.hd", rv1Pictures_}, {"../../evil", "x"}},
       "",
       "\"../../evil\", which is not part of the book"},
      {"an entry with an absolute path",
       {{"manifest.json", m}, {"rv1", rv1_}, {"rv1sprites.hd", rv1Pictures_}, {"/tmp/evil", "x"}},
       "",
       "\"/tmp/evil\", which is not part of the book"},
      {"a bundle in a subfolder",
       {{"manifest.json", m}, {"rv1", rv1_}, {"sub/rv1sprites.hd", rv1Pictures_}},
       "",
       "\"sub/rv1sprites.hd\", which is not part of the book"},
      {"another book's bundles",
       {{"manifest.json", m}, {"kx1", rv1_}, {"kx1sprites.hd", rv1Pictures_}},
       "",
       "\"kx1\", which is not part of the book \"rv1\""},
      {"the picture bundle missing",
       {{"manifest.json", m}, {"rv1", rv1_}},
       "",
       "the bundle \"rv1sprites.hd\" of the book \"rv1\" is not in it"},
      {"a bundle that is not a bundle",
       {{"manifest.json", m}, {"rv1", "garbage"}, {"rv1sprites.hd", rv1Pictures_}},
       "",
       "does not check out"},
      {"bundles under another book's id (settings name rv1)",
       {{"manifest.json", Manifest("rv9")}, {"rv9", rv1_}, {"rv9sprites.hd", rv1Pictures_}},
       "",
       "does not check out"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = root_ / "case.wwbook";
    if (c.entries.empty())
      WriteFile(file, c.raw);
    else
      WriteZip(file, c.entries);
    EXPECT_EQ(Install(Options(file)), BookInstaller::kRefused) << out_.str();
    // The reason has to be the right one: a file refused on other grounds than the case describes
    // fails here.
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("was not installed"), std::string::npos) << err_.str();
    // The case file lies inside the folder being compared and was not there for the snapshot, so
    // it must be gone before the two are matched.
    fs::remove(file);
    EXPECT_EQ(Tree(root_), before);
  }
}

TEST_F(BookInstallTest, ABundleLargerThanItsBoundIsRefusedWhateverTheArchiveClaims) {
  const fs::path file = root_ / "big.wwbook";
  // The picture entry unpacks to 4 << 20, or 4194304, zero bytes. Zeros pack down to a few
  // kilobytes, so the size of the packed entry gives no hint of how much comes out.
  WriteZip(file, {{"manifest.json", Manifest("rv1")},
                  {"rv1", rv1_},
                  {"rv1sprites.hd", std::string(4 << 20, '\0')}});
  BookInstaller::Options options = Options(file);
  // Lowers the limit to 2097152 bytes, half of what the entry unpacks to, so the test needs no
  // really large book.
  options.maxBundleBytes = 2 << 20;
  EXPECT_EQ(Install(options), BookInstaller::kRefused);
  EXPECT_NE(err_.str().find("larger than a book's bundle can be"), std::string::npos) << err_.str();
  // SetUp leaves this folder empty, so anything in it now, hidden or not, would come from the
  // refused install.
  EXPECT_TRUE(fs::is_empty(root_ / "data" / "books"));
}

TEST_F(BookInstallTest, ABookThatDoesNotCheckOutIsRefusedWithTheCheckersProblems) {
  // The fixture book boots, but its intro has no logo picture: not a book to ship.
  const fs::path file = root_ / "fixture.wwbook";
  // Names, manifest and bundles agree with each other here, so the refusal has to come from the
  // check of the book's contents.
  WriteZip(file, {{"manifest.json", Manifest("fixture")},
                  {"fixture", ReadFile(fs::path(WW_STREAMING_ASSETS_DIR) / "fixture")},
                  {"fixturesprites.hd",
                   ReadFile(fs::path(WW_STREAMING_ASSETS_DIR) / "fixturesprites.hd")}});
  EXPECT_EQ(Install(Options(file)), BookInstaller::kRefused);
  EXPECT_NE(err_.str().find("no picture \"logo\""), std::string::npos) << err_.str();
  // The problems name the book file, never the hidden folder it was checked in.
  EXPECT_EQ(err_.str().find(".install-"), std::string::npos) << err_.str();
  EXPECT_TRUE(fs::is_empty(root_ / "data" / "books"));
}

// Works without the fixture, so it makes its own folder tree, clearing it before it starts and
// after it ends.
TEST(BookShelfTest, TheFirstPlaceWithABookWinsAndStrayFoldersAreNoBooks) {
  const fs::path root = fs::temp_directory_path() / "ww-shelf-test";
  fs::remove_all(root);
  // Writes the least that counts as a book: a file named after the id and its picture bundle
  // beside it. The contents are plain words, which is enough for the shelf to list it.
  const auto book = [](const fs::path& folder, const std::string& id) {
    fs::create_directories(folder);
    WriteFile(folder / id, "main");
    WriteFile(folder / (id + "sprites.hd"), "pictures");
  };
  book(root / "user" / "zz1", "zz1");
  book(root / "user" / ".install-zz2-1", "zz2");  // a half-made install
  book(root / "user" / "common", "common");       // would shadow the shared bundles
  fs::create_directories(root / "user" / "zz3");  // a folder without its bundles
  // With the main bundle alone, zz3 is half a book and must be neither listed nor found.
  WriteFile(root / "user" / "zz3" / "zz3", "main only");
  book(root / "system" / "zz1", "zz1");
  book(root / "system" / "ab1", "ab1");
  // Built-in books share one folder, while those in the user and system places have a folder each.
  book(root / "builtin", "ab1");
  book(root / "builtin", "kx1");
  WriteFile(root / "builtin" / "commonsprites.hd", "shared");
  WriteFile(root / "builtin" / "common", "shared");

  const BookShelf shelf((root / "user").string(), (root / "system").string(),
                        (root / "builtin").string());
  std::vector<std::string> listed;
  for (const auto& b : shelf.Books())
    listed.push_back(b.id + " " + std::string(BookShelf::PlaceName(b.place)));
  // Sorted by id, and within one id by place: installed, then system, then built-in. So zz1 shows
  // its installed copy before the system one, and ab1, which has no installed copy, starts with
  // system.
  EXPECT_EQ(listed, (std::vector<std::string>{"ab1 system", "ab1 built-in", "kx1 built-in",
                                              "zz1 installed", "zz1 system"}));
  // The lookup gives the first copy in that order, so the system copy of ab1 goes before the
  // built-in one.
  EXPECT_EQ(shelf.Find("AB1")->place, BookShelf::Place::System);
  EXPECT_FALSE(shelf.Find("zz2"));
  EXPECT_FALSE(shelf.Find("zz3"));
  EXPECT_FALSE(shelf.Find("common"));
  // A missing place is no place.
  EXPECT_EQ(BookShelf({}, (root / "none").string(), {}).Books().size(), 0u);
  fs::remove_all(root);
}

}  // namespace
