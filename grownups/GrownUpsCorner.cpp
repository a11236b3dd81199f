/*
 * Builds and runs the page where a grown-up adds, renames and removes children and sets the
 * volumes, daily time and timing of the one picked. The page is built hidden when the component is
 * created; Show rereads the list and settings from disk and turns it on. Handlers that edit a
 * child change list_, picked_ or settings_, save, and call Refresh, which draws the page from
 * these three. Resetting, removing and quitting wait for a Yes in the confirm box. A reset or
 * replaced record of the child playing is noted in recordChanged_, which Close uses to fill the
 * map again.
 */
#include "grownups/GrownUpsCorner.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/AudioManager.h"
#include "core/GrownUpGate.h"
#include "core/ScreenParts.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/FontLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "grownups/ChildSwitch.h"
#include "grownups/FittedText.h"
#include "grownups/LetterKeypad.h"
#include "grownups/PlayTime.h"
#include "grownups/RobotBadge.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

// Zero and negative minutes both read as no limit; 45 gives "Time a day: 45 min".
std::string LimitText(int minutes) {
  return minutes <= 0 ? "Time a day: no limit" : "Time a day: " + std::to_string(minutes) + " min";
}

std::string PaceText(Pace pace) {
  switch (pace) {
    case Pace::Book: return "Timing: the book's";
    case Pace::Adaptive: return "Timing: fits the child";
    case Pace::Untimed: return "Timing: none";
  }
  return "";
}

constexpr engine::Vector2 kTileSize = {300, 140};
constexpr int kTileFontSize = 40;
// Room for a line of the font at kNameFontSize (its lines are half as tall again).
constexpr engine::Vector2 kNameCentre = {-50, 398};
constexpr engine::Vector2 kNameSize = {740, 120};
constexpr int kNameFontSize = 72;
// The smallest a name is drawn: sixteen of the widest letters still fit.
constexpr int kSmallestNameSize = 24;
constexpr int kSmallestTileSize = 16;

// Null while there is no application; Refresh then sets the texts but leaves their font sizes as
// they are.
engine::FontLibrary* Fonts() {
  engine::Application* app = GameRuntime::Application();
  return app ? &app->GetFonts() : nullptr;
}

}  // namespace

// The corner lives in the persistent scene, and a later call finds that same one instead of making
// a second.
GrownUpsCorner& GrownUpsCorner::Ensure(engine::World& world) {
  if (GrownUpsCorner* found = world.FindFirst<GrownUpsCorner>()) return *found;
  engine::SceneObject& object = world.PersistentScene().CreateObject(kObjectName, nullptr, true);
  return object.AddComponent<GrownUpsCorner>();
}

// Reload comes before the root is turned on, so the page appears with the current list and not
// that of its last visit.
void GrownUpsCorner::Show(engine::World& world) {
  GrownUpsCorner& corner = Ensure(world);
  corner.Reload();
  if (engine::SceneObject* root = corner.root_.Get()) root->SetActive(true);
  corner.GetLog().Info("Grown-ups' corner: open");
}

// Passing an empty function makes SeeProgress fall back to its message in the status line.
void GrownUpsCorner::SetProgressPage(std::function<void(const std::string&)> open) {
  GameRuntime::State().openChildProgress = std::move(open);
}

void GrownUpsCorner::OnCreate() { Build(); }

