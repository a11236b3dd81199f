/*
 * Makes the `report` page from the command line to the written HTML. Parse fills Options; Run then
 * settles the data folder, the children, the book and the word memory in that order, since finding
 * the book may depend on which children have a save. Each child is summed up from the same book,
 * memory and day, and the page is written as the last step. A problem that stops the report goes
 * to `err` with kFailed; lesser ones are printed there and the page is still made.
 */
#include "app/ReportCommand.h"

#include <charconv>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

#include "assets/BookShelf.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "engine/base/Text.h"
#include "engine/io/Storage.h"
#include "profiles/ProfileList.h"
#include "progress/UserDataManager.h"
#include "report/ProgressReport.h"
#include "report/ReportBook.h"
#include "summary/ChildRecordFile.h"
#include "summary/SummaryBuilder.h"
#include "wordmemory/WordMemory.h"

namespace {

namespace fs = std::filesystem;

// "2027-01-01" as a calendar day; none for anything else.
std::optional<std::chrono::sys_days> ParseDay(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // `ptr` must reach the end of the field, so "1-" in a two-digit place is refused instead of
  // being read as 1.
  const auto number = [&](std::size_t at, std::size_t length, auto& out) {
    const char* begin = text.data() + at;
    const auto [ptr, ec] = std::from_chars(begin, begin + length, out);
    return ec == std::errc() && ptr == begin + length;
  };
  if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m},
                                        std::chrono::day{d}};
  // Three good numbers need not be a day: 2027-02-30 gets this far, and without this test the
  // conversion would turn it into 2 March.
  if (!day.ok()) return std::nullopt;
  return std::chrono::sys_days{day};
}

// Local time to the minute, like "2027-01-31 09:05": 16 characters, well within the buffer.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// A backup with no main file beside it still counts as progress. The error codes keep the file
// tests from throwing; a file that cannot be looked at counts as not there.
bool HasSave(const std::string& dataFolder, const Profile& child, const std::string& saveBookId) {
  const fs::path file = fs::path(ProfileList::FolderOf(dataFolder, child.id)) /
                        UserDataManager::SaveFileName(saveBookId);
  std::error_code ec;
  return fs::is_regular_file(file, ec) ||
         fs::is_regular_file(file.string() + UserDataManager::kBackupSuffix, ec);
}

}  // namespace

std::optional<ReportCommand::Options> ReportCommand::Parse(const std::vector<std::string>& args,
                                                           std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty value is refused, as an empty string in Options means that the option was not
    // given. On success `i` moves past the value, so the loop does not read it as an option.
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = arg + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--book") {
      if (!value(options.book)) return std::nullopt;
      if (!BookShelf::IsBookId(options.book)) {
        error = "--book \"" + options.book + "\" is not a book id";
        return std::nullopt;
      }
    } else if (arg == "--profile") {
      if (!value(options.profile)) return std::nullopt;
    } else if (arg == "--data-dir") {
      if (!value(options.dataDir)) return std::nullopt;
    } else if (arg == "--content") {
      if (!value(options.content)) return std::nullopt;
    } else if (arg == "--out") {
      if (!value(options.out)) return std::nullopt;
    } else if (arg == "--today") {
      std::string text;
      if (!value(text)) return std::nullopt;
      options.today = ParseDay(text);
      if (!options.today) {
        error = "--today needs a date like 2027-01-31, not \"" + text + "\"";
        return std::nullopt;
      }
    } else {
      error = "report: unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  // Help comes before the tests below, so `report --help` works without --out. An unknown option
  // is still an error, as the loop has already returned for it.
  if (options.help) return options;
  // Run never reads `all`: an empty profile already means every child. The flag serves to catch
  // this contradiction.
  if (options.all && !options.profile.empty()) {
    error = "report: give --profile NAME or --all, not both";
    return std::nullopt;
  }
  if (options.out.empty()) {
    error = "report: --out FILE.html is needed";
    return std::nullopt;
  }
  return options;
}

