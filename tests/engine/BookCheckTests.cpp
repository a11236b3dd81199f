// wwbundle check-book: a small complete book made here checks out from its
// sources (with what a build made of them) and from its built bundles; each
// fault a publisher can make — in the files, the card counts, the pictures'
// size and shape, the sounds' loudness — is named with its file and line,
// all of one book's faults in one run; and the fixture book, which has no
// pictures or sounds for its cards and few cards, reports that.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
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
using engine::test::Bytes;
using engine::test::MakePng;
using engine::test::MakeWav;
using engine::test::TempFolder;
using engine::test::ToBytes;
using engine::test::WriteFile;
using wwbundle::BundleTool;

// A script with a table of achievement pictures, as the game scenes carry.
class AchievementTable : public engine::Component {
  ENGINE_COMPONENT(AchievementTable)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("allAchievementSprites", &AchievementTable::allAchievementSprites);
  }
  std::vector<std::shared_ptr<const engine::Sprite>> allAchievementSprites;
};

void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, ToBytes(text)); }

std::string Scene(const std::string& name, const std::string& objects = "") {
  return R"({"format": 2, "kind": "scene", "name": ")" + name + R"(", "objects": [)" + objects +
         "]}";
}

// `count` pictures for the achievement table.
std::string PictureTable(int count) {
  std::string refs;
  for (int i = 0; i < count; ++i)
    refs += std::string(i ? ", " : "") + R"({"bundle": "commonsprites.hd", "name": "star"})";
  return R"({"name": "Game", "components": [{"type": "AchievementTable", "fields":
            {"allAchievementSprites": [)" +
         refs + "]}}]}";
}

// One key a line, so a line number names one value.
std::string Settings(const std::string& tier2 = "<integer>20</integer>",
                     const std::string& book = "tb", bool stageC = true,
                     const std::string& extra = "") {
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
         (stageC ? "<key>stage_c_time_duration</key><integer>45</integer>\n" : "") + extra +
         "</dict>\n</plist>\n";
}

// One entry a line from line 4 on; entry `badSpeed`'s speed is a real. The
// course achievements 9 and 10 count finished places: some, and all three
// of the book's (more than `whole`).
std::string Achievements(int count, int badSpeed = -1, int some = 1, int whole = 2) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
  for (int i = 0; i < count; ++i)
    text += "<dict><key>id</key><integer>" + std::to_string(i + 1) +
            "</integer><key>name</key><string>a</string><key>points</key><integer>0</integer>"
            "<key>speed</key>" +
            (i == badSpeed ? "<real>1.5</real>" : "<integer>0</integer>") +
            "<key>complete</key><integer>" +
            std::to_string(i == 9    ? some
                           : i == 10 ? whole
                                     : 0) +
            "</integer><key>description</key><string>d</string></dict>\n";
  return text + "</array>\n</plist>\n";
}

// As many cards as each game shows: five for the tap games, four for the
// drag-and-drop game, fourteen for the review's two belts.
const std::string kLevels =
    "index,name,text,type,next,cards\r\n"
    "0,Unit 1,1,1,2,cat;dog;fish;bird;cow\r\n"
    "1,Unit 2,2,2,3,sun;colour;pig;hen\r\n"
    "2,Final review,F,4,-1,cat;dog;fish;bird;cow;sun;colour;pig;hen;owl;bee;ant;fox;elk";
const char* const kCards[] = {"cat", "dog", "fish", "bird", "cow", "sun", "colour",
                              "pig", "hen", "owl",  "bee",  "ant", "fox", "elk"};

// A card picture in the size band cards are drawn at (one encode for all).
const Bytes& CardPicture() {
  static const Bytes png = MakePng(200, 200);
  return png;
}

