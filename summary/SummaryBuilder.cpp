/*
 * Gathers a child's course, record and word memory into one sources struct, then turns that into a
 * summary in a fixed order. The course lays down the nodes, reviews and words, and the record and
 * the memory then fill in those entries. A source that is absent leaves the defaults in place, and
 * any reason given for it becomes a note. The course and spellings are borrowed by pointer and
 * used before the call returns, while the summary holds its own strings.
 */
#include "summary/SummaryBuilder.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "core/Course.h"
#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "profiles/ProfileList.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "summary/ChildRecordFile.h"
#include "wordmemory/WordMemory.h"
#include "wordmemory/WordMemoryKeeper.h"

ChildSummary SummaryBuilder::Build(const SummarySources& sources) {
  ChildSummary summary;
  summary.profileId = sources.profileId;
  summary.name = sources.name;
  summary.robot = sources.robot;
  summary.bookId = sources.bookId;
  // This has to come first: the record marks nodes and reviews made here, and the memory is asked
  // about the words made here.
  AddCourse(sources, summary);
  if (sources.record) AddRecord(*sources.record, summary);
  if (!sources.recordProblem.empty()) summary.notes.push_back(sources.recordProblem);
  // The first entry lies 13 days back and the last is today. The days must exist before AddMemory,
  // which reads the last one's date and fills in the minutes.
  for (std::size_t i = 0; i < ChildSummary::kDayCount; ++i) {
    const auto back = std::chrono::days(static_cast<int>(ChildSummary::kDayCount - 1 - i));
    summary.days.push_back({sources.today - back, 0});
  }
  if (sources.memory) AddMemory(*sources.memory, sources.log, summary);
  if (!sources.memoryProblem.empty()) summary.notes.push_back(sources.memoryProblem);
  return summary;
}

ChildSummary SummaryBuilder::ForPlayingBook(const std::string& profileId,
                                            std::chrono::sys_days today) {
  SummarySources sources;
  sources.profileId = profileId;
  sources.today = today;
  const std::string dataFolder = UserDataManager::DataFolder();
  std::string problem;
  const ProfileList children = ProfileList::Read(dataFolder, problem);
  const Profile* child = children.Find(profileId);
  sources.name = child ? ProfileList::ShownName(*child) : "Child " + profileId;
  sources.robot = child ? child->robot : 0;
  const GameManager* game = GameManager::Instance();
  if (game) {
    sources.course = &game->GetCourse();
    sources.specialWords = &game->specialWords;
    // The save files are named by the settings' book, as the boot names them.
    if (auto it = game->settings.find(GameManager::BOOKID); it != game->settings.end())
      if (auto book = it->second.AsText()) sources.bookId = std::string(*book);
  }
  const UserDataManager* users = UserDataManager::Instance();
  if (profileId == UserDataManager::ProfileId() && users && users->currentUser) {
    sources.record = *users->currentUser;
    // The record in memory can name the book when the settings do not; the word memory queries
    // need that id as well.
    if (sources.bookId.empty() && sources.record->bookId) sources.bookId = *sources.record->bookId;
  } else if (!sources.bookId.empty()) {
    // The outcome is not kept, because the record and the problem text already tell Build what it
    // needs. Without a book id no file can be named, and this step is passed over.
    ChildRecordFile::Read(dataFolder, profileId, sources.bookId, sources.record,
                          sources.recordProblem);
  }
  WordMemoryKeeper* keeper = WordMemoryKeeper::Instance();
  sources.memory = keeper ? keeper->Memory() : nullptr;
  if (engine::World* world = GameRuntime::World()) sources.log = &world->GetLog();
  if (!sources.memory)
    sources.memoryProblem =
        "The word memory cannot be used on this device now: words, misses and minutes are not "
        "shown.";
  return Build(sources);
}

