// Asset bundles: naming, opening bundles built by the zip tool and by libzip,
// loading every kind, hostile archives and entries, the frame in which
// results arrive, the worker pool, and the built-in resources folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/WorkerPool.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Sprite.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/AssetResolver.h"
#include "engine/scene/Template.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"
#include "tests/fixtures/bundles/AssetsTestFixture.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace engine::test {
namespace {

// ---------------------------------------------------------------- naming

TEST(AssetKindTest, NameAndKindComeFromThePath) {
  struct Case {
    const char* path;
    const char* name;
    AssetKind kind;
  };
  // The rows fix the naming rules. The last extension goes, so "big.cat.png" is "big.cat", and the
  // double endings ".template.json" and ".scene.json" go as one. Letter case does not matter, as
  // "Upper.PNG" shows. A file of kind Other keeps its whole file name, as "config.json" does, and
  // a bare ".png" with nothing before the dot counts as Other rather than as a picture without a
  // name.
  const Case cases[] = {
      {"Art/cat.png", "cat", AssetKind::Sprite},
      {"Art/photo.jpg", "photo", AssetKind::Sprite},
      {"Art/Upper.PNG", "Upper", AssetKind::Sprite},
      {"Audio/meow.wav", "meow", AssetKind::AudioClip},
      {"Audio/Music/theme.ogg", "theme", AssetKind::AudioClip},
      {"Data/words.txt", "words", AssetKind::TextAsset},
      {"Data/levels.plist", "levels", AssetKind::TextAsset},
      {"Data/book.xml", "book", AssetKind::TextAsset},
      {"Templates/Card.template.json", "Card", AssetKind::Template},
      {"Scenes/Trophy.scene.json", "Trophy", AssetKind::Scene},
      {"Trophy.scene.json", "Trophy", AssetKind::Scene},
      {"Art/big.cat.png", "big.cat", AssetKind::Sprite},
      {"Data/config.json", "config.json", AssetKind::Other},
      {"notes.md", "notes.md", AssetKind::Other},
      {"Art/.png", ".png", AssetKind::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssetNameOfPath(c.path), c.name) << c.path;
    EXPECT_EQ(AssetKindOfPath(c.path), c.kind) << c.path;
  }
}

// ---------------------------------------------------------------- both tools

enum class Tool { ZipCommand, Libzip };
// gtest finds this through argument-dependent lookup when it prints a parameter, so a failing run
// names the tool instead of showing a bare enum value.
void PrintTo(Tool t, std::ostream* os) {
  *os << (t == Tool::ZipCommand ? "zip command" : "libzip");
}

// Each TEST_P body runs once per Tool on an archive built from the same StandardContent. An
// expectation added here must therefore hold for both archives, including entry order and which
// entries are stored without compression.
class BundleToolTest : public AssetsTest, public ::testing::WithParamInterface<Tool> {
 protected:
  // A skip or a fatal failure in SetUp keeps gtest from running the test body, so the bodies use
  // `bundle` without testing it for null.
  void SetUp() override {
    const fs::path path = folder.Path() / "words.bundle";
    if (GetParam() == Tool::ZipCommand) {
      if (!ZipToolAvailable()) GTEST_SKIP() << "the zip command is not on PATH";
      // A failed ASSERT inside a helper only returns from that helper. The wrapper turns it into a
      // return from SetUp as well, so nothing tries to open a half-built archive.
      ASSERT_NO_FATAL_FAILURE(BuildWithZipTool(path, StandardContent()));
    } else {
      ASSERT_NO_FATAL_FAILURE(BuildWithLibzip(path, StandardContent()));
    }
    bundle = Open(path);
    ASSERT_NE(bundle, nullptr) << Errors();
  }

  std::shared_ptr<Bundle> bundle;
};

TEST_P(BundleToolTest, ListsEveryFileWithItsNameKindAndStorage) {
  struct Expected {
    const char* path;
    const char* name;
    AssetKind kind;
  };
  // The rows stand in archive order because the loop compares by index. "cat" is listed twice, as
  // a Sprite and as a TextAsset: names need not be unique in a bundle, and lookups have to use the
  // kind as well.
  const Expected expected[] = {
      {"Art/cat.png", "cat", AssetKind::Sprite},
      {"Audio/meow.wav", "meow", AssetKind::AudioClip},
      {"Text/hello.txt", "hello", AssetKind::TextAsset},
      {"Text/bom.txt", "bom", AssetKind::TextAsset},
      {"Text/cat.txt", "cat", AssetKind::TextAsset},
      {"Templates/Card.template.json", "Card", AssetKind::Template},
      {"Scenes/Trophy.scene.json", "Trophy", AssetKind::Scene},
      {"Scenes/Alpha.scene.json", "Alpha", AssetKind::Scene},
      {"Scenes/Menu.scene.json", "Menu", AssetKind::Scene},
      {"notes.md", "notes.md", AssetKind::Other},
  };
  const auto& entries = bundle->Entries();
  // This has to be an ASSERT: the loop indexes `expected` with the positions of `entries`, so a
  // longer list would read past the end of the array.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].path, expected[i].path);
    EXPECT_EQ(entries[i].name, expected[i].name) << expected[i].path;
    EXPECT_EQ(entries[i].kind, expected[i].kind) << expected[i].path;
  }
  // The picture and the sound are stored as they are, while the text behind them is deflated.
  // Reading an entry therefore has to cope with both forms within one archive.
  EXPECT_TRUE(entries[0].stored);
  EXPECT_TRUE(entries[1].stored);
  EXPECT_FALSE(entries[2].stored);
  EXPECT_EQ(bundle->FileName(), "words.bundle");
}

// Trophy, Alpha, Menu is not alphabetical, so a list that had been sorted on the way would fail
// here.
TEST_P(BundleToolTest, ScenePathsKeepArchiveOrder) {
  EXPECT_EQ(bundle->ScenePaths(),
            (std::vector<std::string>{"Scenes/Trophy.scene.json", "Scenes/Alpha.scene.json",
                                      "Scenes/Menu.scene.json"}));
}