// A spoken word's stand-in: a 440 Hz tone at `amplitude`, 16-bit mono, 48 kHz.
Bytes Tone(double seconds, double amplitude) {
  const auto frames = static_cast<int>(seconds * 48000);
  Bytes b(ToBytes("RIFF"));
  const auto put16 = [&b](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(static_cast<std::uint16_t>(v));
    put16(static_cast<std::uint16_t>(v >> 16));
  };
  put32(static_cast<std::uint32_t>(36 + frames * 2));
  for (char c : std::string_view("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(48000);
  put32(48000 * 2);
  put16(2);
  put16(16);
  for (char c : std::string_view("data")) b.push_back(static_cast<std::uint8_t>(c));
  put32(static_cast<std::uint32_t>(frames * 2));
  for (int i = 0; i < frames; ++i)
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(
        std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * 440 * i / 48000)))));
  return b;
}
constexpr double kWordAmplitude = 0.25;  // about -15 LUFS, as the build levels words

// The first page of an Ogg Opus stream, as far as its codec's name.
Bytes OpusStart() {
  Bytes b(ToBytes("OggS"));
  b.push_back(0);  // version
  b.push_back(2);  // first page
  b.resize(26, 0);
  b.push_back(1);   // one segment
  b.push_back(19);  // of the 19-byte head
  const Bytes head = ToBytes("OpusHead");
  b.insert(b.end(), head.begin(), head.end());
  b.resize(b.size() + 11, 1);
  return b;
}

std::string Splash(const std::string& names) {
  return Scene("Splash", R"({"name": "Splash", "components": [{"type": "SplashScript",
            "fields": {"bookId": "tb", "characterNames": [)" +
                             names + "]}}]}");
}
const std::string kFiveNames = R"("Ann", "Ben", "Cat", "Dan", "Eve")";

const char* const kTableScenes[] = {"Splash",          "Intro",         "LevelSelection",
                                    "Trophy",          "Practice",      "SingleTapGame",
                                    "DragAndDropGame", "DoubleTapGame", "ReviewGame"};

// The six bundle folders of a complete book "tb" and the built-in resources.
void WriteGoodBook(const fs::path& content) {
  WriteText(content / "common/bundle.json", R"({"format": 1, "bundle": "common"})");
  for (const char* name : kTableScenes)
    WriteText(content / "common" / (std::string(name) + ".scene.json"),
              Scene(name, std::string(name) == "ReviewGame" ? PictureTable(11) : ""));
  WriteText(content / "commonassets/bundle.json", R"({"format": 1, "bundle": "commonassets"})");
  WriteText(content / "commonsprites/bundle.json",
            R"({"format": 1, "bundle": "commonsprites.hd"})");
  WriteFile(content / "commonsprites/star.png", MakePng(4, 4));
  WriteText(content / "animassets/bundle.json", R"({"format": 1, "bundle": "animassets.hd"})");
  // The robots move by a controller whose state plays a clip and a sound.
  for (const char* name : {"Ann", "Ben", "Cat", "Dan", "Eve"})
    WriteText(content / "animassets" / (std::string(name) + "Holder.template.json"),
              R"({"format": 2, "kind": "template", "name": ")" + std::string(name) +
                  R"(Holder", "objects": [{"name": "Holder", "children": [{"name": "Body",
                  "components": [{"type": "Animator", "fields": {"controller":
                  {"bundle": "animassets.hd", "name": "RobotBody"}}}]}]}]})");
  WriteText(content / "animassets/RobotBody.controller.json",
            R"({"format": 2, "name": "RobotBody", "defaultState": "idle", "states": [
                {"name": "idle", "clip": "RobotIdle", "behaviours": [{"type": "PlayAudioClip",
                 "fields": {"clip": {"bundle": "commonassets", "name": "correct"},
                            "condition": "OnEnter"}}]}]})");
  WriteText(content / "animassets/RobotIdle.clip.json",
            R"({"format": 2, "name": "RobotIdle", "length": 0.5, "loop": true, "tracks": []})");
  WriteFile(content / "commonassets/correct.wav", Tone(0.2, kWordAmplitude));
  const fs::path main = content / "books/tb/main";
  WriteText(main / "bundle.json", R"({"format": 1, "bundle": "tb"})");
  // A book that names its map and its pages.
  WriteText(main / "settings.plist",
            Settings("<integer>20</integer>", "tb", true,
                     "<key>mapLayout</key><string>kx</string>\n"
                     "<key>licencePage</key><string>rv</string>\n"
                     "<key>creditsPage</key><string>Pages/tb-credits.html</string>\n"));
  WriteText(content / "resources/Pages/tb-credits.html", "<p>tb</p>");
  WriteText(main / "achievements.plist", Achievements(11));
  WriteText(main / "zbLevel.txt", kLevels);
  // "colour" is a special word of this book: its sound is colour_uk.
  const fs::path sprites = content / "books/tb/sprites";
  WriteText(sprites / "bundle.json", R"({"format": 1, "bundle": "tbsprites.hd"})");
  for (const std::string card : kCards) {
    WriteFile(main / ((card == "colour" ? "colour_uk" : card) + ".wav"), Tone(0.5, kWordAmplitude));
    WriteFile(sprites / (card + ".png"), CardPicture());
  }
  WriteText(content / "resources/Scenes/Splash.scene.json", Splash(kFiveNames));
  WriteText(content / "resources/Data/specialword.plist",
            "<plist version=\"1.0\"><array><dict><key>key</key><string>colour</string>"
            "<key>book</key><string>TB</string><key>spell</key><string>colour</string>"
            "<key>sound</key><string>colour_uk</string></dict></array></plist>");
}

