// wwbundle: bundles built from small source folders made here, read back
// with libzip and the engine's Bundle; the checks that keep bad content out;
// and the listing of `check`.
#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/render/ImageCodec.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tools/wwbundle/BundleTool.h"

namespace {

namespace fs = std::filesystem;
using engine::test::Bytes;
using engine::test::MakePng;
using engine::test::MakeWav;
using engine::test::ReadFile;
using engine::test::TempFolder;
using engine::test::ToBytes;
using engine::test::WriteFile;
using wwbundle::BundleTool;

void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, ToBytes(text)); }

// A 24 x 16 dot: rasterised at its own size, the PNG must be 24 x 16.
constexpr const char* kDotSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16">)"
                                R"(<circle cx="12" cy="8" r="6" fill="#3366cc"/></svg>)";

// Forty copies of a 20-byte line make 800 very repetitive bytes, so deflate shrinks them a lot.
// The tests that expect deflated text entries rely on this; a short or random text might come out
// no smaller than it went in.
std::string Words() {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "apple banana cherry\n";  // deflate pays off
  return words;
}

// A scene on the "main" bundle using the picture bundle's sprite and sound,
// with `imageFields` as the Image component's fields.
std::string MenuScene(const std::string& imageFields) {
  // The argument is pasted unchanged between the braces of "fields", so it must be a
  // comma-separated run of JSON members without outer braces. The sound reference is fixed here,
  // so a case that spoils the sprite leaves "ding" valid. The nesting gives the picture object the
  // path "Canvas/Dot", which the error tests look for.
  return R"({"format": 2, "kind": "scene", "name": "Menu", "objects": [
    {"name": "Canvas", "rect": {"sizeDelta": [1920, 1080]}, "components": [{"type": "Canvas"}],
     "children": [{"name": "Dot", "rect": {"sizeDelta": [24, 16]}, "components": [
       {"type": "Image", "fields": {)" +
         imageFields + R"(}},
       {"type": "AudioSource", "fields": {"clip": {"bundle": "pics.hd", "name": "ding"}}}]}]}]})";
}

// Assets are referred to by bundle name and file stem: "dot" here stands for Art/dot.svg, with
// neither folder nor extension. Callers may append more fields, starting with a comma.
const std::string kGoodImage = R"("sprite": {"bundle": "pics.hd", "name": "dot"})";

// The content folder every case starts from: two bundles, one referring to the other.
class WwbundleTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so changes to this content never reach
  // another test. The folder "pics" declares the bundle name "pics.hd": Build takes the folder
  // name, while references and output files use the bundle name. Other tests count these files and
  // repeat their sizes, so adding one here changes their expected numbers.
  void SetUp() override {
    const fs::path pics = Content() / "pics";
    WriteText(pics / "bundle.json", R"({"format": 1, "bundle": "pics.hd"})");
    WriteText(pics / "Art/dot.svg", kDotSvg);
    WriteFile(pics / "Art/photo.png", MakePng(5, 4));
    WriteFile(pics / "Sounds/ding.wav", MakeWav(4800, 48000));
    const fs::path main = Content() / "main";
    WriteText(main / "bundle.json", R"({"format": 1, "bundle": "main"})");
    WriteText(main / "Menu.scene.json", MenuScene(kGoodImage));
    WriteText(main / "Text/words.txt", Words());
    WriteText(main / "Text/levels.plist", "<plist><array>" + Words() + "</array></plist>");
  }

  fs::path Content() const { return root_.Path() / "content"; }
  fs::path Out() const { return root_.Path() / "StreamingAssets"; }

  // Both streams belong to the fixture, so text from several builds in one test piles up in them.
  // With withRoot false, assetsRoot keeps its default and the tool is not told where other
  // bundles' sources lie.
  int Build(const std::string& folder, const fs::path& output, bool withRoot = true) {
    BundleTool tool(out_, err_);
    BundleTool::BuildOptions options;
    options.source = Content() / folder;
    options.output = output;
    if (withRoot) options.assetsRoot = Content();
    return tool.Build(options);
  }
  // Both builds run even if the first fails, so err_ can hold the messages of both; the code of
  // "pics" wins when both fail. The order is not a dependency: "main" resolves its references
  // against the source folders under the assets root, as the depfile test shows by building it
  // alone.
  int BuildBoth() {
    const int pics = Build("pics", Out() / "pics.hd");
    const int main = Build("main", Out() / "main");
    return pics != BundleTool::kOk ? pics : main;
  }

  TempFolder root_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// The method is libzip's compression number, to be compared with ZIP_CM_STORE or ZIP_CM_DEFLATE.