// Keeps handles to the parts that are changed later. Labels made with an empty text get it from
// Refresh, or from the method that has something to say, so a new label of that kind needs a line
// there too.
void GrownUpsCorner::Build() {
  engine::SceneObject& owner = Owner();
  owner.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  engine::SceneObject& root = ScreenParts::Child(owner, "Screen", {0, 0}, {1920, 1080});
  ScreenParts::Box(root, ScreenParts::kPanel);
  ScreenParts::Label(ScreenParts::Child(root, "Title", {-560, 460}, {760, 100}),
                     "Grown-ups' corner", 64, engine::Alignment::MiddleLeft);
  ScreenParts::WordButton(
      *this, root, "Done", "Done", {800, 455}, {260, 140}, {0.25f, 0.65f, 0.35f, 1},
      [this] { Close(); }, 56);

  // The children: two columns of big tiles, each the robot's colour and the name.
  engine::SceneObject& children = ScreenParts::Child(root, "Children", {-620, 70}, {620, 680});
  // The tile's index is also the child's index in list_. Even indexes go left and odd ones right,
  // 158 from the middle. The division is on whole numbers: tile 3 has row 3 / 2 = 1, so it sits at
  // x = 158, y = 225 - 150 = 75.
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * (kTileSize.x / 2 + 8);
    const float y = 225 - static_cast<float>(i / 2) * (kTileSize.y + 10);
    engine::Button& tile = ScreenParts::WordButton(
        *this, children, "Child" + std::to_string(i + 1), "", {x, y}, kTileSize, ScreenParts::kCalm,
        [this, i] { Pick(i); }, kTileFontSize);
    tiles_[i] = engine::Handle<engine::SceneObject>(&tile.Owner());
  }
  addButton_ = engine::Handle<engine::SceneObject>(
      &ScreenParts::WordButton(*this, root, "Add", "+ Add a child", {-620, -300}, {620, 140},
                               ScreenParts::kKey, [this] { AddChild(); })
           .Owner());

  // The child picked.
  engine::SceneObject& child = ScreenParts::Child(root, "Child", {330, 40}, {1160, 820});
  robot_ = engine::Handle<engine::SceneObject>(
      &RobotBadge::Build(*this, child, "Picture", {-500, 360}, 130));
  // Between the picture and Done, above the buttons: a long name is drawn
  // smaller, and the child playing is marked on a line of its own under it.
  name_ = engine::Handle<engine::Text>(
      &ScreenParts::Label(ScreenParts::Child(child, "Name", kNameCentre, kNameSize), "",
                          kNameFontSize, engine::Alignment::MiddleLeft));
  name_->raycastTarget = false;
  // The name's box reaches down to 398 - 60 = 338 and this one spans 337 to 287, just above the
  // buttons, whose top is at 220 + 65 = 285. A change to any of these heights has to keep that
  // order.
  playing_ = engine::Handle<engine::Text>(&ScreenParts::Label(
      ScreenParts::Child(child, "Playing", {kNameCentre.x, kNameCentre.y - 86}, {kNameSize.x, 50}),
      "", 30, engine::Alignment::MiddleLeft));
  playing_->raycastTarget = false;
  playing_->color = {1, 0.8f, 0.35f, 1};
  const engine::Vector2 wide = {360, 130};
  ScreenParts::WordButton(*this, child, "Rename", "Rename", {-390, 220}, wide, ScreenParts::kCalm,
                          [this] { RenamePicked(); });
  ScreenParts::WordButton(
      *this, child, "Robot", "Another robot", {0, 220}, wide, ScreenParts::kCalm,
      [this] { NextRobot(); }, 42);
  ScreenParts::WordButton(
      *this, child, "Progress", "See progress", {390, 220}, wide, ScreenParts::kCalm,
      [this] { SeeProgress(); }, 44);
  // Builds one volume row: minus, level, plus. `change` is the method both buttons call, with the
  // step negative for minus. The buttons copy it because they outlive this call, while `label` is
  // only filled in during it.
  const auto volumeRow = [&](const char* name, float y, engine::Handle<engine::Text>& label,
                             void (GrownUpsCorner::*change)(int)) {
    ScreenParts::WordButton(
        *this, child, std::string(name) + "Down", "-", {-490, y}, {150, 130}, ScreenParts::kKey,
        [this, change] { (this->*change)(-kVolumeStep); }, 80);
    label = engine::Handle<engine::Text>(&ScreenParts::Label(
        ScreenParts::Child(child, std::string(name) + "Level", {-60, y}, {680, 130}), "", 48));
    ScreenParts::WordButton(
        *this, child, std::string(name) + "Up", "+", {370, y}, {150, 130}, ScreenParts::kKey,
        [this, change] { (this->*change)(kVolumeStep); }, 80);
  };
  volumeRow("Music", 80, music_, &GrownUpsCorner::ChangeMusic);
  volumeRow("Voice", -60, voice_, &GrownUpsCorner::ChangeVoice);
  // This button and the pace button show their current value as their word, so the text inside
  // each is kept for Refresh to rewrite.
  engine::Button& limit = ScreenParts::WordButton(
      *this, child, "Limit", "", {-300, -200}, {540, 130}, ScreenParts::kCalm,
      [this] { NextTimeLimit(); }, 42);
  limit_ = engine::Handle<engine::Text>(ScreenParts::WordOf(limit.Owner()));
  engine::Button& pace = ScreenParts::WordButton(
      *this, child, "Pace", "", {270, -200}, {540, 130}, ScreenParts::kCalm, [this] { NextPace(); },
      42);
  pace_ = engine::Handle<engine::Text>(ScreenParts::WordOf(pace.Owner()));
  ScreenParts::WordButton(
      *this, child, "Reset", "Start this book again", {-300, -340}, {540, 130},
      ScreenParts::kDanger, [this] { ResetPicked(); }, 42);
  removeButton_ = engine::Handle<engine::SceneObject>(
      &ScreenParts::WordButton(
           *this, child, "Remove", "Remove this child", {270, -340}, {540, 130},
           ScreenParts::kDanger, [this] { RemovePicked(); }, 42)
           .Owner());
  // Under the child's buttons, where a long message has the width of the page.
  status_ = engine::Handle<engine::Text>(
      &ScreenParts::Label(ScreenParts::Child(root, "Status", {330, -455}, {1160, 70}), "", 30));
  ScreenParts::WordButton(
      *this, root, "Quit", "Quit the game", {-620, -455}, {620, 140}, ScreenParts::kDanger,
      [this] { QuitGame(); }, 40);

  // Asked before anything that cannot be undone.
  engine::SceneObject& confirm = ScreenParts::Child(root, "Confirm", {0, 0}, {1920, 1080});
  ScreenParts::Box(confirm, ScreenParts::kDim);
  engine::SceneObject& box = ScreenParts::Child(confirm, "Box", {0, 0}, {1100, 520});
  ScreenParts::Box(box, {0.2f, 0.24f, 0.42f, 1});
  confirmText_ = engine::Handle<engine::Text>(
      &ScreenParts::Label(ScreenParts::Child(box, "Question", {0, 90}, {1000, 240}), "", 48));
  ScreenParts::WordButton(
      *this, box, "Yes", "Yes", {-230, -150}, {360, 150}, ScreenParts::kDanger,
      [this] { ConfirmYes(); }, 60);
  ScreenParts::WordButton(
      *this, box, "No", "No", {230, -150}, {360, 150}, ScreenParts::kCalm, [this] { ConfirmNo(); },
      60);
  confirm.SetActive(false);
  confirm_ = engine::Handle<engine::SceneObject>(&confirm);

  LetterKeypad& letters = owner.AddComponent<LetterKeypad>();
  letters.Build(root);
  letters_ = engine::Handle<LetterKeypad>(&letters);

  // This one object turns the whole page on and off: Show and Close set it, and IsOpen reads it.
  root_ = engine::Handle<engine::SceneObject>(&root);
  root.SetActive(false);
}