std::string ReportCommand::Usage() {
  return "Usage: wordworks report [--book ID] [--profile NAME | --all] [--data-dir DIR]\n"
         "                        [--content DIR] [--today YYYY-MM-DD] --out FILE.html\n"
         "Writes one HTML page of the children's progress in a book: the map's places done,\n"
         "each word's state, the words most often missed, the minutes played on each of the\n"
         "last 14 days and the reviews' best scores; with two or more children, first a\n"
         "table of the class. The page needs no network and no other file.\n"
         "  --book ID        the book (default: the one book the children have played)\n"
         "  --profile NAME   only this child\n"
         "  --all            every child (the default)\n"
         "  --data-dir DIR   the data folder the game keeps progress in\n"
         "  --content DIR    another folder of built-in bundles\n"
         "  --today DATE     the last of the 14 days (default: today)\n"
         "  --out FILE.html  where the page is written\n";
}

// kWritten is returned only once the page is in place. The steps before it read what they need and
// return kFailed at the first thing the report cannot do without.
int ReportCommand::Run(const Options& options, const InstallLayout& layout, std::ostream& out,
                       std::ostream& err) {
  const std::string dataFolder =
      options.dataDir.empty() ? UserDataManager::DataFolder() : options.dataDir;
  if (dataFolder.empty()) {
    err << "wordworks: this system offers no per-user data folder; name one with --data-dir\n";
    return kFailed;
  }
  // A folder that is not there is a mistyped --data-dir, not a class with no progress.
  std::error_code folderError;
  if (!fs::is_directory(dataFolder, folderError)) {
    err << "wordworks: there is no data folder at " << dataFolder
        << ": no child has played there yet, or --data-dir names another folder\n";
    return kFailed;
  }
  // A damaged list is read as far as it goes: every child it still names is reported.
  std::string listProblem;
  std::vector<Profile> children = ProfileList::Read(dataFolder, listProblem).All();
  if (!listProblem.empty()) err << "wordworks: " << listProblem << "\n";
  if (!options.profile.empty()) {
    std::vector<Profile> named;
    // Compares without regard to ASCII case, so "anna" finds "Anna". The loop does not stop at the
    // first match: children whose shown names differ only in case are all reported.
    for (const Profile& child : children)
      if (engine::ToLowerAscii(ProfileList::ShownName(child)) ==
          engine::ToLowerAscii(options.profile))
        named.push_back(child);
    if (named.empty()) {
      err << "wordworks: no child is called \"" << options.profile << "\" in " << dataFolder
          << "\n";
      return kFailed;
    }
    children = named;
  }

  // --content replaces the built-in bundles for the shelf and the robot picture; the resources
  // still come from the layout.
  const std::string builtIn = options.content.empty() ? layout.streamingAssets : options.content;
  const BookShelf shelf(dataFolder + "/" + std::string(BookShelf::kBooksFolder), layout.systemBooks,
                        builtIn);
  std::optional<BookShelf::Book> book;
  std::optional<ReportBook> content;
  std::string error;
  if (!options.book.empty()) {
    book = shelf.Find(options.book);
    if (!book) {
      err << "wordworks: no book \"" << options.book << "\" is installed\n";
      return kFailed;
    }
    content = ReportBook::Read(*book, layout.resources, error);
  } else {
    // The one book of the shelf that any of these children has progress in.
    std::vector<std::string> played;
    // Ids are compared in lower case and the first one met stands for the rest. Without this, a
    // book listed twice would count as two played books and end in the "several books" error.
    std::set<std::string> seen;
    for (const BookShelf::Book& candidate : shelf.Books()) {
      if (!seen.insert(engine::ToLowerAscii(candidate.id)).second) continue;
      // A book that cannot be read is passed over without a word: this is a search for candidates,
      // and the user did not ask for that book.
      std::string ignored;
      std::optional<ReportBook> read = ReportBook::Read(candidate, layout.resources, ignored);
      if (!read) continue;
      bool any = false;
      // Saves are looked up by SaveBookId, which the book's content supplies, not by the shelf's
      // id. Once one child has a save, `any` keeps further files from being looked at.
      for (const Profile& child : children)
        any = any || HasSave(dataFolder, child, read->SaveBookId());
      if (!any) continue;
      played.push_back(candidate.id);
      // Only the first played book is kept, but the loop goes on, since a second one makes the
      // choice unclear and the message has to list them all.
      if (!content) {
        book = candidate;
        content = std::move(read);
      }
    }
    // Reached as well when the list of children is empty, as then no candidate can have a save.
    if (played.empty()) {
      err << "wordworks: no child has progress in a book in " << dataFolder
          << " yet; name the book with --book ID\n";
      return kFailed;
    }
    if (played.size() > 1) {
      std::string list;
      for (const std::string& id : played) list += (list.empty() ? "" : ", ") + id;
      err << "wordworks: the children have progress in several books (" << list
          << "); name one with --book ID\n";
      return kFailed;
    }
  }
  // Only a book named with --book can arrive here unread: the search above either returned or
  // filled `content`. So `error` holds the reason from that read.
  if (!content) {
    err << "wordworks: " << error << "\n";
    return kFailed;
  }

  // The word memory is read as it is, also beside a running game; a missing one
  // is an installation where no word was answered yet. One that cannot be read
  // writes no page: a page of every word "not yet seen" would tell a teacher wrong.
  std::unique_ptr<WordMemory> memory;
  const fs::path memoryFile = fs::path(dataFolder) / WordMemory::kFileName;
  std::error_code ec;
  if (fs::exists(memoryFile, ec)) {
    WordMemory::Opened opened = WordMemory::OpenForReading(memoryFile.string());
    // `memory` stays null when there is no file, and is passed on as null to the summaries; a file
    // that is there but gives no memory stops the report here.
    memory = std::move(opened.memory);
    if (!memory) {
      const WordMemory::Failure& failure = opened.failure;
      err << "wordworks: no report was written: the record of which words the children know "
             "cannot be read, as "
          << (opened.tooNew ? "a newer version of WordWorks wrote it" : failure.PlainWords())
          << (failure.Damaged() ? ". The next start of the game keeps the damaged file aside "
                                  "and begins a new one"
                                : "")
          << ".\n"
          << "wordworks: " << memoryFile.string() << ": " << failure.message << "\n";
      return kFailed;
    }
  }

  ReportInput input;
  input.bookId = content->Id();
  input.bookTitle = content->Title();
  input.madeOn = Now();
  // Taken once before the loop, so all children get the same last day even if midnight passes
  // meanwhile. --today moves this day but not madeOn, which is the real clock.
  const std::chrono::sys_days today = options.today.value_or(SummaryBuilder::LocalToday());
  // The page says in plain words what could not be read; the file and the
  // database's own message go to the grown-up's terminal.
  auto details = std::make_shared<engine::CaptureLogSink>();
  // Messages logged while the summaries are built are held in `details` and printed after the
  // loop, below the book's own problems.
  engine::Log detailLog({details});
  for (const Profile& child : children) {
    // `sources` only points to the course, the special words, the memory and the log; they belong
    // to Run and outlive the loop. The record has to be read before Build, which works from it.
    SummarySources sources;
    sources.profileId = child.id;
    sources.name = ProfileList::ShownName(child);
    sources.robot = child.robot;
    sources.bookId = content->SaveBookId();
    sources.course = &content->GetCourse();
    sources.specialWords = &content->SpecialWords();
    sources.today = today;
    sources.memory = memory.get();
    sources.log = &detailLog;
    ChildRecordFile::Read(dataFolder, child.id, content->SaveBookId(), sources.record,
                          sources.recordProblem);
    input.children.push_back(SummaryBuilder::Build(sources));
  }
  // Every child is summed up from the same course and special words, so the first child's word
  // list serves for the pictures. With no children the list stays empty.
  std::vector<std::string> keys;
  if (!input.children.empty())
    for (const ChildSummary::Word& word : input.children.front().words) keys.push_back(word.key);
  input.pictures = content->Pictures(keys);
  input.robotHead = ReportBook::SharedPicture(builtIn, "RobotHead");
  for (const std::string& problem : content->Problems()) err << "wordworks: " << problem << "\n";
  for (const std::string& detail : details->Messages()) err << "wordworks: " << detail << "\n";

  // A bare "page.html" has no parent folder; made absolute, it gets the current one, which Storage
  // needs.
  const fs::path target = fs::absolute(options.out);
  engine::Storage folder(target.parent_path());
  std::string why;
  // The folder is tested first, so `why` is filled only if the replacing itself was tried; the
  // message below picks its reason by the same test.
  if (!folder.IsReady() ||
      !folder.ReplaceAtomically(target.filename().string(), ProgressReport::Html(input), why)) {
    err << "wordworks: the report could not be written to " << options.out << ": "
        << (folder.IsReady() ? why : folder.FolderError()) << "\n";
    return kFailed;
  }
  out << "Report of " << input.children.size()
      << (input.children.size() == 1 ? " child" : " children") << " in " << content->Id()
      << " written to " << options.out << "\n";
  return kWritten;
}
