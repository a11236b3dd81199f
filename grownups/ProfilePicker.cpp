/*
 * Lays the children out as tiles on a full-screen panel and switches the game to the one tapped.
 * Show creates the object on first use and reuses it afterwards: the tiles are built once, and
 * each Show reads the list again and fits them to it. Tile i stands for entry i of list_, which is
 * how Pick turns a tap into a child's id. Pick hides the panel, switches the child and then runs
 * the callback given to Show.
 */
#include "grownups/ProfilePicker.h"

#include <algorithm>
#include <utility>

#include "core/ScreenParts.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "grownups/ChildSwitch.h"
#include "grownups/FittedText.h"
#include "grownups/RobotBadge.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

bool ProfilePicker::IsNeeded() {
  if (GameRuntime::State().profileGiven) return false;
  std::string problem;
  // A read problem is dropped here; Fill reads the list again and logs it when the picker is
  // shown.
  return ProfileList::Read(UserDataManager::DataFolder(), problem).Count() > 1;
}

void ProfilePicker::Show(engine::World& world, std::function<void()> picked) {
  ProfilePicker* picker = world.FindFirst<ProfilePicker>();
  if (!picker) {
    engine::SceneObject& object = world.PersistentScene().CreateObject(kObjectName, nullptr, true);
    picker = &object.AddComponent<ProfilePicker>();
  }
  // Set before the panel becomes visible, so a tap finds it. Showing again before a tap replaces
  // the earlier callback without running it.
  picker->picked_ = std::move(picked);
  picker->Fill();
  if (engine::SceneObject* root = picker->root_.Get()) root->SetActive(true);
  picker->GetLog().Info("Who is playing? " + std::to_string(picker->list_.Count()) + " children");
}

void ProfilePicker::OnCreate() { Build(); }

// Two rows of four: a child finds their robot by its colour, the name is for the grown-up.
void ProfilePicker::Build() {
  engine::SceneObject& owner = Owner();
  owner.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  engine::SceneObject& root = ScreenParts::Child(owner, "Screen", {0, 0}, {1920, 1080});
  ScreenParts::Box(root, {0.98f, 0.95f, 0.88f, 1});
  engine::Text& title = ScreenParts::Label(ScreenParts::Child(root, "Title", {0, 430}, {1600, 120}),
                                           "Who is playing?", 80);
  title.color = {0.23f, 0.18f, 0.29f, 1};
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    // Columns lie at -630, -210, 210 and 630. These places are provisional: Fill moves the tiles
    // in use to suit the number of children.
    const float x = (static_cast<float>(i % 4) - 1.5f) * 420;
    const float y = i < 4 ? 150 : -290;
    engine::SceneObject& choice = ScreenParts::Child(root, "Child" + std::to_string(i + 1), {x, y},
                                                     {kPictureSize + 60, kPictureSize + 110});
    // Invisible, but it takes the taps for the whole tile, as the badge and the name are set not
    // to catch them.
    ScreenParts::Box(choice, {1, 1, 1, 0});
    RobotBadge::Build(*this, choice, "Robot", {0, 40}, kPictureSize);
    engine::Text& name = ScreenParts::Label(
        ScreenParts::Child(choice, "Name", {0, -kPictureSize / 2 - 25}, {kNameWidth, 90}), "",
        kNameFontSize);
    name.color = {0.23f, 0.18f, 0.29f, 1};
    name.raycastTarget = false;
    OnClick(choice.AddComponent<engine::Button>(), [this, i] { Pick(i); });
    choices_[i] = engine::Handle<engine::SceneObject>(&choice);
  }
  root_ = engine::Handle<engine::SceneObject>(&root);
  root.SetActive(false);
}

void ProfilePicker::Fill() {
  std::string problem;
  list_ = ProfileList::Read(UserDataManager::DataFolder(), problem);
  if (!problem.empty()) GetLog().Warning("Who is playing: " + problem);
  const auto& all = list_.All();
  // Fewer than five children stand in one row, in the middle.
  const float rowY = all.size() <= 4 ? -60 : 150;
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    engine::SceneObject* choice = choices_[i].Get();
    if (!choice) continue;
    choice->SetActive(i < all.size());
    // Tiles without a child are hidden and keep their old content, which the next Fill that needs
    // them overwrites.
    if (i >= all.size()) continue;
    // Each row is centred by its own count. With six children the first row runs from -630 to 630
    // and the second stands at -210 and 210; three children stand at -420, 0 and 420. The
    // subtraction cannot wrap below zero, since an i of 4 or more gets here only when there are
    // more than four children.
    const std::size_t inRow = i < 4 ? std::min<std::size_t>(all.size(), 4) : all.size() - 4;
    const float x = (static_cast<float>(i % 4) - (static_cast<float>(inRow) - 1) / 2) * 420;
    choice->GetRectTransform()->SetAnchoredPosition({x, i < 4 ? rowY : -290});
    if (engine::SceneObject* robot = choice->Find("Robot"))
      RobotBadge::SetRobot(*robot, all[i].robot);
    if (engine::SceneObject* name = choice->Find("Name"))
      if (auto* text = name->GetComponent<engine::Text>()) {
        text->text = ProfileList::ShownName(all[i]);
        // A long name is drawn smaller rather than run into the next row.
        if (engine::Application* app = GameRuntime::Application())
          FittedText::Fit(*text, app->GetFonts(), kNameFontSize, kSmallestNameSize, 2);
      }
  }
}

void ProfilePicker::Pick(std::size_t index) {
  // The panel is hidden on the first accepted tap, so a second one ends here.
  if (!IsShown() || index >= list_.Count()) return;
  const std::string id = list_.All()[index].id;
  if (engine::SceneObject* root = root_.Get()) root->SetActive(false);
  GetLog().Info("Who is playing: child " + id);
  ChildSwitch::To(id);
  // Taken out of picked_ first, so it runs once and may call Show itself, which assigns picked_
  // anew. It runs last so that it finds the new child already playing.
  auto picked = std::move(picked_);
  if (picked) picked();
}

bool ProfilePicker::IsShown() const {
  const engine::SceneObject* root = root_.Get();
  return root && root->ActiveSelf();
}
