// wwbundle check-book: a small complete book made here checks out from its
// sources and from its built bundles; each fault a publisher can make is
// named with its file and line, all of one book's faults in one run; and the
// fixture book, which has no pictures or sounds for its cards, reports that.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/render/Sprite.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tools/wwbundle/ArchiveSource.h"
#include "tools/wwbundle/BundleTool.h"

namespace {

namespace fs = std::filesystem;
using engine::test::MakePng;
using engine::test::MakeWav;
using engine::test::TempFolder;
using engine::test::ToBytes;
using engine::test::WriteFile;
using wwbundle::BundleTool;

// A script with a table of achievement pictures, as the game scenes carry.
class AchievementTable : public engine::Component {
  // Scene files name a component by its type as text, so the "type" that PictureTable writes has
  // to stay the same word as this class name.
  ENGINE_COMPONENT(AchievementTable)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    // The string is the field's key in the scene file. PictureTable writes the same key and the
    // case with ten pictures expects it in the error text, so the three change together.
    r.Field("allAchievementSprites", &AchievementTable::allAchievementSprites);
  }
  std::vector<std::shared_ptr<const engine::Sprite>> allAchievementSprites;
};

// Many callers pass paths in folders that do not exist yet and create none themselves, so they
// count on WriteFile to make the parent folders.
void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, ToBytes(text)); }

// `objects` is pasted into the array as raw JSON, neither quoted nor checked. The default leaves
// "objects": [], a valid scene with nothing in it.
std::string Scene(const std::string& name, const std::string& objects = "") {
  return R"({"format": 2, "kind": "scene", "name": ")" + name + R"(", "objects": [)" + objects +
         "]}";
}

// `count` pictures for the achievement table.
std::string PictureTable(int count) {
  // Every reference names the same picture, "star", which WriteGoodBook puts in commonsprites.hd.
  // The tests vary only how many references there are, not which pictures they name.
  std::string refs;
  // The comma goes before each entry but the first, so a count of 2 gives "{...}, {...}" with no
  // trailing comma, which JSON would not allow.
  for (int i = 0; i < count; ++i)
    refs += std::string(i ? ", " : "") + R"({"bundle": "commonsprites.hd", "name": "star"})";
  return R"({"name": "Game", "components": [{"type": "AchievementTable", "fields":
            {"allAchievementSprites": [)" +
         refs + "]}}]}";
}

// One key a line, so a line number names one value.
std::string Settings(const std::string& tier2 = "<integer>20</integer>",
                     const std::string& book = "tb", bool stageC = true) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "<key>Book</key><string>" +
         book +
         "</string>\n"
         "<key>review_score_tire1</key><integer>10</integer>\n"
         "<key>review_score_tire2</key>" +
         tier2 +
         "\n"
         "<key>review_score_tire3</key><integer>30</integer>\n"
         "<key>review_score_tire4</key><integer>40</integer>\n"
         "<key>stage_b_time_duration</key><integer>60</integer>\n" +
         (stageC ? "<key>stage_c_time_duration</key><integer>45</integer>\n" : "") +
         "</dict>\n</plist>\n";
}

// One entry a line from line 4 on; entry `badSpeed`'s speed is a real.
std::string Achievements(int count, int badSpeed = -1) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
  // The ids count from 1 while `badSpeed` counts from 0. Its default of -1 equals no i, so by
  // default every speed is an integer.
  for (int i = 0; i < count; ++i)
    text += "<dict><key>id</key><integer>" + std::to_string(i + 1) +
            "</integer><key>name</key><string>a</string><key>points</key><integer>0</integer>"
            "<key>speed</key>" +
            (i == badSpeed ? "<real>1.5</real>" : "<integer>0</integer>") +
            "<key>complete</key><integer>0</integer><key>description</key><string>d</string>"
            "</dict>\n";
  return text + "</array>\n</plist>\n";
}

// Lines end in CR LF, and the last has no line end, since one there would make an empty fifth
// line. Node i is on line i + 2, and its next is i + 2 as well (0 gives 2, 1 gives 3) until the
// last node's -1. "dog" and "colour" each appear on one line only, while "cat" and "sun" appear on
// two.
const std::string kLevels =
    "index,name,text,type,next,cards\r\n"
    "0,Unit 1,1,1,2,cat;dog\r\n"
    "1,Unit 2,2,2,3,sun;colour\r\n"
    "2,Final review,F,4,-1,cat;sun";