struct CheckRun {
  int status;
  std::string out, err;
};

CheckRun CheckBook(const BundleTool::BookOptions& options) {
  std::ostringstream out, err;
  BundleTool tool(out, err);
  tool.Components().Register<AchievementTable>();
  const int status = tool.CheckBook(options);
  return {status, out.str(), err.str()};
}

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
  const CheckRun sources = CheckBook({"tb", {}, content, {}, {}});
  EXPECT_EQ(sources.status, BundleTool::kOk) << sources.err;

  const fs::path streaming = root.Path() / "game/StreamingAssets";
  for (const auto& [folder, name] :
       std::vector<std::pair<std::string, std::string>>{{"common", "common"},
                                                        {"commonassets", "commonassets"},
                                                        {"commonsprites", "commonsprites.hd"},
                                                        {"animassets", "animassets.hd"},
                                                        {"books/tb/main", "tb"},
                                                        {"books/tb/sprites", "tbsprites.hd"}}) {
    std::ostringstream out, err;
    BundleTool tool(out, err);
    tool.Components().Register<AchievementTable>();
    ASSERT_EQ(tool.Build({content / folder, streaming / name, content, {}, {}}), BundleTool::kOk)
        << err.str();
  }
  const CheckRun built = CheckBook({"tb", streaming, {}, content / "resources", {}});
  EXPECT_EQ(built.status, BundleTool::kOk) << built.err;
  EXPECT_NE(built.out.find("checks out"), std::string::npos) << built.out;
}