struct ZipEntry {
  std::string name;
  std::uint16_t method = 0;
};

// Entries come back in archive index order, without sorting, so callers can check the order the
// tool wrote. A failed open is reported with EXPECT, because ASSERT macros need a function
// returning void; the empty result then trips the caller's size check.
std::vector<ZipEntry> ZipEntries(const fs::path& file) {
  std::vector<ZipEntry> entries;
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(archive, nullptr) << file << ": libzip error " << code;
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    EXPECT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st), 0);
    // st.name points into memory owned by the archive, so it must be copied into the std::string
    // before the archive is closed.
    entries.push_back({st.name, st.comp_method});
  }
  // Closes the archive without writing anything back, which suits a read-only look.
  zip_discard(archive);
  return entries;
}

TEST_F(WwbundleTest, PicturesAndSoundsAreStoredTextIsDeflatedInPathOrder) {
  ASSERT_EQ(BuildBoth(), BundleTool::kOk) << err_.str();

  const auto pics = ZipEntries(Out() / "pics.hd");
  // Four files lie in the folder and three entries are expected. The ASSERT also guards the
  // indexing below, which would run past the end of a shorter list.
  ASSERT_EQ(pics.size(), 3u);
  // The SVG became a PNG of the same name; bundle.json is not an entry.
  EXPECT_EQ(pics[0].name, "Art/dot.png");
  EXPECT_EQ(pics[1].name, "Art/photo.png");
  EXPECT_EQ(pics[2].name, "Sounds/ding.wav");
  // The rasterised SVG is held to the same rule as the copied PNG and the sound.
  for (const ZipEntry& e : pics) EXPECT_EQ(e.method, ZIP_CM_STORE) << e.name;

  const auto main = ZipEntries(Out() / "main");
  ASSERT_EQ(main.size(), 3u);
  EXPECT_EQ(main[0].name, "Menu.scene.json");
  EXPECT_EQ(main[1].name, "Text/levels.plist");
  EXPECT_EQ(main[2].name, "Text/words.txt");
  for (const ZipEntry& e : main) EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
}

TEST_F(WwbundleTest, SvgArtIsRasterisedAtItsOwnSize) {
  ASSERT_EQ(Build("pics", Out() / "pics.hd"), BundleTool::kOk) << err_.str();
  std::string error;
  auto bundle = engine::Bundle::Open((Out() / "pics.hd").string(), error);
  ASSERT_TRUE(bundle) << error;
  // The engine looks assets up by stem and kind, not by the entry path Art/dot.png, so this also
  // checks that the converted picture is still found under the name scenes use.
  const auto* entry = bundle->Find("dot", engine::AssetKind::Sprite);
  ASSERT_NE(entry, nullptr);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(bundle->Read(*entry, png, error)) << error;
  auto texture = engine::ImageCodec::Decode(png, "dot", error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->Width(), 24);
  EXPECT_EQ(texture->Height(), 16);
}