// The texts go through the fixture's untyped Load and are cast down, so an asset of the wrong
// class becomes null and stops at the ASSERT. The other kinds use the loader's typed calls, which
// hand over the right type themselves.
TEST_P(BundleToolTest, EveryKindLoads) {
  auto hello = std::dynamic_pointer_cast<TextAsset>(Load(bundle, "hello", AssetKind::TextAsset));
  ASSERT_NE(hello, nullptr) << Errors();
  EXPECT_EQ(hello->Text(), kHello);
  EXPECT_EQ(hello->Path(), "Text/hello.txt");

  auto bom = std::dynamic_pointer_cast<TextAsset>(Load(bundle, "bom", AssetKind::TextAsset));
  ASSERT_NE(bom, nullptr) << Errors();
  EXPECT_EQ(bom->Text(), "apple\nbanana\n");
  // The file starts with the three-byte UTF-8 mark EF BB BF. Text() leaves it out and Bytes()
  // keeps it: 13 characters of text here against 16 bytes.
  ASSERT_EQ(bom->Bytes().size(), bom->Text().size() + 3);
  EXPECT_EQ(bom->Bytes()[0], 0xEF);

  // "cat" is both a picture and a text: the kind picks the entry.
  auto catText = std::dynamic_pointer_cast<TextAsset>(Load(bundle, "cat", AssetKind::TextAsset));
  ASSERT_NE(catText, nullptr) << Errors();
  EXPECT_EQ(catText->Text(), "a cat");

  // These four requests are in flight together. Their results may be read only after Settle, since
  // no answer arrives inside the call that asks.
  Got<Sprite> sprite;
  loader->LoadSpriteUnowned(bundle, "cat", Into(sprite, *loader));
  Got<const AudioClip> clip;
  loader->LoadAudioClipUnowned(bundle, "meow", Into(clip, *loader));
  Got<JsonAsset> card;
  loader->LoadJsonUnowned(bundle, "Card", AssetKind::Template, Into(card, *loader));
  Got<JsonAsset> trophy;
  loader->LoadJsonUnowned(bundle, "Trophy", AssetKind::Scene, Into(trophy, *loader));
  ASSERT_TRUE(Settle(*loader));

  ASSERT_NE(sprite.value, nullptr) << Errors();
  EXPECT_EQ(sprite.value->Name(), "cat");
  EXPECT_EQ(sprite.value->GetTexture()->Width(), kPngWidth);
  EXPECT_EQ(sprite.value->GetTexture()->Height(), kPngHeight);
  // The sprite's width equals the texture's width in pixels, so a sprite from a bundle measures
  // one unit per pixel.
  EXPECT_FLOAT_EQ(sprite.value->Size().x, kPngWidth);

  ASSERT_NE(clip.value, nullptr) << Errors();
  EXPECT_EQ(clip.value->Frequency(), kMixerRate);
  EXPECT_EQ(clip.value->Samples(), kWavFrames);
  EXPECT_NEAR(clip.value->Length(), 0.25, 1e-6);

  ASSERT_NE(card.value, nullptr) << Errors();
  EXPECT_EQ(card.value->Kind(), AssetKind::Template);
  EXPECT_EQ(card.value->Path(), "Templates/Card.template.json");
  EXPECT_EQ(card.value->Document().at("root").at("name"), "Card");

  ASSERT_NE(trophy.value, nullptr) << Errors();
  EXPECT_EQ(trophy.value->Kind(), AssetKind::Scene);
  EXPECT_EQ(trophy.value->Document().at("name"), "Trophy");
}

TEST_P(BundleToolTest, WrongKindOrMissingNameGivesNone) {
  struct Case {
    const char* name;
    AssetKind kind;
    const char* logged;
  };
  // Three kinds of refusal are covered: the name exists under another kind, the name does not
  // exist, and the kind cannot be loaded. "hello.txt" belongs to the second group, because entries
  // are found by their name without the extension. `logged` is only a part of the message, so the
  // rest of the wording may change.
  const Case cases[] = {
      {"meow", AssetKind::TextAsset, "is a AudioClip ('Audio/meow.wav'), not a TextAsset"},
      {"Card", AssetKind::Scene, "is a Template"},
      {"Trophy", AssetKind::Template, "is a Scene"},
      {"hello", AssetKind::Sprite, "is a TextAsset"},
      {"dog", AssetKind::Sprite, "no Sprite named 'dog'"},
      {"hello.txt", AssetKind::TextAsset, "no TextAsset named 'hello.txt'"},
      {"notes.md", AssetKind::Other, "without a loadable kind"},
  };
  for (const auto& c : cases) {
    // The sink is emptied for each case, otherwise a message left by an earlier row could satisfy
    // the check for this one.
    sink->Clear();
    EXPECT_EQ(Load(bundle, c.name, c.kind), nullptr) << c.name;
    EXPECT_TRUE(ErrorMentions({"words.bundle", c.logged})) << c.name << "\n" << Errors();
  }
  // A typed load of a non-JSON kind is refused rather than loaded and dropped.
  Got<JsonAsset> json;
  loader->LoadJsonUnowned(bundle, "hello", AssetKind::TextAsset, Into(json, *loader));
  ASSERT_TRUE(Settle(*loader));
  // A refusal is still an answer: the action runs exactly once and receives null, so a caller
  // waiting for it is not left hanging.
  EXPECT_EQ(json.calls, 1);
  EXPECT_EQ(json.value, nullptr);
}

// gtest builds test names from this function's result and does not accept spaces in them, which is
// why the text from PrintTo is not reused here.
INSTANTIATE_TEST_SUITE_P(Tools, BundleToolTest, ::testing::Values(Tool::ZipCommand, Tool::Libzip),
                         [](const auto& info) {
                           return info.param == Tool::ZipCommand ? "ZipCommand" : "Libzip";
                         });

// ---------------------------------------------------------------- hostile files