// Replaces what is in memory with what is on disk. The child playing becomes the one picked, or
// the first child if the list does not hold the one playing.
void GrownUpsCorner::Reload() {
  std::string problem;
  list_ = ProfileList::Read(UserDataManager::DataFolder(), problem);
  if (!problem.empty()) GetLog().Warning("Grown-ups' corner: " + problem);
  picked_ = list_.Find(UserDataManager::ProfileId()) ? UserDataManager::ProfileId()
                                                     : std::string(ProfileList::kFirstId);
  std::vector<std::string> problems;
  // Read after picked_ is set, since PickedFolder is derived from it.
  settings_ = ChildSettings::Read(PickedFolder(), problems);
  Refresh();
}

std::string GrownUpsCorner::PickedFolder() const {
  return ProfileList::FolderOf(UserDataManager::DataFolder(), picked_);
}

// Draws the page from list_, picked_ and settings_ without reading or writing a file, so it must
// be called after a change to any of them. A part whose handle is empty is skipped.
void GrownUpsCorner::Refresh() {
  const auto& all = list_.All();
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    engine::SceneObject* tile = tiles_[i].Get();
    if (!tile) continue;
    // With three children, tiles 0 to 2 are shown and the others hidden.
    tile->SetActive(i < all.size());
    if (i >= all.size()) continue;
    const bool picked = all[i].id == picked_;
    if (auto* image = tile->GetComponent<engine::Image>()) {
      // The colour is taken afresh from the robot each time, so the fading of unpicked tiles does
      // not add up over several refreshes.
      engine::Color colour = RobotBadge::Colour(all[i].robot);
      if (!picked) colour.a = 0.55f;
      image->color = colour;
    }
    if (engine::Text* word = ScreenParts::WordOf(*tile)) {
      word->text = (picked ? "> " : "") + ProfileList::ShownName(all[i]);
      // Fitting starts from the full tile size again, so a shorter new name grows back. A tile
      // allows two lines, the big name below only one.
      if (engine::FontLibrary* fonts = Fonts())
        FittedText::Fit(*word, *fonts, kTileFontSize, kSmallestTileSize, 2);
    }
  }
  // Hidden once the list is full; AddChild checks the same limit itself.
  if (engine::SceneObject* add = addButton_.Get())
    add->SetActive(all.size() < ProfileList::kMaxProfiles);
  // If the picked id is not in the list, the child's panel keeps what it showed, so code that
  // removes a child has to pick another before refreshing.
  const Profile* child = list_.Find(picked_);
  if (!child) return;
  if (engine::Text* name = name_.Get()) {
    name->text = ProfileList::ShownName(*child);
    if (engine::FontLibrary* fonts = Fonts())
      FittedText::Fit(*name, *fonts, kNameFontSize, kSmallestNameSize);
  }
  if (engine::Text* playing = playing_.Get())
    playing->text = child->id == UserDataManager::ProfileId() ? "playing now" : "";
  if (engine::SceneObject* robot = robot_.Get()) RobotBadge::SetRobot(*robot, child->robot);
  if (engine::Text* music = music_.Get())
    music->text = "Music: " + std::to_string(settings_.musicVolume) + "%";
  if (engine::Text* voice = voice_.Get())
    voice->text = "Voice and effects: " + std::to_string(settings_.voiceVolume) + "%";
  if (engine::Text* limit = limit_.Get()) limit->text = LimitText(settings_.dailyMinutes);
  if (engine::Text* pace = pace_.Get()) pace->text = PaceText(settings_.pace);
  if (engine::SceneObject* remove = removeButton_.Get())
    remove->SetActive(child->id != ProfileList::kFirstId);
}