TEST_F(WwbundleTest, BuildingTwiceGivesTheSameBytes) {
  ASSERT_EQ(Build("pics", Out() / "pics.hd"), BundleTool::kOk) << err_.str();
  ASSERT_EQ(Build("main", Out() / "main"), BundleTool::kOk) << err_.str();
  // The first results are kept in memory as whole files, so the comparison covers headers and
  // entry order as well as contents.
  const Bytes pics = ReadFile(Out() / "pics.hd");
  const Bytes main = ReadFile(Out() / "main");
  // File times must not leak into the archive.
  for (const char* file : {"pics/Art/dot.svg", "pics/Art/photo.png", "main/Text/words.txt"})
    fs::last_write_time(Content() / file, fs::file_time_type::clock::now() + std::chrono::hours(3));
  // The second build goes to another folder but keeps the file names, since an output whose name
  // differs from the bundle's is refused.
  const fs::path again = root_.Path() / "again";
  ASSERT_EQ(Build("pics", again / "pics.hd"), BundleTool::kOk) << err_.str();
  ASSERT_EQ(Build("main", again / "main"), BundleTool::kOk) << err_.str();
  // The sources moved by three hours, far more than the two-second step of zip's DOS times, so a
  // stored file time would change these bytes.
  EXPECT_EQ(ReadFile(again / "pics.hd"), pics);
  EXPECT_EQ(ReadFile(again / "main"), main);

  // Nor may the time of the build: every entry carries one fixed time long past.
  int code = 0;
  zip_t* archive = zip_open((again / "main").c_str(), ZIP_RDONLY, &code);
  ASSERT_NE(archive, nullptr);
  // Zip's DOS times carry no time zone, so reading them back can shift them by some hours. A full
  // day of margin keeps such a shift from mattering, while the time of a build just made would
  // still fail.
  const std::time_t dayAgo = std::time(nullptr) - 24 * 3600;
  // Equal times collapse into one element, so a size of 1 proves that the entries agree. An empty
  // archive would give 0 and fail, which also keeps the dereference of begin() below valid.
  std::set<std::time_t> times;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st), 0);
    times.insert(st.mtime);
  }
  zip_discard(archive);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_LT(*times.begin(), dayAgo);
}

TEST_F(WwbundleTest, TheDepfileNamesTheOtherBundlesFilesThatWereUsed) {
  // The tool is driven directly because the Build helper has no way to set a depfile.
  BundleTool tool(out_, err_);
  BundleTool::BuildOptions options;
  options.source = Content() / "main";
  options.output = Out() / "main";
  options.assetsRoot = Content();
  options.depfile = root_.Path() / "main.d";
  ASSERT_EQ(tool.Build(options), BundleTool::kOk) << err_.str();
  const Bytes bytes = ReadFile(options.depfile);
  const std::string depfile(bytes.begin(), bytes.end());
  // rfind with start position 0 matches at the very beginning or not at all, so this means "starts
  // with". The file must open with the output path and a colon, the form of a Makefile rule.
  EXPECT_EQ(depfile.rfind(options.output.string() + ":", 0), 0u) << depfile;
  // The two pics files are the ones the scene refers to. The picture is listed as dot.svg, the
  // source that can change, not as the dot.png made from it.
  for (const char* used :
       {"main/Menu.scene.json", "main/Text/words.txt", "pics/Art/dot.svg", "pics/Sounds/ding.wav"})
    EXPECT_NE(depfile.find((Content() / used).string()), std::string::npos) << used << "\n"
                                                                            << depfile;
  // A picture nobody refers to is no reason to rebuild this bundle.
  EXPECT_EQ(depfile.find("photo.png"), std::string::npos) << depfile;
}