TEST_F(AssetsTest, UnopenableBundleFilesGiveNoneWithTheReason) {
  const fs::path good = folder.Path() / "good.bundle";
  ASSERT_NO_FATAL_FAILURE(BuildWithLibzip(good, StandardContent()));
  const Bytes zipBytes = ReadFile(good);
  WriteFile(folder.Path() / "text.bundle", ToBytes("this is not a zip archive at all"));
  WriteFile(folder.Path() / "empty.bundle", {});
  // A zip keeps its index, the central directory, at the end of the file. Cutting the file in half
  // loses the index although the first entries are still there, so the whole bundle has to be
  // turned down.
  WriteFile(folder.Path() / "truncated.bundle",
            Bytes(zipBytes.begin(), zipBytes.begin() + zipBytes.size() / 2));
  fs::create_directories(folder.Path() / "folder.bundle");

  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"missing.bundle", "no such file"},     {"text.bundle", "not a readable zip"},
      {"empty.bundle", "not a readable zip"}, {"truncated.bundle", "not a readable zip"},
      {"folder.bundle", "not a file"},
  };
  for (const auto& c : cases) {
    sink->Clear();
    EXPECT_EQ(Open(folder.Path() / c.file), nullptr) << c.file;
    EXPECT_TRUE(ErrorMentions({c.file, c.reason})) << c.file << "\n" << Errors();
  }
  // The intact file is opened last. This shows that truncated.bundle failed because of the cut and
  // not because of its content, and that five failed opens leave the loader working.
  EXPECT_NE(Open(good), nullptr) << Errors();
}

TEST_F(AssetsTest, EntryOverTheCapIsRefusedAndTheBundleStaysUsable) {
  const fs::path path = folder.Path() / "big.bundle";
  // The huge entry is one mebibyte over the cap, and its header states its true size, so the
  // declared size is enough to refuse it. The last field of an entry says whether it is stored
  // (true) or deflated (false).
  ASSERT_NO_FATAL_FAILURE(BuildWithLibzip(
      path, {{"Data/huge.txt", Bytes(Bundle::kMaxEntryBytes + 1024 * 1024, 0), true},
             {"Data/small.txt", ToBytes("small"), false}}));
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  EXPECT_EQ(Load(bundle, "huge", AssetKind::TextAsset), nullptr);
  EXPECT_TRUE(ErrorMentions({"big.bundle", "Data/huge.txt", "too large"})) << Errors();
  // The refusal concerns one entry only. The same open bundle must still deliver its other entries
  // afterwards.
  auto small = std::dynamic_pointer_cast<TextAsset>(Load(bundle, "small", AssetKind::TextAsset));
  ASSERT_NE(small, nullptr) << Errors();
  EXPECT_EQ(small->Text(), "small");
}

TEST_F(AssetsTest, ForgedSizeHeaderDoesNotLiftTheCap) {
  // A megabyte of zeros deflates to a kilobyte; the header is made to claim
  // 100 bytes, so only counting what comes out can stop it.
  constexpr std::uint64_t kCap = 16 * 1024;
  const fs::path path = folder.Path() / "forged.bundle";
  ASSERT_NO_FATAL_FAILURE(BuildWithLibzip(path, {{"Data/bomb.txt", Bytes(1024 * 1024, 0), false}}));
  Bytes bytes = ReadFile(path);
  // The size is changed in the finished file, since libzip writes the true one while building the
  // archive.
  ASSERT_NO_FATAL_FAILURE(ForgeUncompressedSize(bytes, 100));
  WriteFile(path, bytes);

  // The replacement loader must be in place before Open, so that opening and loading both run
  // under the small cap. The cap lies between the two sizes: the claimed 100 bytes pass the check
  // of the declared size, while the real 1048576 bytes run past 16384 during unpacking.
  loader = MakeLoader(log, WorkerPool::kDefaultThreads, kCap);
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  // This makes sure that the forged number is the one the bundle read. With the true size in its
  // place the entry would be refused up front, and the counting during unpacking would go
  // untested.
  ASSERT_EQ(bundle->Entries().at(0).size, 100u);
  EXPECT_EQ(Load(bundle, "bomb", AssetKind::TextAsset), nullptr);
  EXPECT_TRUE(ErrorMentions({"forged.bundle", "Data/bomb.txt", "unpacks to more than"}))
      << Errors();
}

TEST_F(AssetsTest, BrokenEntriesGiveNoneNamingBundleAndEntry) {
  Bytes hugePng = MakePng(2, 2);
  // Width and height in the header, 100000 x 100000: gigabytes once decoded.
  for (std::size_t at : {std::size_t{16}, std::size_t{20}}) {
    // PNG stores its header numbers with the highest byte first, with the width at offset 16 and
    // the height at 20. The bytes 00 01 86 A0 are 65536 + 34304 + 160 = 100000. At four bytes a
    // pixel such a picture would need 40 GB.
    hugePng[at] = 0x00;
    hugePng[at + 1] = 0x01;
    hugePng[at + 2] = 0x86;
    hugePng[at + 3] = 0xA0;
  }
  Bytes damaged = MakePng(8, 8);
  // What remains begins like a proper picture and then breaks off, so the failure comes from
  // missing data and not from an unknown format.
  damaged.resize(damaged.size() / 2);
  const fs::path path = folder.Path() / "broken.bundle";
  // The WAV text holds zero bytes, so its length of 20 is given by hand; a view made from the bare
  // literal would end after five characters. The scene of 100000 opening brackets would exhaust
  // the stack of a parser that calls itself once per level, and here it has to end as an ordinary
  // failed load.
  ASSERT_NO_FATAL_FAILURE(BuildWithLibzip(
      path, {{"Art/noise.png", ToBytes("definitely not a picture"), true},
             {"Art/huge.png", hugePng, true},
             {"Art/half.png", damaged, true},
             {"Audio/noise.wav", ToBytes(std::string_view("RIFF\x10\0\0\0WAVEjunkjunk", 20)), true},
             {"Audio/noise2.ogg", ToBytes("OggS and then nothing that decodes"), true},
             {"Scenes/Bad.scene.json", ToBytes("{ \"version\": 1, "), false},
             {"Scenes/Deep.scene.json", ToBytes(std::string(100000, '[')), false}}));
  // Opening succeeds although none of the seven entries can be used, because an entry's content is
  // judged only when it is loaded.
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();

  struct Case {
    const char* name;
    AssetKind kind;
    const char* entry;
  };
  // "noise" is asked for twice, once as a Sprite and once as an AudioClip. The entry path in the
  // message shows which of the two was really tried.
  const Case cases[] = {
      {"noise", AssetKind::Sprite, "Art/noise.png"},
      {"huge", AssetKind::Sprite, "Art/huge.png"},
      {"half", AssetKind::Sprite, "Art/half.png"},
      {"noise", AssetKind::AudioClip, "Audio/noise.wav"},
      {"noise2", AssetKind::AudioClip, "Audio/noise2.ogg"},
      {"Bad", AssetKind::Scene, "Scenes/Bad.scene.json"},
      {"Deep", AssetKind::Scene, "Scenes/Deep.scene.json"},
  };
  for (const auto& c : cases) {
    sink->Clear();
    EXPECT_EQ(Load(bundle, c.name, c.kind), nullptr) << c.entry;
    EXPECT_TRUE(ErrorMentions({"broken.bundle", c.entry})) << c.entry << "\n" << Errors();
  }
}