void SummaryBuilder::AddCourse(const SummarySources& sources, ChildSummary& summary) {
  if (!sources.course) return;
  std::set<std::string> seen;
  for (const LevelLine& line : sources.course->Nodes()) {
    ChildSummary::Node node;
    node.caption = line.nodeText;
    node.name = line.unitName;
    node.review = !line.IsUnit();
    summary.nodes.push_back(node);
    if (node.review) {
      // A review whose name yields no number still shows as a node on the map but gets no score
      // line.
      if (const std::optional<int> number = LevelLine::ReviewNumber(line.unitName))
        summary.reviews.push_back({*number, line.unitName, 0});
    }
    for (const std::string& key : line.DealtKeys()) {
      // A key dealt again by a later node is skipped, which keeps the words unique and in order of
      // first meeting.
      if (!seen.insert(key).second) continue;
      ChildSummary::Word word;
      word.key = key;
      word.spelling = key;
      if (sources.specialWords)
        if (const SpecialWord* special =
                GameManager::SpecialWordFor(*sources.specialWords, key, sources.bookId);
            special && !special->spell.empty())
          word.spelling = special->spell;
      summary.words.push_back(word);
    }
  }
}

void SummaryBuilder::AddRecord(const UserData& record, ChildSummary& summary) {
  if (record.completedUnits) {
    const std::vector<std::int32_t>& done = *record.completedUnits;
    // Flags and nodes are matched by position, and the shorter list sets the end. Any value other
    // than 1 leaves the node not done.
    for (std::size_t i = 0; i < summary.nodes.size() && i < done.size(); ++i)
      summary.nodes[i].done = done[i] == 1;
  }
  if (record.trophies) {
    const std::vector<std::int32_t>& best = *record.trophies;
    for (ChildSummary::ReviewScore& review : summary.reviews) {
      // Trophy 1 is slot 0. A number of 0 would wrap to a huge index here and fail the bounds
      // check below.
      const auto slot = static_cast<std::size_t>(review.number - 1);
      if (slot < best.size()) review.best = std::max(0, best[slot]);
    }
  }
}

void SummaryBuilder::AddMemory(WordMemory& memory, engine::Log* log, ChildSummary& summary) {
  // Each query answers empty when it fails; the first failure is told.
  WordMemory::Failure failed;
  // Called after each query, before the next one can replace the memory's last failure.
  const auto check = [&memory, &failed] {
    if (const WordMemory::Failure& failure = memory.LastFailure(); failure && !failed)
      failed = failure;
  };
  std::vector<std::string> keys;
  std::map<std::string, std::string> spellings;
  for (const ChildSummary::Word& word : summary.words) {
    keys.push_back(word.key);
    spellings.emplace(word.key, word.spelling);
  }
  if (!keys.empty()) {
    // A word the memory does not answer for keeps its defaults, not yet seen with no misses.
    for (const WordStatus& status : memory.WordStates(summary.profileId, summary.bookId, keys))
      for (ChildSummary::Word& word : summary.words)
        if (word.key == status.word) {
          word.state = status.state;
          word.misses = status.misses;
        }
    check();
  }
  for (const MissedWord& missed : memory.MostMissed(
           summary.profileId, summary.bookId, static_cast<int>(ChildSummary::kMostMissedCount))) {
    if (missed.misses <= 0) continue;
    const auto spelt = spellings.find(missed.word);
    // A missed word that is not among the course's words is shown by its key.
    summary.mostMissed.push_back(
        {missed.word, spelt == spellings.end() ? missed.word : spelt->second, missed.misses});
  }
  check();
  // The time a child played, whatever the book: what a daily limit counts too.
  const std::string lastDay = ChildSummary::DateText(summary.days.back().date);
  for (const DayMinutes& day : memory.MinutesPerDay(summary.profileId, std::string(), lastDay,
                                                    static_cast<int>(ChildSummary::kDayCount)))
    for (ChildSummary::Day& shown : summary.days)
      if (ChildSummary::DateText(shown.date) == day.day)
        shown.minutes = std::isfinite(day.minutes) ? std::max(0.0, day.minutes) : 0.0;
  check();
  if (!failed) return;
  // SQLite's own words are for the log; the grown-up reads what it means.
  summary.notes.push_back("The record of which words the child knows could not be read, as " +
                          failed.PlainWords() + ": words, misses and minutes may be missing.");
  if (log)
    log->Warning("The word memory " + memory.Path() + " could not be read for child " +
                 summary.profileId + ": " + failed.message);
}

std::chrono::sys_days SummaryBuilder::LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The C fields count years from 1900 and months from 0: tm_year 127, tm_mon 0 and tm_mday 1 give
  // 2027-01-01. The result holds the local calendar date, not the UTC one.
  localtime_r(&now, &local);
  return std::chrono::sys_days{std::chrono::year{local.tm_year + 1900} /
                               std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                               std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}