// `names` is pasted in as the inside of a JSON array, so the caller supplies the quotes and
// commas. That lets one case pass four names instead of five.
std::string Splash(const std::string& names) {
  return Scene("Splash", R"({"name": "Splash", "components": [{"type": "SplashScript",
            "fields": {"bookId": "tb", "characterNames": [)" +
                             names + "]}}]}");
}
// Each name needs a template called name + "Holder" in animassets.hd. WriteGoodBook writes those
// from its own list of the same five names, so a change here needs one there.
const std::string kFiveNames = R"("Ann", "Ben", "Cat", "Dan", "Eve")";

// The files are written by name, but the order still matters to a reader: positions count from 0
// and match the numbers in the expected errors, such as 2 for LevelSelection, 3 for Trophy and 4
// for Practice.
const char* const kTableScenes[] = {"Splash",          "Intro",         "LevelSelection",
                                    "Trophy",          "Practice",      "SingleTapGame",
                                    "DragAndDropGame", "DoubleTapGame", "ReviewGame"};

// The six bundle folders of a complete book "tb" and the built-in resources.
void WriteGoodBook(const fs::path& content) {
  // A bundle goes by the name in its bundle.json, not by its folder. The folder commonsprites, for
  // example, declares "commonsprites.hd", and that is the name scene references use.
  WriteText(content / "common/bundle.json", R"({"format": 1, "bundle": "common"})");
  // Only ReviewGame carries an achievement table. Its 11 pictures match the 11 entries of
  // achievements.plist, for award indices 0 to 10.
  for (const char* name : kTableScenes)
    WriteText(content / "common" / (std::string(name) + ".scene.json"),
              Scene(name, std::string(name) == "ReviewGame" ? PictureTable(11) : ""));
  WriteText(content / "commonassets/bundle.json", R"({"format": 1, "bundle": "commonassets"})");
  WriteText(content / "commonsprites/bundle.json",
            R"({"format": 1, "bundle": "commonsprites.hd"})");
  WriteFile(content / "commonsprites/star.png", MakePng(4, 4));
  WriteText(content / "animassets/bundle.json", R"({"format": 1, "bundle": "animassets.hd"})");
  // These are the templates that the names in kFiveNames lead to: "Dan" needs "DanHolder".
  // Removing one file makes exactly one character fail.
  for (const char* name : {"Ann", "Ben", "Cat", "Dan", "Eve"})
    WriteText(content / "animassets" / (std::string(name) + "Holder.template.json"),
              R"({"format": 2, "kind": "template", "name": ")" + std::string(name) +
                  R"(Holder", "objects": [{"name": "Holder"}]})");
  const fs::path main = content / "books/tb/main";
  WriteText(main / "bundle.json", R"({"format": 1, "bundle": "tb"})");
  WriteText(main / "settings.plist", Settings());
  WriteText(main / "achievements.plist", Achievements(11));
  WriteText(main / "zbLevel.txt", kLevels);
  // "colour" is a special word of this book: its sound is colour_uk.
  for (const char* sound : {"cat", "dog", "sun", "colour_uk"})
    WriteFile(main / (std::string(sound) + ".wav"), MakeWav(480, 48000));
  // Pictures go by the card key itself, so this folder has "colour", while the sound of the same
  // card is stored as "colour_uk".
  const fs::path sprites = content / "books/tb/sprites";
  WriteText(sprites / "bundle.json", R"({"format": 1, "bundle": "tbsprites.hd"})");
  for (const char* picture : {"cat", "dog", "sun", "colour"})
    WriteFile(sprites / (std::string(picture) + ".png"), MakePng(4, 4));
  // This Splash scene is separate from the empty one in the common bundle. The character names are
  // read from here, so the case with four names overwrites this file.
  WriteText(content / "resources/Scenes/Splash.scene.json", Splash(kFiveNames));
  // The entry says "TB" while the book is "tb", yet it has to apply: no sound named "colour"
  // exists, so the good book passes only if the lookup leads to "colour_uk".
  WriteText(content / "resources/Data/specialword.plist",
            "<plist version=\"1.0\"><array><dict><key>key</key><string>colour</string>"
            "<key>book</key><string>TB</string><key>spell</key><string>colour</string>"
            "<key>sound</key><string>colour_uk</string></dict></array></plist>");
}

struct CheckRun {
  int status;
  std::string out, err;
};

