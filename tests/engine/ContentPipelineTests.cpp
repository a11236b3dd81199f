// The bundle build with files generated from a book's sources: they join the
// bundle folder's own files, the folder's own files always win, and other
// bundles see the generated assets when they resolve references.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tools/wwbundle/BundleTool.h"

namespace {

namespace fs = std::filesystem;
using engine::test::Bytes;
using engine::test::MakePng;
using engine::test::MakeWav;
using engine::test::TempFolder;
using engine::test::ToBytes;
using engine::test::WriteFile;
using wwbundle::BundleTool;

// Stands in for both the generated cat and the generated dog, so the text itself proves nothing;
// what counts is which file name it is stored under.
constexpr const char* kDotSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16">)"
                                R"(<circle cx="12" cy="8" r="6" fill="#3366cc"/></svg>)";

// Every entry of a bundle file with its bytes.
std::map<std::string, Bytes> Entries(const fs::path& file) {
  std::map<std::string, Bytes> entries;
  int code = 0;
  // Opened read-only, so looking at a build's result can't change it; on failure the archive is
  // null and the reason is left in code.
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(archive, nullptr) << file << ": libzip error " << code;
  // A gtest ASSERT can't be used in a function that returns a value, so the EXPECT above records
  // the failure and this guard keeps the null archive from being used. The caller then gets an
  // empty map.
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    EXPECT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st), 0);
    // st.size is the unpacked length, so a full read must return exactly that many bytes; a
    // shorter count means a damaged entry.
    Bytes bytes(st.size);
    zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    EXPECT_NE(in, nullptr);
    if (in) {
      EXPECT_EQ(zip_fread(in, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
      zip_fclose(in);
    }
    // The map sorts by name, which lets a test compare name lists without depending on the order
    // inside the archive. The key is a copy, needed because st.name belongs to the archive closed
    // below.
    entries[st.name] = std::move(bytes);
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return entries;
}

// Lays out two parallel trees under one temporary root: content/pics with the book's own files and
// generated/pics with what a generator made. The folder name ties the two together. Each test gets
// a new fixture, and so starts without any earlier output.
class ContentPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Content() / "pics/bundle.json", ToBytes(R"({"format": 1, "bundle": "pics.hd"})"));
    WriteFile(Content() / "pics/cat.png", ownCat_);
    WriteFile(Content() / "pics/hello.wav", ownHello_);
    // What a generator made for the same book: a cat of its own, a dog, and a
    // word the publisher recorded (never read: not even a real Ogg file).
    WriteFile(Generated() / "pics/cat.svg", ToBytes(kDotSvg));
    // The dog has no counterpart in the content folder, so the generated one must be used.
    WriteFile(Generated() / "pics/dog.svg", ToBytes(kDotSvg));
    WriteFile(Generated() / "pics/hello.ogg", ToBytes("not a sound"));
    WriteFile(Generated() / "pics/bye.wav", MakeWav(2400, 48000));
  }

  fs::path Content() const { return root_.Path() / "content"; }
  fs::path Generated() const { return root_.Path() / "generated"; }
  fs::path Out() const { return root_.Path() / "out"; }

  // Builds content/<folder> into out/<bundle> and returns the tool's exit code. Both roots are
  // always passed, even after a test has deleted the generated tree. The message streams are
  // shared by all calls in a test, so err_ still holds the text of earlier builds.
  int Build(const std::string& folder, const std::string& bundle) {
    BundleTool tool(out_, err_);
    BundleTool::BuildOptions options;
    options.source = Content() / folder;
    options.output = Out() / bundle;
    options.assetsRoot = Content();
    options.generatedRoot = Generated();
    return tool.Build(options);
  }

  // Kept as members because they are both the input written in SetUp and the expected bytes of the
  // finished bundle.
  const Bytes ownCat_ = MakePng(5, 4);
  const Bytes ownHello_ = MakeWav(4800, 48000);
  TempFolder root_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Names clash by stem, not by full file name: cat.svg yields to cat.png and hello.ogg to
// hello.wav. Of the four generated files two remain, bye.wav as it is and dog.svg turned into
// dog.png, which gives four entries with the folder's own two. The manifest bundle.json isn't
// packed as an entry.
TEST_F(ContentPipelineTest, GeneratedFilesJoinTheBundleAndTheFoldersOwnWin) {
  ASSERT_EQ(Build("pics", "pics.hd"), BundleTool::kOk) << err_.str();
  const auto entries = Entries(Out() / "pics.hd");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"bye.wav", "cat.png", "dog.png", "hello.wav"}));
  EXPECT_EQ(entries.at("cat.png"), ownCat_) << "the book's own picture must win";
  EXPECT_EQ(entries.at("hello.wav"), ownHello_) << "the book's own recording must win";
  EXPECT_NE(entries.at("dog.png"), Bytes()) << "the generated picture is rasterised";
}

TEST_F(ContentPipelineTest, OtherBundlesResolveGeneratedAssets) {
  WriteFile(Content() / "main/bundle.json", ToBytes(R"({"format": 1, "bundle": "main"})"));
  // The scene refers to pics.hd by stem, "dog" for a sprite and "bye" for a clip, and both exist
  // just in the generated tree.
  WriteFile(Content() / "main/Menu.scene.json", ToBytes(R"({"format": 2, "kind": "scene",
    "name": "Menu", "objects": [{"name": "Canvas", "rect": {"sizeDelta": [1920, 1080]},
    "components": [{"type": "Canvas"}], "children": [{"name": "Dog", "rect": {"sizeDelta": [24, 16]},
    "components": [{"type": "Image", "fields": {"sprite": {"bundle": "pics.hd", "name": "dog"}}},
    {"type": "AudioSource", "fields": {"clip": {"bundle": "pics.hd", "name": "bye"}}}]}]}]})"));
  // The pics.hd bundle is not built in this test, so the references are resolved from the source
  // trees and not from a finished bundle.
  EXPECT_EQ(Build("main", "main"), BundleTool::kOk) << err_.str();
  // Repeating the same build without the generated tree shows that the first success really came
  // from those files.
  fs::remove_all(Generated());
  EXPECT_EQ(Build("main", "main"), BundleTool::kContentError) << "dog and bye are generated only";
  EXPECT_NE(err_.str().find("dog"), std::string::npos) << err_.str();
}

// A file type the bundle can't hold is an error and not something to skip, and the failed build
// must leave no output file behind.
TEST_F(ContentPipelineTest, AGeneratedFileThatCannotGoInStopsTheBuild) {
  WriteFile(Generated() / "pics/notes.doc", ToBytes("?"));
  EXPECT_EQ(Build("pics", "pics.hd"), BundleTool::kContentError);
  EXPECT_NE(err_.str().find("notes.doc"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(Out() / "pics.hd"));
}

// The arguments are rejected before any folder matters: a, b and g need not exist for this check.
TEST(ContentPipelineCommandLineTest, GeneratedRootNeedsTheAssetsRoot) {
  std::ostringstream out, err;
  BundleTool tool(out, err);
  EXPECT_EQ(tool.Run({"build", "a", "b", "--generated-root", "g"}), BundleTool::kUsageError);
  EXPECT_NE(err.str().find("--generated-root needs --assets-root"), std::string::npos) << err.str();
}

}  // namespace