// A failed save does not undo the change: list_ keeps it, the page shows it, and a later save
// before the next Reload can still write it.
void GrownUpsCorner::SaveList() {
  std::string why;
  if (list_.Save(UserDataManager::DataFolder(), why)) return;
  GetLog().Error("Grown-ups' corner: the list of children cannot be written: " + why);
  if (engine::Text* status = status_.Get())
    status->text = "The list of children could not be saved: " + why;
}

void GrownUpsCorner::SaveSettings() {
  // Only what the corner sets is written over the file: the time played
  // meanwhile (the child playing under the corner) stays as PlayTime kept it.
  std::vector<std::string> problems;
  ChildSettings file = ChildSettings::Read(PickedFolder(), problems);
  file.musicVolume = settings_.musicVolume;
  file.voiceVolume = settings_.voiceVolume;
  file.dailyMinutes = settings_.dailyMinutes;
  file.pace = settings_.pace;
  // The merged copy replaces settings_, so the page's copy also takes over the fields it does not
  // set.
  settings_ = file;
  std::string why;
  if (settings_.Save(PickedFolder(), why)) {
    // The playing child's limit holds from now, not from the next start.
    if (picked_ == UserDataManager::ProfileId())
      if (PlayTime* time = GetWorld() ? GetWorld()->FindFirst<PlayTime>() : nullptr)
        time->ReadChild();
    return;
  }
  GetLog().Error("Grown-ups' corner: the child's settings cannot be written: " + why);
  if (engine::Text* status = status_.Get())
    status->text = "The settings could not be saved: " + why;
}

// Picking only chooses whose settings are shown and edited; the child playing stays the same. An
// index past the end of the list is ignored.
void GrownUpsCorner::Pick(std::size_t tile) {
  if (tile >= list_.Count()) return;
  picked_ = list_.All()[tile].id;
  std::vector<std::string> problems;
  settings_ = ChildSettings::Read(PickedFolder(), problems);
  Refresh();
}