// One way to spoil the good content. The callback runs after SetUp and gets the content folder,
// not a bundle's own folder, so its paths start with "main/" or "pics/".
struct BadContentCase {
  const char* what;
  std::function<void(const fs::path& content)> spoil;
  std::string bundle;               // the folder built
  std::vector<std::string> expect;  // all in the error output
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadContentCase& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would not do, as it
// brings in ::testing::Test a second time.
class WwbundleBadContentTest : public WwbundleTest,
                               public ::testing::WithParamInterface<BadContentCase> {};

TEST_P(WwbundleBadContentTest, FailsNamingTheFileAndWritesNothing) {
  const BadContentCase& c = GetParam();
  c.spoil(Content());
  // The proper bundle name is used for "pics", because a wrong output name is a content error too
  // and would hide whether the spoiled file was noticed.
  const fs::path output = Out() / (c.bundle == "pics" ? "pics.hd" : c.bundle);
  EXPECT_EQ(Build(c.bundle, output), BundleTool::kContentError) << c.what;
  for (const std::string& part : c.expect)
    EXPECT_NE(err_.str().find(part), std::string::npos) << c.what << ": no \"" << part << "\" in\n"
                                                        << err_.str();
  EXPECT_FALSE(fs::exists(output)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WwbundleBadContentTest,
    ::testing::Values(
        BadContentCase{"a missing sprite",
                       [](const fs::path& c) {
                         // The bundle exists but holds no "cat", so the lookup fails at the asset
                         // name. The expected parts trace the fault from file to object,
                         // component, field and value.
                         WriteText(c / "main/Menu.scene.json",
                                   MenuScene(R"("sprite": {"bundle": "pics.hd", "name": "cat"})"));
                       },
                       "main",
                       {"Menu.scene.json", "object \"Canvas/Dot\"", "component Image",
                        "field \"sprite\"", "\"cat\""}},
        BadContentCase{"an enum value of no name",
                       [](const fs::path& c) {
                         // The added field begins with a comma because it follows the valid sprite
                         // field; the JSON stays well formed and the enum value is the one fault.
                         WriteText(c / "main/Menu.scene.json",
                                   MenuScene(kGoodImage + R"(, "fillMethod": "Sideways")"));
                       },
                       "main",
                       {"Menu.scene.json", "object \"Canvas/Dot\"", "component Image",
                        "field \"fillMethod\"", "\"Sideways\" is not one of"}},
        BadContentCase{
            "a misspelt key of a rectangle",
            [](const fs::path& c) {
              // "rect" is a key of the object itself, yet the message is expected to place the bad
              // key in a component called RectTransform.
              WriteText(c / "main/Menu.scene.json",
                        R"({"format": 2, "kind": "scene", "objects": [
                                     {"name": "Canvas", "rect": {"pivto": [0, 0]}}]})");
            },
            "main",
            {"Menu.scene.json", "object \"Canvas\"", "component RectTransform", "field \"pivto\""}},
        BadContentCase{"a sprite from a bundle that does not exist",
                       [](const fs::path& c) {
                         // Here the asset name "dot" is a real one and the bundle is not, so the
                         // message must be about the bundle.
                         WriteText(c / "main/Menu.scene.json",
                                   MenuScene(R"("sprite": {"bundle": "nope", "name": "dot"})"));
                       },
                       "main",
                       {"Menu.scene.json", "field \"sprite\"", "no bundle \"nope\""}},
        BadContentCase{
            "an object reference to no object",
            [](const fs::path& c) {
              WriteText(c / "main/Menu.scene.json",
                        R"({"format": 2, "kind": "scene", "objects": [
                                     {"name": "Canvas", "rect": {}, "components": [
                                       {"type": "Canvas",
                                        "fields": {"worldCamera": {"object": "Camera"}}}]}]})");
            },
            "main",
            {"Menu.scene.json", "object \"Canvas\"", "component Canvas", "field \"worldCamera\""}},
        BadContentCase{"a scene file that is not JSON",
                       [](const fs::path& c) { WriteText(c / "main/Menu.scene.json", "{"); },
                       "main",
                       {"Menu.scene.json"}},
        BadContentCase{"a template that is an instance of itself",
                       [](const fs::path& c) {
                         // The template Loop holds a child that is an instance of Loop, so
                         // expanding it would never end; the build has to notice the cycle.
                         WriteText(c / "main/Loop.template.json",
                                   R"({"format": 2, "kind": "template", "objects": [
                                     {"name": "Loop", "children": [
                                       {"name": "Again",
                                        "template": {"bundle": "main", "name": "Loop"}}]}]})");
                       },
                       "main",
                       {"Loop.template.json", "refers back to itself"}},
        BadContentCase{"a controller naming an unknown clip",
                       [](const fs::path& c) {
                         // Flip is named by a state, but the content folder holds no such clip.
                         WriteText(c / "main/Card.controller.json",
                                   R"({"format": 2, "name": "Card",
                                       "states": [{"name": "idle", "clip": "Flip"}]})");
                       },
                       "main",
                       {"Card.controller.json", "Flip"}},
        BadContentCase{"an SVG the rasteriser cannot read",
                       [](const fs::path& c) { WriteText(c / "pics/Art/bad.svg", "<svg"); },
                       "pics",
                       {"bad.svg", "rsvg-convert"}},
        BadContentCase{"a PNG that does not decode",
                       [](const fs::path& c) { WriteText(c / "pics/Art/broken.png", "PNG?"); },
                       "pics",
                       {"broken.png"}},
        BadContentCase{"a sound that does not decode",
                       [](const fs::path& c) { WriteText(c / "pics/Sounds/hum.wav", "RIFF"); },
                       "pics",
                       {"hum.wav"}},
        BadContentCase{"an extension bundles do not take",
                       [](const fs::path& c) { WriteText(c / "main/notes.md", "# notes"); },
                       "main",
                       {"notes.md", "extension"}},
        BadContentCase{"a file name with \"..\"",
                       [](const fs::path& c) { WriteText(c / "main/Text/a..b.txt", "hi"); },
                       "main",
                       {"a..b.txt", "\"..\""}},
        BadContentCase{"an SVG and a PNG that make the same entry",
                       [](const fs::path& c) { WriteFile(c / "pics/Art/dot.png", MakePng(2, 2)); },
                       "pics",
                       {"Art/dot.png"}},
        BadContentCase{"a folder without bundle.json",
                       [](const fs::path& c) { fs::remove(c / "main/bundle.json"); },
                       "main",
                       {"bundle.json"}}),
    [](const ::testing::TestParamInfo<BadContentCase>& info) {
      // Test names may hold only letters, digits and underscores, and must be unique, so the
      // descriptions with their spaces and quotes cannot serve. Names follow position: a case
      // inserted in the middle renumbers those after it.
      return "Case" + std::to_string(info.index);
    });