// Runs one check with a new tool and new streams, so no output or registered type carries over
// from one run to the next.
CheckRun CheckBook(const BundleTool::BookOptions& options) {
  std::ostringstream out, err;
  BundleTool tool(out, err);
  // The tool knows nothing of this test's own component until it is registered, and the check has
  // to read that component's picture list in ReviewGame.
  tool.Components().Register<AchievementTable>();
  const int status = tool.CheckBook(options);
  return {status, out.str(), err.str()};
}

// Keeps the lines that start with "error: " and cuts off those 7 characters, so "error: a.txt:1:
// x" becomes "a.txt:1: x". Other lines are dropped, while repeated errors stay and count.
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("error: ", 0) == 0) lines.push_back(line.substr(7));
  return lines;
}

TEST(BookCheckTest, ACompleteBookChecksOutFromItsSourcesAndItsBuiltBundles) {
  TempFolder root;
  const fs::path content = root.Path() / "content";
  WriteGoodBook(content);
  // The options are positional: book, built bundles, source content, resources. A source run
  // leaves the second and fourth empty, and the resources are then found under the content folder.
  const CheckRun sources = CheckBook({"tb", {}, content, {}});
  EXPECT_EQ(sources.status, BundleTool::kOk) << sources.err;

  const fs::path streaming = root.Path() / "game/StreamingAssets";
  // Each pair is a source folder and the file to build from it. The file name equals the name in
  // that folder's bundle.json, which is how the check asks for the bundle.
  for (const auto& [folder, name] :
       std::vector<std::pair<std::string, std::string>>{{"common", "common"},
                                                        {"commonassets", "commonassets"},
                                                        {"commonsprites", "commonsprites.hd"},
                                                        {"animassets", "animassets.hd"},
                                                        {"books/tb/main", "tb"},
                                                        {"books/tb/sprites", "tbsprites.hd"}}) {
    std::ostringstream out, err;
    BundleTool tool(out, err);
    // CheckBook registers the type on a tool of its own, so this one needs it too: the common
    // bundle holds the ReviewGame scene with that component.
    tool.Components().Register<AchievementTable>();
    ASSERT_EQ(tool.Build({content / folder, streaming / name, content, {}, {}}), BundleTool::kOk)
        << err.str();
  }
  // The Splash scene and the special words are in none of the six bundles, so a run on built
  // bundles has to be given their folder separately.
  const CheckRun built = CheckBook({"tb", streaming, {}, content / "resources"});
  EXPECT_EQ(built.status, BundleTool::kOk) << built.err;
  EXPECT_NE(built.out.find("checks out"), std::string::npos) << built.out;
}