TEST(BookCheckTest, SourcesCheckOutTogetherWithWhatTheBuildMadeOfThem) {
  // The build draws "dog" and says "sun": the sources alone lack them.
  TempFolder root;
  const fs::path content = root.Path() / "content";
  WriteGoodBook(content);
  const fs::path older = root.Path() / "build/asan/tools/generated";
  const fs::path newer = root.Path() / "build/release/tools/generated";
  fs::create_directories(older / "books/tb/sprites");
  fs::create_directories(newer / "books/tb/sprites");
  fs::rename(content / "books/tb/sprites/dog.png", newer / "books/tb/sprites/dog.png");
  fs::create_directories(newer / "books/tb/main");
  fs::rename(content / "books/tb/main/sun.wav", newer / "books/tb/main/sun.wav");
  // The other build made the book earlier and has nothing of it now.
  fs::last_write_time(older / "books/tb/sprites",
                      fs::last_write_time(newer / "books/tb/main") - std::chrono::hours(1));

  struct Case {
    const char* what;
    BundleTool::BookOptions options;
    bool checksOut;
    std::string said;  // in the output
  };
  const std::vector<Case> cases = {
      {"found beside the content folder", {"tb", {}, content, {}, {}}, true, newer.string()},
      {"a build folder named",
       {"tb", {}, content, {}, root.Path() / "build/release/tools/generated"},
       true,
       "with the files the content build made"},
      {"the wrong build's", {"tb", {}, content, {}, older}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckRun run = CheckBook(c.options);
    EXPECT_EQ(run.status, c.checksOut ? BundleTool::kOk : BundleTool::kContentError) << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    if (!c.checksOut) {
      for (const char* missing : {"card key \"dog\": no picture", "card key \"sun\": no sound"})
        EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    }
  }

  // No build beside: the output says where the missing files come from.
  fs::remove_all(root.Path() / "build");
  const CheckRun alone = CheckBook({"tb", {}, content, {}, {}});
  EXPECT_EQ(alone.status, BundleTool::kContentError);
  EXPECT_NE(alone.out.find("no generated files found"), std::string::npos) << alone.out;
}

TEST(BookCheckTest, EachFaultIsNamedWithItsFileAndLine) {
  using Spoil = std::function<void(const fs::path& content)>;
  const auto main = [](const fs::path& c) { return c / "books/tb/main"; };
  const auto levels = [main](const std::string& text) {
    return [main, text](const fs::path& c) { WriteText(main(c) / "zbLevel.txt", text); };
  };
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
      {"a map layout of no name",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist",
                   Settings("<integer>20</integer>", "tb", true,
                            "<key>mapLayout</key><string>zigzag</string>\n"));
       },
       "settings.plist:11: \"mapLayout\" is \"zigzag\": name one of the map's layouts, \"kx\" "
       "(40 stops, a review after every three units)"},
      {"a licence page of another scheme",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist",
                   Settings("<integer>20</integer>", "tb", true,
                            "<key>licencePage</key><string>file:///etc/passwd</string>\n"));
       },
       "settings.plist:11: the book's \"licencePage\" is \"file:///etc/passwd\""},
      {"a credits page the resources lack",
       [main](const fs::path& c) {
         WriteText(main(c) / "settings.plist",
                   Settings("<integer>20</integer>", "tb", true,
                            "<key>creditsPage</key><string>Pages/tb.html</string>\n"));
       },
       "settings.plist:11: the page \"Pages/tb.html\" is not in the built-in resources"},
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
         std::string text = "h\r\n";
         for (int i = 0; i < 10000; ++i) text += std::to_string(i) + ",Unit,U,1,0,cat\r\n";
         return text + "10000,Final review,F,4,-1,sun";
       }()),
       // The map its settings name: the kx layout's, not the one of its id.
       "zbLevel.txt: the level list has 10001 nodes (10000 units and 1 review), but the map of "
       "this book has 40 nodes (30 units and 10 reviews)"},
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
      {"a course achievement for more places than the course has",
       [main](const fs::path& c) {
         WriteText(main(c) / "achievements.plist", Achievements(11, -1, 4, 2));
       },
       "achievements.plist: entry 9 \"complete\" is 4, but the course has 3 places, so it is "
       "never awarded"},
      {"a whole-book achievement at the number of places",
       [main](const fs::path& c) {
         WriteText(main(c) / "achievements.plist", Achievements(11, -1, 1, 3));
       },
       "achievements.plist: entry 10 \"complete\" is 3: it is awarded when more places than "
       "that are finished, and the course has 3, so for the whole book it is 2"},
      {"an achievement's speed as real",
       [main](const fs::path& c) {
         WriteText(main(c) / "achievements.plist", Achievements(11, 3));
       },
       "achievements.plist:7: entry 3 \"speed\" is real, not integer"},
      {"ten achievement pictures",
       [](const fs::path& c) {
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
         fs::remove(c / "common/Trophy.scene.json");
         WriteText(c / "common/OldTrophy.scene.json", Scene("OldTrophy"));
       },
       "OldTrophy.scene.json: the scene 3 \"Trophy\" of the scene table loads this scene"},
      {"a picture a scene's script asks for",
       [](const fs::path& c) {
         WriteText(c / "common/Intro.scene.json",
                   Scene("Intro", R"({"name": "Intro", "components": [{"type": "IntroScript"}]})"));
       },
       "Intro.scene.json: IntroScript: no picture \"P_Arm_01\" in \"tbsprites.hd\""},
      {"a tap game's unit with fewer cards than it shows",
       levels("h\r\n0,Unit 1,1,1,2,cat;dog;fish;bird\r\n" +
              kLevels.substr(kLevels.find("1,Unit 2"))),
       "zbLevel.txt:2: \"Unit 1\" has 4 cards, but its game shows 5 at once at its last stage: "
       "give it at least 5"},
      {"a drag-and-drop unit with fewer cards than its shelf",
       levels("h\r\n0,Unit 1,1,2,2,cat;dog;fish\r\n" + kLevels.substr(kLevels.find("1,Unit 2"))),
       "zbLevel.txt:2: \"Unit 1\" has 3 cards, but its game shows 4"},
      {"a review with fewer cards than its belts hold",
       levels(kLevels.substr(0, kLevels.rfind(";elk"))),
       "zbLevel.txt:4: \"Final review\" has 13 cards, but its game shows 14 on its belts"},
      {"a line with no card keys",
       levels("h\r\n0,Unit 1,1,1,2,\r\n" + kLevels.substr(kLevels.find("1,Unit 2"))),
       "zbLevel.txt:2: no card keys"},
      {"a picture far bigger than a card",
       [](const fs::path& c) { WriteFile(c / "books/tb/sprites/dog.png", MakePng(700, 700)); },
       "sprites/dog.png: 700×700 pixels, but a card shows its picture at most 320×320: scale it "
       "down to 320×320"},
      {"a picture far smaller than a card",
       [](const fs::path& c) { WriteFile(c / "books/tb/sprites/dog.png", MakePng(100, 100)); },
       "sprites/dog.png: 100×100 pixels: a card shows its picture at 320×320, so this one shows "
       "blurred"},
      {"a picture as a thin strip",
       [](const fs::path& c) { WriteFile(c / "books/tb/sprites/dog.png", MakePng(640, 48)); },
       "sprites/dog.png: 640×48 pixels, 13 times as wide as high: a card's picture is square"},
      {"an empty sound",
       [main](const fs::path& c) { WriteFile(main(c) / "dog.wav", Tone(0.01, kWordAmplitude)); },
       "main/dog.wav: an empty sound (0.01 s)"},
      {"a silent sound",
       [main](const fs::path& c) { WriteFile(main(c) / "dog.wav", Tone(0.5, 0.0)); },
       "main/dog.wav: a silent sound"},
      {"a recording far quieter than the book's words",
       [main](const fs::path& c) {
         WriteFile(main(c) / "dog.wav", Tone(0.5, kWordAmplitude / 10));
       },
       "main/dog.wav: 20.0 LU quieter than the book's words"},
      {"a recording far louder than the book's words",
       [main](const fs::path& c) {
         for (const std::string card : kCards)
           WriteFile(main(c) / ((card == "colour" ? "colour_uk" : card) + ".wav"),
                     Tone(0.5, kWordAmplitude / 20));
         WriteFile(main(c) / "dog.wav", Tone(0.5, kWordAmplitude));
       },
       "main/dog.wav: 26.0 LU louder than the book's words"},
      {"an Ogg Opus sound",
       [main](const fs::path& c) {
         fs::remove(main(c) / "dog.wav");
         WriteFile(main(c) / "dog.ogg", OpusStart());
       },
       "main/dog.ogg: an Ogg Opus sound, but the game plays Ogg Vorbis and WAV"},
      {"the robots' controller missing",
       [](const fs::path& c) { fs::remove(c / "animassets/RobotBody.controller.json"); },
       "AnnHolder.template.json: object \"Holder/Body\": component Animator: field "
       "\"controller\": no AnimatorController \"RobotBody\""},
      {"a clip of the robots' controller missing",
       [](const fs::path& c) { fs::remove(c / "animassets/RobotIdle.clip.json"); },
       "RobotBody.controller.json: controller 'RobotBody', state 'idle': field 'clip'"},
      {"a sound the robots' controller names missing",
       [](const fs::path& c) { fs::remove(c / "commonassets/correct.wav"); },
       "PlayAudioClip: field 'clip': no AudioClip \"correct\" in bundle \"commonassets\""},
      {"a card list that is not JSON",
       [](const fs::path& c) {
         WriteText(c / "books/tb/cards.json", "{\"format\": 1,\n \"cards\": {\n  cat: \"cat\"}}");
       },
       "books/tb/cards.json: not JSON: parse error at line 3, column 3"},
      {"the book's picture bundle missing",
       [](const fs::path& c) { fs::remove_all(c / "books/tb/sprites"); },
       "no bundle \"tbsprites.hd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    const fs::path content = root.Path() / "content";
    WriteGoodBook(content);
    c.spoil(content);
    const CheckRun run = CheckBook({"tb", {}, content, {}, {}});
    EXPECT_EQ(run.status, BundleTool::kContentError);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << c.named << " not in\n" << run.err;
  }
}