TEST_F(WwbundleTest, OtherBundlesAreKnownOnlyThroughTheAssetsRoot) {
  // The pics folder lies right beside main in the content folder, yet without the assets root its
  // bundle counts as unknown.
  EXPECT_EQ(Build("main", Out() / "main", /*withRoot=*/false), BundleTool::kContentError);
  EXPECT_NE(err_.str().find("no bundle \"pics.hd\""), std::string::npos) << err_.str();
}

TEST_F(WwbundleTest, TheOutputMustCarryTheBundlesName) {
  // The folder is called "pics" but the bundle "pics.hd", and the output name has to match the
  // latter. The message must give the expected name.
  EXPECT_EQ(Build("pics", Out() / "pics"), BundleTool::kContentError);
  EXPECT_NE(err_.str().find("\"pics.hd\""), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(Out() / "pics"));
}

// The lines of one kind's group in a `check` listing.
std::vector<std::string> Group(const std::string& listing, const std::string& kind) {
  // Relies on the listing's indentation: two spaces before a kind, at least four before an asset.
  // With kind "Sprite", the line "  Sprite" switches collecting on, "    dot ..." is kept, and "
  // AudioClip" switches it off. Groups of the same kind from several bundles end up in one list.
  std::vector<std::string> lines;
  std::istringstream in(listing);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("    ", 0) == 0) {
      if (inside) lines.push_back(line);
    } else {
      // The whole line must equal the heading, so a kind whose name merely begins the same way
      // does not match.
      inside = line == "  " + kind;
    }
  }
  return lines;
}