TEST_F(AssetsTest, NoBundleGivesNone) {
  // A null bundle is allowed as an argument. The request still gets its answer, null, and the
  // error names the asset that was wanted.
  EXPECT_EQ(Load(nullptr, "cat", AssetKind::Sprite), nullptr);
  EXPECT_TRUE(ErrorMentions({"'cat'", "no bundle"})) << Errors();
}

// ---------------------------------------------------------------- frames and lifetime

class LoaderTest : public AssetsTest {
 protected:
  // Only the file is made here. The tests open it themselves, because some of them replace the
  // loader first and others measure the opening itself.
  void SetUp() override {
    path = folder.Path() / "words.bundle";
    ASSERT_NO_FATAL_FAILURE(BuildWithLibzip(path, StandardContent()));
  }
  fs::path path;
};

TEST_F(LoaderTest, ResultsArriveInALaterFrameThanTheRequest) {
  loader->Tick();
  const std::int64_t asked = loader->Frame();
  Got<Bundle> opened;
  loader->OpenBundleUnowned(path.string(), Into(opened, *loader));
  EXPECT_EQ(opened.calls, 0) << "answered inside the call";
  ASSERT_TRUE(Settle(*loader));
  ASSERT_NE(opened.value, nullptr) << Errors();
  EXPECT_GT(opened.frame, asked);

  // An open of a bundle that is already open, and a load: the same rule.
  struct Request {
    std::function<void()> ask;
    std::function<std::int64_t()> answeredIn;
  };
  Got<Bundle> again;
  Got<TextAsset> text;
  // `answeredIn` gives -1 unless there was exactly one answer. The final comparison therefore
  // fails for a request that was answered twice as well as for one that was never answered.
  const Request requests[] = {
      {[&] { loader->OpenBundleUnowned(path.string(), Into(again, *loader)); },
       [&] { return again.calls == 1 ? again.frame : -1; }},
      {[&] { loader->LoadTextUnowned(opened.value, "hello", Into(text, *loader)); },
       [&] { return text.calls == 1 ? text.frame : -1; }},
  };
  for (const auto& request : requests) {
    loader->Tick();
    const std::int64_t frame = loader->Frame();
    request.ask();
    EXPECT_EQ(request.answeredIn(), -1) << "answered inside the call";
    ASSERT_TRUE(Settle(*loader));
    EXPECT_GT(request.answeredIn(), frame);
  }
  // Asking for a file whose bundle is still held returns that same bundle, even though the answer
  // takes a frame like any other.
  EXPECT_EQ(again.value, opened.value);
}

TEST_F(LoaderTest, RequestMadeInsideAnActionWaitsForTheNextFrame) {
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  Got<TextAsset> first, chained;
  std::int64_t askedIn = -1;
  // The action refers to locals of this test, which works because Settle runs it before they go
  // out of scope. Settle must also see the chained request, which is added while it is already
  // running frames.
  loader->LoadTextUnowned(bundle, "hello", [&](std::shared_ptr<TextAsset> text) {
    first.value = std::move(text);
    askedIn = loader->Frame();
    loader->LoadTextUnowned(bundle, "cat", Into(chained, *loader));
    // Long enough for a worker to finish the chained load while this frame's
    // actions are still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  ASSERT_TRUE(Settle(*loader));
  ASSERT_NE(chained.value, nullptr) << Errors();
  // The comparison is strict: an answer in the frame that asked would mean that the loader picked
  // up new results while it was still running this frame's actions.
  EXPECT_GT(chained.frame, askedIn);
}

TEST_F(LoaderTest, ManyLoadsInFlightEachAnswerOnce) {
  // Four threads let the loads finish in any order, so each answer has to be matched to its own
  // request and not to its place in a queue.
  loader = MakeLoader(log, 4);
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  struct Ask {
    const char* name;
    AssetKind kind;
    bool found;
  };
  const Ask asks[] = {
      {"cat", AssetKind::Sprite, true},      {"meow", AssetKind::AudioClip, true},
      {"hello", AssetKind::TextAsset, true}, {"Card", AssetKind::Template, true},
      {"Trophy", AssetKind::Scene, true},    {"missing", AssetKind::Scene, false},
      {"meow", AssetKind::TextAsset, false}, {"cat", AssetKind::TextAsset, true},
  };
  constexpr int kRounds = 4;
  // All 32 slots exist before the first request. Growing the vector later would move the elements
  // while pending actions still write to them.
  std::vector<Got<Asset>> got(std::size(asks) * kRounds);
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The eight asks repeat in each round: index 13, for example, is 13 % 8 = 5, the missing
    // scene. The checks below use the same formula to find what a slot had asked for.
    const Ask& ask = asks[i % std::size(asks)];
    loader->LoadAssetUnowned(bundle, ask.name, ask.kind, Into(got[i], *loader));
  }
  ASSERT_TRUE(Settle(*loader));
  for (int i = 0; i < 10; ++i) loader->Tick();  // nothing may answer twice
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Ask& ask = asks[i % std::size(asks)];
    EXPECT_EQ(got[i].calls, 1) << ask.name;
    EXPECT_EQ(got[i].value != nullptr, ask.found) << ask.name;
    if (got[i].value) {
      EXPECT_EQ(got[i].value->Name(), ask.name);
      EXPECT_EQ(got[i].value->Kind(), ask.kind);
    }
  }
}