TEST(BookCheckTest, AllFaultsOfABookAreNamedInOneRun) {
  TempFolder root;
  const fs::path content = root.Path() / "content";
  WriteGoodBook(content);
  const fs::path main = content / "books/tb/main";
  WriteText(main / "settings.plist", Settings("<real>2</real>", "tb", false));
  WriteText(main / "zbLevel.txt", "h\r\n0,Unit 1,1,9,2,cat;yak\r\n1,Final review,F,4,-1,sun\n");
  WriteText(main / "achievements.plist", Achievements(3));
  fs::remove(content / "common/LevelSelection.scene.json");
  fs::remove(content / "animassets/EveHolder.template.json");
  const CheckRun run = CheckBook({"tb", {}, content, {}, {}});
  EXPECT_EQ(run.status, BundleTool::kContentError);
  for (const char* part :
       {"settings.plist:6: \"review_score_tire2\" is real",
        "settings.plist:3: \"stage_c_time_duration\" is missing",
        "zbLevel.txt:2: game type 9 is played by no game",
        "zbLevel.txt:2: card key \"yak\": no picture", "zbLevel.txt:2: card key \"yak\": no sound",
        "zbLevel.txt:4: an empty last line", "zbLevel.txt:3: \"Final review\" has 1 card",
        "achievements.plist: 3 achievements", "no scene 2 \"LevelSelection\"",
        "character \"Eve\": no template \"EveHolder\""})
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " not in\n" << run.err;
  EXPECT_EQ(ErrorLines(run.err).size(), 10u) << run.err;
}