void GrownUpsCorner::AddChild() {
  LetterKeypad* letters = letters_.Get();
  if (!letters || list_.Count() >= ProfileList::kMaxProfiles) return;
  // Ask returns before there is a name; the rest happens in the callback, which works on the list
  // as it is by then.
  letters->Ask("The new child's name", "", [this](const std::string& name) {
    const auto id = list_.Add(name, static_cast<int>(list_.Count()));
    // A name for which Add gives no id changes nothing, and the child picked before stays picked.
    if (!id) return;
    SaveList();
    GetLog().Info("Grown-ups' corner: child " + *id + " added");
    picked_ = *id;
    // The new child starts from the default settings in memory; only the list is saved here, and
    // the settings are written once one is changed.
    settings_ = ChildSettings();
    Refresh();
  });
}

void GrownUpsCorner::RenamePicked() {
  LetterKeypad* letters = letters_.Get();
  const Profile* child = list_.Find(picked_);
  if (!letters || !child) return;
  letters->Ask("A new name for " + ProfileList::ShownName(*child), child->name,
               [this](const std::string& name) {
                 // A refused name is not saved, and the refresh then shows the old one.
                 if (list_.Rename(picked_, name)) SaveList();
                 Refresh();
               });
}

void GrownUpsCorner::NextRobot() {
  const Profile* child = list_.Find(picked_);
  if (!child) return;
  // The remainder takes the last colour back to the first: with n colours, n - 1 is followed by 0.
  list_.SetRobot(picked_, (child->robot + 1) % static_cast<int>(ProfileList::kRobotColours.size()));
  SaveList();
  Refresh();
}

void GrownUpsCorner::ChangeMusic(int by) {
  // The clamp keeps the level a percentage: 95 raised by 10 gives 100, not 105. The new level
  // stays in settings_ even if saving fails, so it is still heard and shown.
  settings_.musicVolume = std::clamp(settings_.musicVolume + by, 0, 100);
  SaveSettings();
  UseVolumes();
  Refresh();
}

void GrownUpsCorner::ChangeVoice(int by) {
  settings_.voiceVolume = std::clamp(settings_.voiceVolume + by, 0, 100);
  SaveSettings();
  UseVolumes();
  Refresh();
}

// The child playing hears a change at once, the music under the corner too.
void GrownUpsCorner::UseVolumes() {
  // For a child who is not playing, the new volume goes to that child's file alone.
  if (picked_ != UserDataManager::ProfileId()) return;
  // The settings hold percentages and the running game fractions, so 40 becomes 0.4.
  GameRuntime::State().musicVolume = static_cast<float>(settings_.musicVolume) / 100;
  GameRuntime::State().effectsVolume = static_cast<float>(settings_.voiceVolume) / 100;
  if (AudioManager* audio = AudioManager::Main()) audio->ApplyVolumes();
}

void GrownUpsCorner::NextTimeLimit() {
  const auto* begin = std::begin(ChildSettings::kDailyLimits);
  const auto* end = std::end(ChildSettings::kDailyLimits);
  // Steps to the next limit in the list. If the list were 0, 30, 60, then 30 would give 60, while
  // 60, the last, and 45, not in the list, would both give 0. The test for `end` comes first
  // because `at + 1` may not be formed from it.
  const auto* at = std::find(begin, end, settings_.dailyMinutes);
  settings_.dailyMinutes = (at == end || at + 1 == end) ? *begin : *(at + 1);
  SaveSettings();
  Refresh();
}

void GrownUpsCorner::NextPace() {
  // Goes round Book, Adaptive, Untimed and back to Book.
  settings_.pace = settings_.pace == Pace::Book       ? Pace::Adaptive
                   : settings_.pace == Pace::Adaptive ? Pace::Untimed
                                                      : Pace::Book;
  SaveSettings();
  // The child playing gets the new timing from the next game on.
  std::string why;
  if (picked_ == UserDataManager::ProfileId()) UserDataManager::KeepPace(settings_.pace, why);
  Refresh();
}

void GrownUpsCorner::ResetPicked() {
  const Profile* child = list_.Find(picked_);
  if (!child) return;
  Confirm("Start " + ProfileList::ShownName(*child) +
              "'s progress in this book again? Everything done in it is lost.",
          [this] {
            ChildSwitch::ResetBook(picked_);
            // The old value is kept with an "or", so resetting another child afterwards does not
            // lose the note that the playing child's record changed.
            recordChanged_ = recordChanged_ || picked_ == UserDataManager::ProfileId();
            if (engine::Text* status = status_.Get()) status->text = "Started again.";
          });
}