TEST_F(LoaderTest, OpeningOneFileTwiceGivesTheSameBundle) {
  Got<Bundle> a, b, c;
  loader->OpenBundleUnowned(path.string(), Into(a, *loader));
  loader->OpenBundleUnowned(path.string(), Into(b, *loader));  // both in flight at once
  ASSERT_TRUE(Settle(*loader));
  // The path keeps its "/./" when it is turned into a string, so the two spellings differ as text.
  // The loader has to recognise the file and cannot merely compare strings. `a` and `b` still hold
  // the bundle at this point.
  const fs::path otherSpelling = folder.Path() / "." / "words.bundle";
  loader->OpenBundleUnowned(otherSpelling.string(), Into(c, *loader));
  ASSERT_TRUE(Settle(*loader));
  ASSERT_NE(a.value, nullptr) << Errors();
  EXPECT_EQ(b.value, a.value);
  EXPECT_EQ(c.value, a.value);
}

// A component that only exists to own loads and routines.
class Caller : public Component {
  ENGINE_COMPONENT(Caller)

 public:
  // Raised by a load's action through a reference to the component, so the action really touches
  // its owner's memory.
  int landed = 0;
};

TEST_F(LoaderTest, AnActionRunsOnlyWhileItsOwnerLives) {
  struct Case {
    const char* name;
    bool persistent;   // the owner survives the scene change
    bool destroyOnly;  // its component alone is destroyed, the scene stays
  };
  const Case cases[] = {
      {"owner unloaded with its scene", false, false},
      {"owner destroyed, scene stays", false, true},
      {"owner survives the scene change", true, false},
  };
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, so what one row destroys or unloads cannot influence the next.
    // The bundle and the loader are shared by all rows.
    World world(log);
    Scene& scene = world.CreateScene("Game");
    // The persistent scene is a different scene from the one unloaded below, and that is how the
    // owner outlives the change.
    Scene& home = c.persistent ? world.PersistentScene() : scene;
    Caller& caller = home.CreateObject("Caller").AddComponent<Caller>();
    int calls = 0;
    std::shared_ptr<Sprite> sprite;
    // Like a script's action it reaches into its owner: run after the owner
    // was freed it would read freed memory.
    loader->LoadSprite(caller, bundle, "cat",
                       [&calls, &sprite, &caller](std::shared_ptr<Sprite> s) {
                         // This counts runs and touches the owner in one step. A single run gives
                         // 0 + 1 = 1, while a second would add 2 and make 3, so a double answer
                         // would show in `calls`.
                         calls += ++caller.landed;
                         sprite = std::move(s);
                       });
    if (c.destroyOnly)
      caller.Destroy();
    else
      world.UnloadScene(scene);
    // The owner has to be gone before Settle runs the frames in which the result can arrive. In
    // the other order the action could run while its owner was still there, and the test would
    // prove nothing.
    world.FlushDestroyed();
    ASSERT_TRUE(Settle(*loader));
    EXPECT_EQ(calls, c.persistent ? 1 : 0);
    EXPECT_EQ(sprite != nullptr, c.persistent) << Errors();
  }
}

// The bundle and the name are taken by value because a coroutine keeps its parameters in its own
// frame while it is suspended, whereas a reference to a caller's temporary would dangle by then.
// `seen` is a plain pointer and must outlive the routine.
Routine AwaitSprite(AssetLoader* loader, std::shared_ptr<Bundle> bundle, std::string name,
                    std::vector<std::string>* seen) {
  const std::shared_ptr<Sprite> sprite = co_await loader->LoadSprite(std::move(bundle), name);
  seen->push_back(sprite ? "sprite" : "none");
}

// The path is a copy for the same reason: one caller passes a temporary string that is gone before
// the routine is resumed.
Routine AwaitOpen(AssetLoader* loader, std::string path, std::vector<std::string>* seen) {
  const std::shared_ptr<Bundle> bundle = co_await loader->OpenBundle(std::move(path));
  seen->push_back(bundle ? "bundle" : "none");
}