TEST(BookCheckTest, TheFixtureBookLacksOnlyItsCardPicturesSoundsAndCards) {
  // The fixture book as built, beside shared bundles that lack nothing: a
  // scene for every entry of the scene table.
  TempFolder root;
  const fs::path built = WW_STREAMING_ASSETS_DIR;
  const fs::path streaming = root.Path() / "StreamingAssets";
  fs::create_directories(streaming);
  for (const char* name :
       {"fixture", "fixturesprites.hd", "commonassets", "commonsprites.hd", "animassets.hd"})
    fs::copy_file(built / name, streaming / name);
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
  ASSERT_TRUE(fixture) << error;
  const wwbundle::SourceEntry* list = fixture->Find("zbLevel", wwbundle::ContentKind::TextAsset);
  ASSERT_NE(list, nullptr);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(fixture->Read(*list, bytes, error)) << error;
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::set<std::string> expected;
  int lineNo = 0;
  for (std::string line; std::getline(text, line);) {
    if (++lineNo == 1) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    ASSERT_GE(fields.size(), 6u) << line;
    // Its small units and reviews have fewer cards than the games show at once.
    const std::map<std::string, std::string> shown = {{"1", "5 at once at its last stage"},
                                                      {"2", "4 at once at its last stage"},
                                                      {"3", "5 at once at its last stage"},
                                                      {"4", "14 on its belts"}};
    const std::string count = std::to_string(std::count(line.begin(), line.end(), ';') + 1);
    const std::string needs = shown.at(fields[3]);
    if (std::stoi(needs) > std::stoi(count))
      expected.insert(list->origin + ":" + std::to_string(lineNo) + ": \"" + fields[1] + "\" has " +
                      count + " cards, but its game shows " + needs + ": give it at least " +
                      needs.substr(0, needs.find(' ')));
    std::istringstream keys(fields.back());
    for (std::string key; std::getline(keys, key, ';');) {
      const std::string at =
          list->origin + ":" + std::to_string(lineNo) + ": card key \"" + key + "\": ";
      expected.insert(at + "no picture \"" + key + "\" in \"fixturesprites.hd\"");
      expected.insert(at + "no sound \"" + key + "\" in \"fixture\"");
    }
  }
  // Its whole-book achievement asks for more places than it has.
  const std::size_t places = static_cast<std::size_t>(lineNo - 1);
  expected.insert(std::string(list->origin)
                      .replace(list->origin.rfind("zbLevel.txt"), 11, "achievements.plist") +
                  ": entry 10 \"complete\" is 6: it is awarded when more places than that are "
                  "finished, and the course has " +
                  std::to_string(places) + ", so for the whole book it is " +
                  std::to_string(places - 1));
  ASSERT_GT(expected.size(), 2u);

  const CheckRun run = CheckBook({"fixture", streaming, {}, built.parent_path() / "resources", {}});
  EXPECT_EQ(run.status, BundleTool::kContentError);
  const std::vector<std::string> lines = ErrorLines(run.err);
  const std::set<std::string> reported(lines.begin(), lines.end());
  std::vector<std::string> extra, missing;
  for (const std::string& l : reported)
    if (!expected.count(l)) extra.push_back(l);
  for (const std::string& e : expected)
    if (!reported.count(e)) missing.push_back(e);
  EXPECT_TRUE(extra.empty()) << "not a missing card asset: " << ::testing::PrintToString(extra);
  EXPECT_TRUE(missing.empty()) << "not reported: " << ::testing::PrintToString(missing);
}

TEST(BookCheckTest, BadCommandLinesExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"check-book"},
      {"check-book", "--content", "c"},
      {"check-book", "--book", "tb"},
      {"check-book", "--book", "tb", "--content", "c", "--streaming-assets", "s"},
      {"check-book", "--book", "tb", "--content", "c", "extra"},
      {"check-book", "--book", "tb", "--assets-root", "c"},
      {"check-book", "--book", "tb", "--content", "c", "--build", "b", "--generated-root", "g"},
      {"check-book", "--book", "tb", "--streaming-assets", "s", "--build", "b"},
  };
  for (const auto& args : cases) {
    std::ostringstream out, err;
    BundleTool tool(out, err);
    EXPECT_EQ(tool.Run(args), BundleTool::kUsageError) << ::testing::PrintToString(args);
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
  }
}

}  // namespace
