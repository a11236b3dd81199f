/*
 * Frame steps enter at Update and become played seconds in Count, answers arrive through the
 * listener set in OnCreate, and decks ask for hints. Each of these needs a session from
 * EnsureSession, which opens the memory if necessary and matches child, book and day. A failed
 * call on the open memory goes to Failed, which may drop memory_ and zero session_, so code that
 * goes on after such a call must look at them again. A dropped memory is not reopened, because
 * opened_ stays set.
 */
#include "wordmemory/WordMemoryKeeper.h"

#include <algorithm>
#include <utility>

#include "core/GameManager.h"
#include "core/GrownUpNotice.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/time/Clock.h"
#include "progress/RecentAnswers.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

constexpr const char* kNotAffected =
    " The games play on, and progress on the map is saved as always.";

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Tell(const char* reason, const std::string& text) {
  if (GameRuntime::Notices().Post(reason, text))
    if (engine::World* world = GameRuntime::World()) GrownUpNotice::Ensure(*world);
}

}  // namespace

std::string WordMemoryKeeper::FilePath() {
  const std::string folder = UserDataManager::DataFolder();
  return folder.empty() ? std::string() : folder + "/" + WordMemory::kFileName;
}

std::string WordMemoryKeeper::CurrentBook() {
  const GameManager* game = GameManager::Instance();
  return game ? game->BookId() : std::string();
}

// ------------------------------------------------------------ lifetime

void WordMemoryKeeper::OnCreate() {
  const engine::Handle<WordMemoryKeeper> self(this);
  listenId_ = GameRuntime::Answered().Listen([self](const AnsweredWord& answer) {
    if (WordMemoryKeeper* keeper = self.Get()) keeper->OnAnswer(answer);
  });
}

void WordMemoryKeeper::Update() {
  const double now = GetClock().RealTimeSinceStartup();
  // lastRealTime_ starts at -1, so the first frame counts as a step of 0 rather than as all the
  // time since startup.
  const double step = lastRealTime_ < 0 ? 0 : now - lastRealTime_;
  lastRealTime_ = now;
  engine::Application* app = GameRuntime::Application();
  Count(step, app && app->GetInput().TouchedThisFrame());
}

void WordMemoryKeeper::Count(double seconds, bool touched) {
  // Written as a negated range so that NaN is dropped too, along with negative steps. A step of 61
  // seconds becomes 0, not 60.
  if (!(seconds >= 0 && seconds <= kLongestCountedGap)) seconds = 0;
  // With steps of 60 seconds after a touch, untouched_ runs 60, 120 and so on to 300, and these
  // steps count; at 360 counting stops until the next touch.
  untouched_ = touched ? 0 : untouched_ + seconds;
  if (!session_) {
    // Time on the map counts too: the session starts once the book is known;
    // after a failed start, the next try waits (a full disk is not retried each frame).
    untilSessionTry_ -= seconds;
    // Once the memory has been opened and found unusable, or let go later, this ends the tries for
    // the rest of the run.
    if ((opened_ && !memory_) || untilSessionTry_ > 0) return;
    const std::string book = CurrentBook();
    if (book.empty()) return;
    if (!EnsureSession(book)) {
      untilSessionTry_ = kSessionWriteEvery;
      return;
    }
  }
  // The step counts to the session it began in, then a new day or child starts the next.
  if (untouched_ <= kAwayAfter) sessionSeconds_ += seconds;
  // A changed child or day closes the session and starts another on the same book. While a session
  // is open, a changed book is noticed only when an answer or a deck names it.
  if (sessionProfile_ != GameRuntime::State().profileId || Now().day != sessionDay_)
    EnsureSession(sessionBook_);
  else if (sessionSeconds_ - writtenSeconds_ >= kSessionWriteEvery)
    WriteSessionTime();
}

Moment WordMemoryKeeper::Now() const { return clock_ ? clock_() : Moment::Now(); }

void WordMemoryKeeper::SetClock(std::function<Moment()> clock) { clock_ = std::move(clock); }

void WordMemoryKeeper::OnDestroy() {
  // Closing comes before memory_ is reset, or the seconds played since the last write would be
  // lost.
  CloseSession();
  GameRuntime::Answered().Forget(listenId_);
  memory_.reset();
  Singleton<WordMemoryKeeper>::OnDestroy();
}

// ------------------------------------------------------------ the file

WordMemory* WordMemoryKeeper::Memory() {
  if (!opened_) Open();
  return memory_.get();
}

void WordMemoryKeeper::Open() {
  // Set before anything can fail, so that a failed opening is not tried again at each call of
  // Memory().
  opened_ = true;
  const std::string path = FilePath();
  if (path.empty()) {
    GetLog().Warning("No data folder: the word memory is not kept");
    return;
  }
  WordMemory::Opened opened = WordMemory::Open(path, GameRuntime::State().wordMemoryVfs);
  if (!opened.setAside.empty()) {
    GetLog().Error("The word memory " + path + " was damaged (" + opened.failure.message +
                   "); kept as " + opened.setAside);
    Tell(kNoticeSetAside,
         std::string("The record of which words the child knows was damaged, so a new one was "
                     "started. The old file was kept as ") +
             FileName(opened.setAside) + "." + kNotAffected);
  }
  if (!opened.memory) {
    GetLog().Error("The word memory " + path + " cannot be used: " + opened.failure.message);
    const std::string why = opened.tooNew
                                ? "it was written by a newer version of WordWorks and is left "
                                  "as it is"
                                : opened.failure.PlainWords();
    Tell(kNoticeUnavailable,
         "Which words the child knows is not recorded this time: " + why + "." + kNotAffected);
    return;
  }
  memory_ = std::move(opened.memory);
  GetLog().Info("Word memory " + path);
}