class AwaitLoadTest : public LoaderTest {
 protected:
  // Frames of the loader and the routines, a millisecond apart, until `done`.
  void Run(const std::function<bool()>& done) {
    // Within a frame the clock goes first, then the loader, then the routines, and destroyed
    // objects are flushed at the end. The loop also stops after kMaxFrames, so a caller must check
    // the outcome itself and not take the return as proof that `done` came true.
    for (int i = 0; i < kMaxFrames && !done(); ++i) {
      clock.BeginFrame(1.0 / 60);
      // A test may have destroyed the loader already while its routines still need frames.
      if (loader) loader->Tick();
      routines.Tick();
      world.FlushDestroyed();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The order of these members matters. `routines` is built from `clock` and `scene` comes from
  // `world`, so those must be declared first; destruction runs backwards, so the runner goes
  // before the clock and the world it works with.
  World world{log};
  Clock clock;
  RoutineRunner routines{clock, log};
  Scene& scene = world.CreateScene("Game");
  Caller& caller = scene.CreateObject("Caller").AddComponent<Caller>();
};

TEST_F(AwaitLoadTest, ARoutineGetsTheLoadedAssetOrNone) {
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  std::vector<std::string> seen;
  routines.Start(caller, AwaitSprite(loader.get(), bundle, "cat", &seen));
  routines.Start(caller, AwaitSprite(loader.get(), bundle, "nothing", &seen));
  routines.Start(caller, AwaitSprite(loader.get(), nullptr, "cat", &seen));
  routines.Start(caller, AwaitOpen(loader.get(), path.string(), &seen));
  routines.Start(caller, AwaitOpen(loader.get(), (folder.Path() / "none").string(), &seen));
  EXPECT_TRUE(seen.empty()) << "never answered inside the call";
  Run([&] { return seen.size() == 5; });
  // The order in which the five routines finish is not part of the contract, so the results are
  // sorted before the comparison. The three "none" come from the unknown name, the null bundle and
  // the path that does not exist.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"bundle", "none", "none", "none", "sprite"}));
}

TEST_F(AwaitLoadTest, WhoeverGoesFirstTheOtherIsSafe) {
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  // The routine's owner goes while its load is in flight: never resumed.
  std::vector<std::string> seen;
  routines.Start(caller, AwaitSprite(loader.get(), bundle, "cat", &seen));
  caller.Destroy();
  // Waiting until nothing is pending gives the load every chance to resume the routine. Checking
  // earlier could pass merely because the result had not arrived yet.
  Run([&] { return loader->Pending() == 0; });
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(routines.RunningCount(), 0u);

  // The loader goes first, its requests dropped: the routine goes on with none.
  Caller& other = scene.CreateObject("Other").AddComponent<Caller>();
  routines.Start(other, AwaitSprite(loader.get(), bundle, "cat", &seen));
  // From here on Run ticks only the routines. Nothing but the loader's end can release the waiting
  // one, which has to resume with null instead of staying suspended for good.
  loader.reset();
  Run([&] { return !seen.empty(); });
  EXPECT_EQ(seen, std::vector<std::string>{"none"});
}

TEST_F(LoaderTest, AnAssetAskedForTwiceIsDecodedOnce) {
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  Got<Sprite> a, b, c;
  loader->LoadSpriteUnowned(bundle, "cat", Into(a, *loader));
  loader->LoadSpriteUnowned(bundle, "cat", Into(b, *loader));  // while the first is in flight
  ASSERT_TRUE(Settle(*loader));
  loader->LoadSpriteUnowned(bundle, "cat", Into(c, *loader));  // while the first is held
  ASSERT_TRUE(Settle(*loader));
  ASSERT_NE(a.value, nullptr) << Errors();
  EXPECT_EQ(b.value, a.value);
  EXPECT_EQ(c.value, a.value);
  // Both ways of sharing are covered by this one count: `b` joined a load still under way, and `c`
  // received an asset that `a` and `b` were holding.
  EXPECT_EQ(loader->DecodeCount(), 1u);

  // Another kind under the same name is another asset; one nobody holds is read anew.
  EXPECT_NE(Load(bundle, "cat", AssetKind::TextAsset), nullptr) << Errors();
  EXPECT_EQ(loader->DecodeCount(), 2u);
  // The loader must not keep the asset alive by itself. Once these three references are gone the
  // picture is released, and the next request decodes it again, which takes the count from 2 to 3.
  a.value.reset(), b.value.reset(), c.value.reset();
  Got<Sprite> d;
  loader->LoadSpriteUnowned(bundle, "cat", Into(d, *loader));
  ASSERT_TRUE(Settle(*loader));
  EXPECT_NE(d.value, nullptr);
  EXPECT_EQ(loader->DecodeCount(), 3u);
}

TEST(AssetCacheTest, APictureUsedByTwoTemplatesIsDecodedOnce) {
  TempFolder folder;
  // Builds a template whose only object has a SpriteRenderer pointing at "cat" in the bundle
  // "cards". The two templates differ in name alone, so both lead to the same picture.
  auto card = [](const std::string& name) {
    return ToBytes(R"({"format":2,"kind":"template","objects":[{"name":")" + name +
                   R"(","components":[{"type":"SpriteRenderer","fields":{"sprite":)"
                   R"({"bundle":"cards","name":"cat"}}}]}]})");
  };
  ASSERT_NO_FATAL_FAILURE(
      BuildWithLibzip(folder.Path() / "cards", {{"cat.png", MakePng(4, 4), true},
                                                {"Left.template.json", card("Left"), false},
                                                {"Right.template.json", card("Right"), false}}));
  ApplicationOptions options;
  // The resolver is given only the bundle name "cards", which is looked up as a file in this
  // folder.
  options.streamingAssets = folder.Path().string();
  Application app(options);
  std::vector<std::shared_ptr<AssetTable>> tables;
  std::vector<std::string> errors;
  auto resolve = [&](const std::string& name) {
    app.GetAssetResolver().Resolve({{{"cards", name}, typeid(Template)}},
                                   [&](std::shared_ptr<AssetTable> t, std::vector<std::string> e) {
                                     tables.push_back(std::move(t));
                                     errors.insert(errors.end(), e.begin(), e.end());
                                   });
  };
  resolve("Left");
  app.Step(10);
  resolve("Right");  // the first is still held
  app.Step(10);
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_TRUE(errors.empty()) << errors[0];
  std::string unused;
  // Only the template was asked for, yet the table also holds the sprite: resolving follows the
  // references inside a template. Keeping the tables in the vector keeps the first sprite alive
  // until the second template needs it.
  const auto left = tables[0]->Find({"cards", "cat"}, typeid(Sprite), unused);
  const auto right = tables[1]->Find({"cards", "cat"}, typeid(Sprite), unused);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left, right);
  EXPECT_EQ(app.GetAssets().DecodeCount(), 3u) << "two templates and one picture";
}

TEST_F(LoaderTest, AnActionAndWhatItHoldsNeverLeaveTheMainThread) {
  // Records where each copy of the action's captures dies.
  struct Witness {
    explicit Witness(std::vector<std::thread::id>* d) : deaths(d) {}
    // Declaring a copy constructor suppresses the implicit move constructor, so moving a closure
    // copies its witness too. Each such copy records its own end, wherever in the loader it
    // happens.
    Witness(const Witness& o) : deaths(o.deaths) {}
    ~Witness() { deaths->push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id>* deaths;
  };
  std::vector<std::thread::id> deaths;
  auto bundle = Open(path);  // the fixture's loader has worker threads
  ASSERT_NE(bundle, nullptr) << Errors();
  {
    // The inner scope ends the original witness right after the requests are made, so from then on
    // only the copies inside the loader are left to be destroyed.
    Witness witness(&deaths);
    for (int i = 0; i < 8; ++i) {
      // Odd rounds ask for an existing text and even ones for a missing name, so actions are
      // destroyed after a success as well as after a failure.
      loader->LoadTextUnowned(bundle, i % 2 ? "hello" : "nothing",
                              [witness](std::shared_ptr<TextAsset>) {});
      loader->OpenBundleUnowned(path.string(), [witness](std::shared_ptr<Bundle>) {});
    }
  }
  ASSERT_TRUE(Settle(*loader));
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(deaths.empty());
  for (const auto& id : deaths) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(LoaderTest, ThrowingActionIsLoggedAndTheOthersStillRun) {
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  Got<TextAsset> after;
  // The exception must stop at this one action. The log has to name both the asset and the
  // exception's text, and the request made after it must still be answered.
  loader->LoadTextUnowned(bundle, "hello", [](std::shared_ptr<TextAsset>) {
    throw std::runtime_error("card table missing");
  });
  loader->LoadTextUnowned(bundle, "cat", Into(after, *loader));
  ASSERT_TRUE(Settle(*loader));
  EXPECT_EQ(after.calls, 1);
  EXPECT_TRUE(ErrorMentions({"'hello'", "card table missing"})) << Errors();
}

TEST_F(LoaderTest, DestroyingTheLoaderWithRequestsInFlightDropsThem) {
  auto bundle = Open(path);
  ASSERT_NE(bundle, nullptr) << Errors();
  int calls = 0;
  for (int i = 0; i < 20; ++i)
    loader->LoadSpriteUnowned(bundle, "cat", [&](std::shared_ptr<Sprite>) { ++calls; });
  // Plain actions are dropped without being called, unlike an awaiting routine, which is resumed
  // with null. An action must therefore not be relied on for clean-up when the loader goes away.
  loader.reset();
  EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- worker pool

TEST(WorkerPoolTest, CompletionWaitsForTheFrameAfterItsTaskFinished) {
  Log log;
  WorkerPool pool(log);
  std::atomic<bool> done{false};
  int ran = 0;
  std::int64_t ranIn = -1;
  // `done` is set before the task returns its completion, so seeing it is not quite enough. The
  // extra 20 ms give the worker time to hand the completion to the pool.
  auto waitUntilIdle = [&] {
    // Finished tasks still count until drained; only their completions remain.
    for (int i = 0; i < kMaxFrames && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  // A task runs on a worker and returns a Completion, which Drain later runs on the thread that
  // calls it. The first completion submits a second task and waits for it to finish while still
  // inside Drain, the one moment at which the second completion could slip into the wrong frame.
  pool.Submit([&] {
    done = true;
    return WorkerPool::Completion([&] {
      ++ran;
      // Submitted from an action, finished well before this Drain is over.
      done = false;
      pool.Submit([&] {
        done = true;
        return WorkerPool::Completion([&] { ranIn = pool.Frame(); });
      });
      waitUntilIdle();
    });
  });
  waitUntilIdle();
  EXPECT_EQ(ran, 0);
  pool.Drain();  // frame 1: the first task finished in frame 0
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ranIn, -1) << "a completion from this frame ran in it";
  pool.Drain();
  // The second completion became ready during frame 1, so it runs in the next Drain, where Frame()
  // is 2.
  EXPECT_EQ(ranIn, 2);
  EXPECT_EQ(pool.Outstanding(), 0u);
}

TEST(WorkerPoolTest, DestructorWaitsForRunningTasksAndDropsTheRest) {
  // These variables are declared outside the block because the tasks write to them through
  // references, so they have to outlive the pool.
  Log log;
  std::atomic<bool> started{false}, finished{false};
  std::atomic<int> laterTasks{0};
  int completions = 0;
  {
    // With a single thread the first task blocks the ten behind it. The loop at the end of the
    // block waits until that task has started, so the destructor meets one running task and ten
    // queued ones.
    WorkerPool pool(log, 1);
    pool.Submit([&] {
      started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
      return WorkerPool::Completion([&] { ++completions; });
    });
    for (int i = 0; i < 10; ++i)
      pool.Submit([&] {
        ++laterTasks;
        return WorkerPool::Completion([&] { ++completions; });
      });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(finished) << "the pool went while a task was still running";
  EXPECT_EQ(laterTasks, 0);
  // The first task did finish and return a completion, but nobody calls Drain any more, and the
  // destructor must not run it either.
  EXPECT_EQ(completions, 0);
}

TEST(WorkerPoolTest, ThrowingTaskIsLoggedAndThePoolGoesOn) {
  auto sink = std::make_shared<CaptureLogSink>();
  Log log;
  log.AddSink(sink);
  WorkerPool pool(log);
  int ran = 0;
  // The return type is spelled out because the body only throws. It would otherwise be deduced as
  // void, which is not a task returning a Completion.
  pool.Submit([]() -> WorkerPool::Completion { throw std::runtime_error("disk on fire"); });
  pool.Submit([&] { return WorkerPool::Completion([&] { ++ran; }); });
  // The loop needs both conditions. The second task may be through while the failed one is still
  // outstanding, and its error might not be logged yet.
  for (int i = 0; i < kMaxFrames && (ran == 0 || pool.Outstanding() > 0); ++i) {
    pool.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ran, 1);
  const auto errors = sink->Messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("disk on fire"), std::string::npos);
}

// The window loop sleeps between frames; a finished task must end that
// sleep, and only once its completion is queued for the next Drain.
TEST(WorkerPoolTest, AFinishedTaskCallsOnFinishedOnceItsCompletionWaits) {
  Log log;
  WorkerPool pool(log);
  std::mutex m;
  std::condition_variable cv;
  std::vector<bool> waitingWhenCalled;
  // With threads this callback runs on a worker, hence the mutex around the vector. It asks the
  // pool itself whether something is waiting, so a recorded `true` shows that the completion was
  // queued before the call.
  pool.SetOnFinished([&] {
    std::lock_guard lock(m);
    waitingWhenCalled.push_back(pool.HasFinished());
    cv.notify_all();
  });
  EXPECT_FALSE(pool.HasFinished());
  int ran = 0;
  pool.Submit([&] { return WorkerPool::Completion([&] { ++ran; }); });
  {
    std::unique_lock lock(m);
    // The predicate covers a callback that came before the wait began, as well as wake-ups without
    // a cause. The ten seconds only keep a broken pool from hanging the run; normally the wait
    // ends at once.
    ASSERT_TRUE(
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return !waitingWhenCalled.empty(); }));
  }
  EXPECT_EQ(waitingWhenCalled, std::vector<bool>{true});
  EXPECT_TRUE(pool.HasFinished());
  pool.Drain();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(pool.HasFinished());

  // Cleared: later tasks finish without a call.
  pool.SetOnFinished({});
  pool.Submit([&] { return WorkerPool::Completion([&] { ++ran; }); });
  for (int i = 0; i < kMaxFrames && ran < 2; ++i) {
    pool.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ran, 2);
  std::lock_guard lock(m);
  // Still one entry after two tasks: the second one finished and ran its completion without a call
  // to the removed callback.
  EXPECT_EQ(waitingWhenCalled.size(), 1u);
}

// Without threads the tasks run in Drain itself: nothing ever waits between frames.
TEST(WorkerPoolInline, NothingWaitsBetweenFramesAndOnFinishedIsNeverCalled) {
  Log log;
  WorkerPool pool(log, 0);
  int calls = 0;
  pool.SetOnFinished([&] { ++calls; });
  pool.Submit([] { return WorkerPool::Completion([] {}); });
  // The task has only been queued and has not run, so there is no completion to report yet. Drain
  // then runs both, and again nothing is left over.
  EXPECT_FALSE(pool.HasFinished());
  pool.Drain();
  EXPECT_FALSE(pool.HasFinished());
  EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- resources

class ResourcesTest : public AssetsTest {
 protected:
  void SetUp() override {
    // The literal is split because a hex escape takes as many hex digits as follow it, and the "e"
    // of "elephant" is one of them. Joined together, the last escape would read as BFE, which does
    // not fit in a char.
    WriteFile(root() / "Data/specialword.txt", ToBytes("\xEF\xBB\xBF"
                                                       "elephant\n"));
    WriteFile(root() / "Data/levels.plist", ToBytes("<plist/>"));
    WriteFile(root() / "Audio/click.wav", MakeWav(4410, kMixerRate));
    WriteFile(root() / "fonts/Andika-Regular.ttf", ToBytes("not really a font"));
    // This file really exists next to the resources folder. A path that got past the check would
    // therefore find something, and could not pass the test by being merely missing.
    WriteFile(folder.Path() / "secret.txt", ToBytes("outside"));
  }
  fs::path root() const { return folder.Path() / "resources"; }
  // This is constructed before SetUp writes the files, so the folder has to be read at each
  // request and cannot be listed once in the constructor.
  Resources resources{folder.Path() / "resources", log};
};

TEST_F(ResourcesTest, PathsThatCouldLeaveTheFolderAreRefused) {
  // The list covers climbing out directly and through a subfolder, the backslash form, an absolute
  // path, the empty path, and "Data/..", which ends at the folder itself. Each must be logged as
  // refused, not as a file that was not found.
  const char* refused[] = {"../secret",  "../secret.txt", "Data/../../secret",
                           "..\\secret", "/etc/hostname", "",
                           "Data/.."};
  for (const char* path : refused) {
    sink->Clear();
    EXPECT_EQ(resources.LoadText(path), nullptr) << path;
    EXPECT_FALSE(resources.LoadBytes(path).has_value()) << path;
    EXPECT_TRUE(ErrorMentions({"refused"})) << path << "\n" << Errors();
  }
}

TEST_F(ResourcesTest, TextIsFoundWithOrWithoutItsExtension) {
  struct Case {
    const char* path;
    const char* file;
    const char* text;
  };
  // `file` is the path that the asset reports afterwards: the real file with its extension, even
  // when the request left it out. The first two rows also show that the byte-order mark is dropped
  // from the text, as it is for texts from bundles.
  const Case cases[] = {
      {"Data/specialword", "Data/specialword.txt", "elephant\n"},
      {"Data/specialword.txt", "Data/specialword.txt", "elephant\n"},
      {"Data/levels", "Data/levels.plist", "<plist/>"},
  };
  for (const auto& c : cases) {
    auto text = resources.LoadText(c.path);
    ASSERT_NE(text, nullptr) << c.path << "\n" << Errors();
    EXPECT_EQ(text->Path(), c.file);
    EXPECT_EQ(text->Text(), c.text);
  }
  EXPECT_EQ(resources.LoadText("Data/nothing"), nullptr);
  EXPECT_TRUE(ErrorMentions({"Data/nothing", "not found"})) << Errors();
}

TEST_F(ResourcesTest, SoundsBytesAndFontsAreFoundByPathWithoutExtension) {
  auto clip = resources.LoadAudioClip("Audio/click", kMixerRate);
  ASSERT_NE(clip, nullptr) << Errors();
  // The sound was made at the same rate that is asked for here, so the frame count stays at 4410.
  EXPECT_EQ(clip->Samples(), 4410);
  auto bytes = resources.LoadBytes("Audio/click");
  ASSERT_TRUE(bytes.has_value()) << Errors();
  EXPECT_EQ(*bytes, MakeWav(4410, kMixerRate));
  // Fonts are looked up by bare file name, without the "fonts" folder or the extension. Only the
  // path is returned and the content is not examined, which is why SetUp can write plain text into
  // the .ttf file.
  auto font = resources.FindFont("Andika-Regular");
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->filename(), "Andika-Regular.ttf");
  EXPECT_FALSE(resources.FindFont("Missing").has_value());
}

// Headless runs load on the main thread: each step of a load takes exactly
// one frame, so the same run takes the same frames every time.
TEST(WorkerPoolInline, WithoutThreadsATaskRunsInTheNextDrainAndItsCompletionWithIt) {
  Log log;
  WorkerPool pool(log, 0);
  EXPECT_EQ(pool.ThreadCount(), 0);
  std::vector<std::string> journal;
  pool.Submit([&] {
    journal.push_back("task");
    return WorkerPool::Completion([&] {
      journal.push_back("done");
      pool.Submit([&] {
        journal.push_back("second task");
        return WorkerPool::Completion([&] { journal.push_back("second done"); });
      });
    });
  });
  EXPECT_TRUE(journal.empty());  // never inside the call that asked
  pool.Drain();
  // One Drain runs the task and its completion together, whereas with threads a completion waits
  // for the Drain after its task has finished. The task submitted by "done" is not taken up in the
  // same call, so a chain of loads moves on by one link per frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"task", "done"}));
  pool.Drain();  // what the completion asked for waits for this frame
  EXPECT_EQ(journal, (std::vector<std::string>{"task", "done", "second task", "second done"}));
  EXPECT_EQ(pool.Outstanding(), 0u);
}

}  // namespace
}  // namespace engine::test