void GrownUpsCorner::RemovePicked() {
  const Profile* child = list_.Find(picked_);
  if (!child || child->id == ProfileList::kFirstId) return;
  // The id and name are copied because the answers come later, when `child`, which points into
  // list_, may no longer be valid.
  const std::string id = child->id;
  const std::string name = ProfileList::ShownName(*child);
  // Removing a child loses the most: the gate again, then a plain question.
  const engine::Handle<GrownUpsCorner> self(this);
  // The gate may answer after the corner is gone, so the callback holds a handle and checks it.
  GrownUpGate::Ask(*GetWorld(), "remove a child", [self, id, name] {
    GrownUpsCorner* corner = self.Get();
    if (!corner) return;
    // A plain pointer is enough here: the corner itself stores this callback in onYes_ and runs it
    // from ConfirmYes.
    corner->Confirm("Remove " + name + " and all of " + name + "'s progress?", [corner, id] {
      // The game moves to the first child before the folder is deleted, so the record in use is
      // never one whose files have just been removed.
      if (id == UserDataManager::ProfileId()) {
        ChildSwitch::To(ProfileList::kFirstId);
        corner->recordChanged_ = true;
      }
      std::string why;
      // A folder that cannot be removed is logged, and the child leaves the list all the same.
      if (!ChildSwitch::RemoveFiles(id, why))
        corner->GetLog().Error("Grown-ups' corner: child " + id + "'s files: " + why);
      corner->list_.Remove(id);
      corner->SaveList();
      corner->GetLog().Info("Grown-ups' corner: child " + id + " removed");
      // The removed id is no longer in the list, so the first child is picked and its settings are
      // read before the page is drawn.
      corner->picked_ = ProfileList::kFirstId;
      std::vector<std::string> problems;
      corner->settings_ = ChildSettings::Read(corner->PickedFolder(), problems);
      corner->Refresh();
    });
  });
}

void GrownUpsCorner::SeeProgress() {
  if (const auto open = GameRuntime::State().openChildProgress) {
    // The page is a scene of its own: the corner steps aside for it.
    const std::string child = picked_;
    // Cleared before Close, which would otherwise change to the map's scene just as the progress
    // page is about to open its own.
    recordChanged_ = false;
    Close();
    open(child);
    return;
  }
  if (engine::Text* status = status_.Get())
    status->text = "The progress page is not in this version of the game yet.";
}

void GrownUpsCorner::QuitGame() {
  Confirm("Quit the game?", [] {
    if (engine::Application* app = GameRuntime::Application()) app->RequestQuit();
  });
}

// Returns at once; the answer arrives through ConfirmYes or ConfirmNo. There is room for one
// question, so a new one replaces the action of the one before.
void GrownUpsCorner::Confirm(const std::string& question, std::function<void()> yes) {
  onYes_ = std::move(yes);
  if (engine::Text* text = confirmText_.Get()) text->text = question;
  if (engine::SceneObject* confirm = confirm_.Get()) confirm->SetActive(true);
}

void GrownUpsCorner::ConfirmYes() {
  // The action is moved out first because ConfirmNo empties onYes_. It runs last, with the box
  // already closed, so it can ask a question of its own and leave the box open.
  auto yes = std::move(onYes_);
  ConfirmNo();
  if (yes) yes();
}

void GrownUpsCorner::ConfirmNo() {
  onYes_ = {};
  if (engine::SceneObject* confirm = confirm_.Get()) confirm->SetActive(false);
}

void GrownUpsCorner::Close() {
  // An open question or a half-typed name is dropped, so neither is still waiting when the corner
  // is shown again.
  ConfirmNo();
  if (LetterKeypad* letters = letters_.Get()) letters->Cancel();
  if (engine::SceneObject* root = root_.Get()) root->SetActive(false);
  if (engine::Text* status = status_.Get()) status->text.clear();
  GetLog().Info("Grown-ups' corner: closed");
  // The map under the corner shows the record it was filled from: a record
  // started again or another child's is shown by filling it anew.
  if (recordChanged_) {
    recordChanged_ = false;
    engine::Application* app = GameRuntime::Application();
    // Only the map is filled again; in another scene the note is simply cleared.
    if (app && app->GetScenes().ActiveSceneName() == "LevelSelection")
      WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
  }
}

// False as well when the page's root does not exist.
bool GrownUpsCorner::IsOpen() const {
  const engine::SceneObject* root = root_.Get();
  return root && root->ActiveSelf();
}