void WordMemoryKeeper::Failed(const char* doing) {
  if (!memory_) return;
  const WordMemory::Failure failure = memory_->LastFailure();
  GetLog().Error(std::string("The word memory could not ") + doing + ": " + failure.message);
  // Damage ends the memory for this run; any other failure leaves memory_ and session_ as they
  // are, so later calls can still succeed.
  if (failure.Damaged()) {
    // Closed first, so the file can be renamed; this run plays on without one.
    const std::string path = memory_->Path();
    memory_.reset();
    session_ = 0;
    const std::string aside = WordMemory::SetAside(path);
    GetLog().Error(aside.empty() ? "The damaged word memory could not be moved aside"
                                 : "The damaged word memory was kept as " + aside);
    Tell(kNoticeSetAside,
         "The record of which words the child knows was found damaged" +
             (aside.empty() ? std::string() : " and was kept aside as " + FileName(aside)) +
             "; the next start begins a new one." + kNotAffected);
    return;
  }
  Tell(kNoticeNotKept, "Which words the child knows is not being recorded: " +
                           failure.PlainWords() + "." + kNotAffected);
}

// ------------------------------------------------------------ sessions and answers

bool WordMemoryKeeper::EnsureSession(const std::string& book) {
  if (!Memory()) return false;
  const std::string profile = GameRuntime::State().profileId;
  const Moment now = Now();
  // An answer for another book, for example, closes the running session, which zeroes session_ and
  // so leads on to StartSession below. Count passes sessionBook_ itself as `book`, so CloseSession
  // must leave that string alone.
  if (session_ && (profile != sessionProfile_ || book != sessionBook_ || now.day != sessionDay_))
    CloseSession();
  if (session_) return true;
  // Closing may have found the file damaged and let it go.
  if (!memory_) return false;
  session_ = memory_->StartSession(profile, book, now);
  if (!session_) {
    Failed("start a session");
    return false;
  }
  sessionProfile_ = profile;
  sessionBook_ = book;
  sessionDay_ = now.day;
  sessionStartedAt_ = now.unixSeconds;
  sessionSeconds_ = 0;
  writtenSeconds_ = 0;
  return true;
}

void WordMemoryKeeper::WriteSessionTime() {
  if (!session_ || !memory_) return;
  // Marked as written before the attempt, so a failed write is next tried after another
  // kSessionWriteEvery and not at the following frame. The call below gets the session's whole
  // time, not the part since the last write.
  writtenSeconds_ = sessionSeconds_;
  Moment now = Now();
  // A clock set back ends no session before it began.
  now.unixSeconds = std::max(now.unixSeconds, sessionStartedAt_);
  if (!memory_->ExtendSession(session_, now, sessionSeconds_)) Failed("keep the time played");
}

void WordMemoryKeeper::CloseSession() {
  WriteSessionTime();
  session_ = 0;
}

void WordMemoryKeeper::OnAnswer(const AnsweredWord& answer) {
  if (!EnsureSession(answer.book)) return;
  if (!memory_->Record(answer, sessionProfile_, session_, Now())) Failed("record an answer");
}

// Loads history_ afresh at each call, so a caller that holds on to the returned reference may see
// its contents change. With 12 answers in the file and 5 in the memory the file is returned; with
// 12 in both, the memory's.
const AnswerHistory& WordMemoryKeeper::PlayersAnswers() {
  const AnswerHistory& file = UserDataManager::PlayersAnswers();
  WordMemory* memory = Memory();
  if (!memory) return file;
  if (!history_.Load(*memory, GameRuntime::State().profileId,
                     static_cast<int>(RecentAnswers::kKept))) {
    Failed("read the recent answers");
    return file;
  }
  // A file with more answers than the memory was kept before the memory
  // was (an installation updated): it knows the child better until then.
  return history_.Recent().size() >= file.Recent().size() ? history_ : file;
}

// An empty `book` matches the running session whatever its book. That session is dropped without
// CloseSession, since its time would be written only to be forgotten.
bool WordMemoryKeeper::Forget(const std::string& profile, const std::string& book) {
  WordMemory* memory = Memory();
  if (!memory) return false;
  // The session being played goes with the rest; the next one starts afresh.
  if (session_ && sessionProfile_ == profile && (book.empty() || book == sessionBook_))
    session_ = 0;
  if (!memory->Forget(profile, book)) {
    Failed("forget a child's words");
    return false;
  }
  GetLog().Info("Word memory: child " + profile + (book.empty() ? "" : " in " + book) +
                " forgotten");
  return true;
}

std::vector<DeckHint> WordMemoryKeeper::DeckHints(const std::string& book,
                                                  const std::vector<std::string>& words) {
  if (!EnsureSession(book)) return std::vector<DeckHint>(words.size(), DeckHint::AsTheBook);
  // session_ is passed so that a miss in this session can be told from an earlier one. The hints
  // are a vector of their own, so they can still be returned if Failed closes the memory.
  std::vector<DeckHint> hints = memory_->DeckHints(sessionProfile_, book, words, session_);
  if (memory_->LastFailure()) Failed("read the words' progress");
  return hints;
}