// The parts must all occur in one line, in whatever order; parts spread over two lines do not
// count. This ties a name to its own method and size.
bool AnyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST_F(WwbundleTest, CheckListsAssetsByKindAndFindsTheBundlesBeside) {
  ASSERT_EQ(BuildBoth(), BundleTool::kOk) << err_.str();
  BundleTool tool(out_, err_);
  ASSERT_EQ(tool.Check({{Out() / "main", Out() / "pics.hd"}, {}}), BundleTool::kOk) << err_.str();
  // This stream also received whatever the two builds printed, so the listing is searched by group
  // and not compared as a whole.
  const std::string listing = out_.str();
  const auto sprites = Group(listing, "Sprite");
  ASSERT_EQ(sprites.size(), 2u) << listing;
  EXPECT_TRUE(AnyLineHas(sprites, {"dot", "stored", "Art/dot.png"})) << listing;
  EXPECT_TRUE(AnyLineHas(sprites, {"photo", "stored"})) << listing;
  // Same arguments as in SetUp, so the size is that of the source file; a stored entry has to show
  // exactly that many bytes.
  const std::string dingSize = std::to_string(MakeWav(4800, 48000).size()) + " bytes";
  EXPECT_TRUE(AnyLineHas(Group(listing, "AudioClip"), {"ding", "stored", dingSize})) << listing;
  EXPECT_TRUE(AnyLineHas(Group(listing, "Scene"), {"Menu", "deflated"})) << listing;
  // The .txt and the .plist file both count as TextAsset.
  EXPECT_EQ(Group(listing, "TextAsset").size(), 2u) << listing;

  // Named alone, main's references resolve against pics.hd beside it.
  std::ostringstream out, err;
  // Fresh streams and a fresh tool keep the first check's bundles and output out of this one.
  BundleTool alone(out, err);
  EXPECT_EQ(alone.Check({{Out() / "main"}, {}}), BundleTool::kOk) << err.str();
}

TEST_F(WwbundleTest, CheckFindsWhatTheBuildWouldHaveRefused) {
  // The archive is written with libzip directly, bypassing the build's checks. No pics.hd is built
  // in this test, so the scene's reference has nothing beside it to resolve against.
  const fs::path bundle = Out() / "other";
  // SetUp creates just the content folder, so the output folder has to be made before the archive
  // is written.
  fs::create_directories(Out());
  engine::test::BuildWithLibzip(bundle, {{"Menu.scene.json", ToBytes(MenuScene(kGoodImage)), false},
                                         {"Art/flat.png", ToBytes("not a picture"), true},
                                         {"readme.md", ToBytes("hello"), false}});
  BundleTool tool(out_, err_);
  EXPECT_EQ(tool.Check({{bundle}, {}}), BundleTool::kContentError);
  const std::string err = err_.str();
  // Faults from three different entries are expected in one run, so the check must carry on after
  // the first. Messages start with the bundle's file name.
  for (const char* part : {"other: Menu.scene.json", "no bundle \"pics.hd\"", "other: Art/flat.png",
                           "other: readme.md"})
    EXPECT_NE(err.find(part), std::string::npos) << part << " not in\n" << err;
}

// Uses no fixture: the arguments are plain words, and the command line must be turned down before
// it matters whether such paths exist.
TEST(WwbundleCommandLineTest, BadCommandLinesExitWithTwo) {
  // Covers missing and surplus arguments, an unknown command, an option without its value, an
  // unknown option and a repeated one. An option that build accepts, --assets-root, must still be
  // refused by check.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"pack", "a", "b"},
      {"build", "only-one"},
      {"build", "a", "b", "c"},
      {"build", "a", "b", "--assets-root"},
      {"build", "a", "b", "--colour", "x"},
      {"build", "a", "b", "--assets-root", "x", "--assets-root", "y"},
      {"check"},
      {"check", "x", "--assets-root", "y"},
      {"schema"},
      {"schema", "a", "b"},
      {"schema", "a", "--resources", "b"},
  };
  for (const auto& args : cases) {
    // New streams for each case, so a usage text printed for an earlier one cannot satisfy the
    // search below.
    std::ostringstream out, err;
    BundleTool tool(out, err);
    EXPECT_EQ(tool.Run(args), BundleTool::kUsageError) << ::testing::PrintToString(args);
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
  }
}

}  // namespace