TEST(BookCheckTest, EachFaultIsNamedWithItsFileAndLine) {
  using Spoil = std::function<void(const fs::path& content)>;
  const auto main = [](const fs::path& c) { return c / "books/tb/main"; };
  // Returns a spoiler that replaces the whole level list. It captures `text` by value because it
  // runs long after this call has returned, when a reference would dangle.
  const auto levels = [main](const std::string& text) {
    return [main, text](const fs::path& c) { WriteText(main(c) / "zbLevel.txt", text); };
  };
  // `what` labels a failure, `spoil` damages a good book, and `named` is a piece of the error text
  // that must then appear.
  struct Case {
    const char* what;
    Spoil spoil;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"a tier as text",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist", Settings("<string>20</string>"));
       },
       "settings.plist:6: \"review_score_tire2\" is string, not integer"},
      {"a stage time missing",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist", Settings("<integer>20</integer>", "tb", false));
       },
       "settings.plist:3: \"stage_c_time_duration\" is missing"},
      {"another book's id",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist", Settings("<integer>20</integer>", "kx2"));
       },
       "settings.plist:4: \"Book\" is \"kx2\", but the book's bundles are named \"tb\""},
      {"settings not a dict",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist", "<plist version=\"1.0\"><array/></plist>");
       },
       "settings.plist:1: expected <dict>, found <array> (the game logs \"No file\""},
      {"no header", levels(kLevels.substr(kLevels.find('\n') + 1)),
       "zbLevel.txt:1: reads as a node line, but the first line is the header"},
      {"an unknown game type", levels("h\r\n0,Unit 1,1,7,2,cat\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: game type 7 is played by no game"},
      {"a review named as a unit", levels("h\r\n0,Unit 1,1,4,2,cat\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: \"Unit 1\" is a unit by its name"},
      {"an index out of step", levels("h\r\n5,Unit 1,1,1,2,cat\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: the index is 5, which names another node; this node's index is 0"},
      {"a type that is no number", levels("h\r\n0,Unit 1,1,x,2,cat\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: the game type (field 3) is not a 32-bit decimal integer: 'x'"},
      {"too few fields", levels("h\r\n0,Unit 1,1,1\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: 4 fields where a node line has at least 6"},
      {"the last node goes on", levels("h\r\n0,Unit 1,1,1,2,cat\r\n1,Final review,F,4,3,sun"),
       "zbLevel.txt:3: next is 3, but the last node's must be -1"},
      {"an early end", levels("h\r\n0,Unit 1,1,1,-1,cat\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: next is -1, which only the last node may have"},
      {"ending in a unit", levels("h\r\n0,Review 1,1,4,2,cat\r\n1,Unit 2,F,1,-1,sun"),
       "zbLevel.txt:3: the last node is a unit"},
      {"an empty line inside", levels("h\r\n0,Unit 1,1,1,2,cat\r\n\r\n2,Final review,F,4,-1,sun"),
       "zbLevel.txt:3: an empty line, which the map counts as a node"},
      {"an empty card key", levels("h\r\n0,Unit 1,1,1,2,cat;;dog\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: an empty card key"},
      {"no card keys", levels("h\r\n0,Unit 1,1,1,2,\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: no card keys, so its game has nothing to deal"},
      {"game type 0", levels("h\r\n0,Unit 1,1,0,2,cat\r\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:2: game type 0 is played by no game"},
      {"a course longer than its map", levels([] {
         // This lambda is called on the spot, so the long list is built once, while the table of
         // cases is being set up.
         std::string text = "h\r\n";
         // Writes indices 0 to 9999, and the review added after the loop has index 10000. That
         // makes 10001 nodes, 10000 of them units. The fault belongs to the list as a whole, so
         // its message has no line number.
         for (int i = 0; i < 10000; ++i) text += std::to_string(i) + ",Unit,U,1,0,cat\r\n";
         return text + "10000,Final review,F,4,-1,sun";
       }()),
       "zbLevel.txt: the level list has 10001 nodes (10000 units and 1 review), but the map of "
       "this book has 42 nodes (35 units and 7 reviews)"},
      {"a trailing empty line", levels(kLevels + "\r\n"), "zbLevel.txt:5: an empty last line"},
      {"plain line feeds", levels("h\n0,Unit 1,1,1,2,cat\n1,Final review,F,4,-1,sun"),
       "zbLevel.txt:1: ends in a bare line feed, not CR LF (so do 1 more lines)"},
      {"a card without its picture",
       [](const fs::path& c) { fs::remove(c / "books/tb/sprites/dog.png"); },
       "zbLevel.txt:2: card key \"dog\": no picture \"dog\" in \"tbsprites.hd\""},
      {"a card without its sound", [main](const fs::path& c) { fs::remove(main(c) / "sun.wav"); },
       "zbLevel.txt:3: card key \"sun\": no sound \"sun\" in \"tb\""},
      {"a special word without its sound",
       [main](const fs::path& c) { fs::remove(main(c) / "colour_uk.wav"); },
       "zbLevel.txt:3: card key \"colour\" (special word): no sound \"colour_uk\" in \"tb\""},
      {"a card picture that does not decode",
       [](const fs::path& c) { WriteText(c / "books/tb/sprites/cat.png", "not a picture"); },
       "cat.png"},
      {"ten achievements",
       [main](const fs::path& c) { WriteText(main(c) / "achievements.plist", Achievements(10)); },
       "achievements.plist: 10 achievements, but the games award indices 0 to 10"},
      {"an achievement's speed as real",
       [main](const fs::path& c) {
         WriteText(main(c) / "achievements.plist", Achievements(11, 3));
       },
       "achievements.plist:7: entry 3 \"speed\" is real, not integer"},
      {"ten achievement pictures",
       [](const fs::path& c) {
         // Writes over the good scene with one picture too few. achievements.plist keeps its 11
         // entries, so only the picture table is at fault.
         WriteText(c / "common/ReviewGame.scene.json", Scene("ReviewGame", PictureTable(10)));
       },
       "ReviewGame.scene.json: AchievementTable's allAchievementSprites has 10 pictures"},
      {"a character template missing",
       [](const fs::path& c) { fs::remove(c / "animassets/DanHolder.template.json"); },
       "Splash.scene.json: character \"Dan\": no template \"DanHolder\" in \"animassets.hd\""},
      {"four character names",
       [](const fs::path& c) {
         WriteText(c / "resources/Scenes/Splash.scene.json",
                   Splash(R"("Ann", "Ben", "Cat", "Dan")"));
       },
       "SplashScript's characterNames holds 4 names, but the boot loads 5"},
      {"a scene of the table missing",
       [](const fs::path& c) { fs::remove(c / "common/Practice.scene.json"); },
       "common: no scene 4 \"Practice\" of the scene table"},
      {"a scene found under another name",
       [](const fs::path& c) {
         // The good file has to go first, or the table would still find a scene with the exact
         // name. The expected error is that entry 3 loads OldTrophy, not that no scene was found.
         fs::remove(c / "common/Trophy.scene.json");
         WriteText(c / "common/OldTrophy.scene.json", Scene("OldTrophy"));
       },
       "OldTrophy.scene.json: the scene 3 \"Trophy\" of the scene table loads this scene"},
      {"a picture a scene's script asks for",
       [](const fs::path& c) {
         // The scene itself mentions no picture. The check has to know from the type IntroScript
         // that P_Arm_01 is needed, and the good book's sprites do not include it.
         WriteText(c / "common/Intro.scene.json",
                   Scene("Intro", R"({"name": "Intro", "components": [{"type": "IntroScript"}]})"));
       },
       "Intro.scene.json: IntroScript: no picture \"P_Arm_01\" in \"tbsprites.hd\""},
      {"the book's picture bundle missing",
       [](const fs::path& c) { fs::remove_all(c / "books/tb/sprites"); },
       "no bundle \"tbsprites.hd\""},
  };
  for (const Case& c : cases) {
    // Adds the case's label to any failure in this pass of the loop, since all cases share the
    // same checking lines.
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps one case's damage out of the next.
    TempFolder root;
    const fs::path content = root.Path() / "content";
    WriteGoodBook(content);
    // Has to come after WriteGoodBook, because spoilers remove or overwrite files that it has just
    // written.
    c.spoil(content);
    const CheckRun run = CheckBook({"tb", {}, content, {}});
    EXPECT_EQ(run.status, BundleTool::kContentError);
    // Other errors may appear beside the expected one, since one fault can cause several: without
    // the sprite bundle, for example, the cards have no pictures either.
    EXPECT_NE(run.err.find(c.named), std::string::npos) << c.named << " not in\n" << run.err;
  }
}

TEST(BookCheckTest, AllFaultsOfABookAreNamedInOneRun) {
  TempFolder root;
  const fs::path content = root.Path() / "content";
  WriteGoodBook(content);
  const fs::path main = content / "books/tb/main";
  WriteText(main / "settings.plist", Settings("<real>2</real>", "tb", false));
  WriteText(main / "zbLevel.txt", "h\r\n0,Unit 1,1,9,2,cat;fish\r\n1,Final review,F,4,-1,sun\n");
  WriteText(main / "achievements.plist", Achievements(3));
  fs::remove(content / "common/LevelSelection.scene.json");
  fs::remove(content / "animassets/EveHolder.template.json");
  const CheckRun run = CheckBook({"tb", {}, content, {}});
  EXPECT_EQ(run.status, BundleTool::kContentError);
  for (const char* part :
       {"settings.plist:6: \"review_score_tire2\" is real",
        "settings.plist:3: \"stage_c_time_duration\" is missing",
        "zbLevel.txt:2: game type 9 is played by no game",
        "zbLevel.txt:2: card key \"fish\": no picture",
        "zbLevel.txt:2: card key \"fish\": no sound", "zbLevel.txt:4: an empty last line",
        "achievements.plist: 3 achievements", "no scene 2 \"LevelSelection\"",
        "character \"Eve\": no template \"EveHolder\""})
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " not in\n" << run.err;
  // The search above would not notice surplus or repeated errors, but the exact count does: 2 from
  // the settings, 4 from the level list, and 1 each for the achievements, the scene and the
  // template.
  EXPECT_EQ(ErrorLines(run.err).size(), 9u) << run.err;
}

TEST(BookCheckTest, TheFixtureBookLacksOnlyItsCardPicturesAndSounds) {
  // The fixture book as built, beside shared bundles that lack nothing: a
  // scene for every entry of the scene table.
  TempFolder root;
  // The build supplies this path. It must not end in a separator, because parent_path() below
  // would then strip only the separator and "resources" would be sought in the wrong folder.
  const fs::path built = WW_STREAMING_ASSETS_DIR;
  const fs::path streaming = root.Path() / "StreamingAssets";
  // copy_file does not create folders, so the target has to exist first. Working on copies also
  // leaves the built files untouched.
  fs::create_directories(streaming);
  for (const char* name :
       {"fixture", "fixturesprites.hd", "commonassets", "commonsprites.hd", "animassets.hd"})
    fs::copy_file(built / name, streaming / name);
  // "common" is not among the copied bundles. It is built here from empty scenes, which need no
  // registered component because they hold none.
  const fs::path scenes = root.Path() / "common";
  WriteText(scenes / "bundle.json", R"({"format": 1, "bundle": "common"})");
  for (const char* name : kTableScenes)
    WriteText(scenes / (std::string(name) + ".scene.json"), Scene(name));
  {
    std::ostringstream out, err;
    BundleTool tool(out, err);
    ASSERT_EQ(tool.Build({scenes, streaming / "common", {}, {}, {}}), BundleTool::kOk) << err.str();
  }

  // What it must report: a picture and a sound for each card key of each line.
  std::string error;
  const auto fixture = wwbundle::ArchiveSource::Open((streaming / "fixture").string(), error);
  // Stops the test here, because the lines below use `fixture` and would fail without an open
  // archive.
  ASSERT_TRUE(fixture) << error;
  const wwbundle::SourceEntry* list = fixture->Find("zbLevel", wwbundle::ContentKind::TextAsset);
  ASSERT_NE(list, nullptr);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(fixture->Read(*list, bytes, error)) << error;
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  // A set, so a key that stands twice on one line is expected once.
  std::set<std::string> expected;
  int lineNo = 0;
  for (std::string line; std::getline(text, line);) {
    if (++lineNo == 1) continue;
    // getline removes only the line feed. A carriage return left in place would stick to the last
    // key, making "dog" into "dog\r", and the expected text would never match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The keys are the text after the last comma: "0,Unit 1,1,1,2,cat;dog" gives "cat;dog", which
    // the loop splits at each semicolon.
    std::istringstream keys(line.substr(line.rfind(',') + 1));
    for (std::string key; std::getline(keys, key, ';');) {
      // Rebuilds the start of the checker's message letter by letter, so a change in its wording
      // has to be made here too. It has no "(special word)" part, so the fixture's keys have to be
      // ordinary words.
      const std::string at =
          list->origin + ":" + std::to_string(lineNo) + ": card key \"" + key + "\": ";
      expected.insert(at + "no picture \"" + key + "\" in \"fixturesprites.hd\"");
      expected.insert(at + "no sound \"" + key + "\" in \"fixture\"");
    }
  }
  // Each key on a line adds two messages, so more than 2 means at least two such keys were read.
  // Without this, a list that parsed to almost nothing would prove little.
  ASSERT_GT(expected.size(), 2u);

  const CheckRun run = CheckBook({"fixture", streaming, {}, built.parent_path() / "resources"});
  EXPECT_EQ(run.status, BundleTool::kContentError);
  const std::vector<std::string> lines = ErrorLines(run.err);
  // Turning the lines into a set makes the comparison independent of their order and of repeats.
  const std::set<std::string> reported(lines.begin(), lines.end());
  // Comparing both ways separates two failures: an error that is no missing card asset, and a
  // missing card asset that was not reported.
  std::vector<std::string> extra, missing;
  for (const std::string& l : reported)
    if (!expected.count(l)) extra.push_back(l);
  for (const std::string& e : expected)
    if (!reported.count(e)) missing.push_back(e);
  EXPECT_TRUE(extra.empty()) << "not a missing card asset: " << ::testing::PrintToString(extra);
  EXPECT_TRUE(missing.empty()) << "not reported: " << ::testing::PrintToString(missing);
}

TEST(BookCheckTest, BadCommandLinesExitWithTwo) {
  // In order: no arguments, no book, no place to read from, both places at once, a stray word, and
  // an assets root with neither place given. The folders "c" and "s" need not exist, since the
  // arguments alone are to be refused.
  const std::vector<std::vector<std::string>> cases = {
      {"check-book"},
      {"check-book", "--content", "c"},
      {"check-book", "--book", "tb"},
      {"check-book", "--book", "tb", "--content", "c", "--streaming-assets", "s"},
      {"check-book", "--book", "tb", "--content", "c", "extra"},
      {"check-book", "--book", "tb", "--assets-root", "c"},
  };
  for (const auto& args : cases) {
    std::ostringstream out, err;
    BundleTool tool(out, err);
    EXPECT_EQ(tool.Run(args), BundleTool::kUsageError) << ::testing::PrintToString(args);
    // A refusal also has to print the usage text, and on the error stream rather than the normal
    // output.
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
  }
}

}  // namespace
