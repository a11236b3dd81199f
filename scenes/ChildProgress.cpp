/*
 * Draws one child's progress page and handles the way in and out of it. Open and OpenFromCorner
 * leave the child's id and the way back in the shared RuntimeState before or around the scene
 * change. Start then reads the id, builds summary_ once and runs the Show methods, which fill the
 * scene's areas from it with new child objects placed around each area's centre. BackToCorner
 * reads the same RuntimeState again to choose the scene and, if asked, reopen the corner.
 */
#include "scenes/ChildProgress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/ScreenParts.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/ui/Image.h"
#include "grownups/GrownUpsCorner.h"
#include "grownups/RobotBadge.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "summary/SummaryBuilder.h"

namespace {

using WordState = ChildSummary::WordState;
using engine::Alignment;

// An object without a RectTransform counts as 0 by 0, so callers must cope with an empty area.
engine::Vector2 SizeOf(const engine::SceneObject& object) {
  const engine::RectTransform* rect = object.GetRectTransform();
  return rect ? rect->sizeDelta : engine::Vector2{0, 0};
}

// Labels take no raycasts and stay on one line. The label is returned so that a caller can change
// it further, as ShowMap does with the colour.
engine::Text& InkLabel(engine::SceneObject& object, const std::string& text, int fontSize,
                       Alignment alignment = Alignment::MiddleCenter) {
  engine::Text& label = ScreenParts::Label(object, text, fontSize, alignment);
  label.raycastTarget = false;
  label.wrap = false;
  return label;
}

// A null sprite is allowed: ShowPicture starts with none and fills it in later.
engine::Image& Picture(engine::SceneObject& object, std::shared_ptr<const engine::Sprite> sprite,
                       engine::Color color) {
  engine::Image& image = ScreenParts::Box(object, color);
  image.sprite = std::move(sprite);
  image.raycastTarget = false;
  return image;
}

// std::round takes halves away from zero before printing, so 2.5 gives "3", where "%.0f" alone
// would normally give "2". The text is cut at 15 characters.
std::string Minutes(double minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", std::round(minutes));
  return text;
}

}  // namespace

void ChildProgress::Open(const std::string& profileId, WindowManager::GameScenes back) {
  RuntimeState& state = GameRuntime::State();
  state.progressProfileId = profileId;
  state.progressReturnScene = static_cast<std::int32_t>(back);
  // Clears what an earlier visit from the corner may have left, or back would open the corner
  // after a plain Open.
  state.progressBackToCorner = false;
  WindowManager::ChangeScene(WindowManager::GameScenes::childprogress);
}

void ChildProgress::OpenFromCorner(const std::string& profileId) {
  engine::World* world = GameRuntime::World();
  if (world)
    if (GrownUpsCorner* corner = world->FindFirst<GrownUpsCorner>()) corner->Close();
  Open(profileId, WindowManager::GameScenes::levelselection);
  // Must follow Open, which sets this flag to false.
  GameRuntime::State().progressBackToCorner = true;
}

// Tries sides from 132 down in steps of 2. For 40 words in 1000 x 400, a side of 102 gives 9 x 3 =
// 27 places and 100 gives 10 x 4 = 40, so 100 is returned. Width and height must not be negative,
// as the quotients are cast to an unsigned type.
float ChildProgress::WordCellSize(std::size_t count, float width, float height) {
  if (count == 0) return kLargestCell;
  // The largest cell whose rows and columns hold every word.
  for (float cell = kLargestCell; cell > kSmallestCell; cell -= 2) {
    const auto columns = static_cast<std::size_t>(width / cell);
    const auto rows = static_cast<std::size_t>(height / cell);
    if (columns * rows >= count) return cell;
  }
  // Returned without a test of fit: with too many words the rows run on below the area rather than
  // shrink further.
  return kSmallestCell;
}

void ChildProgress::Start() {
  const RuntimeState& state = GameRuntime::State();
  // With no child named in the state, the page shows the current profile.
  const std::string profileId =
      state.progressProfileId.empty() ? UserDataManager::ProfileId() : state.progressProfileId;
  // Must come before the Show methods, which all read summary_ and do not build it themselves.
  summary_ = SummaryBuilder::ForPlayingBook(profileId, SummaryBuilder::LocalToday());
  GetLog().Info("Progress of child " + profileId + ": " + std::to_string(summary_.NodesDone()) +
                " of " + std::to_string(summary_.nodes.size()) + " places done");
  ShowTitle();
  ShowWords();
  ShowMap();
  ShowMinutes();
  ShowMissed();
  ShowScores();
}

void ChildProgress::Update() {
  engine::Application* app = GameRuntime::Application();
  // In the grown-ups' corner already: the back key goes back, as the button does.
  if (app && app->GetInput().KeyReleasedThisFrame(engine::Key::Escape)) BackToCorner();
}

void ChildProgress::BackToCorner() {
  const WindowManager* windows = WindowManager::Instance();
  // Holds for the button and the back key alike, since Update calls this method too. Without a
  // WindowManager the way back stays open.
  if (windows && !windows->gameUIInteractionEnabled) return;
  AudioManager::PlayClick(clickSnd, "ChildProgress");
  const RuntimeState& state = GameRuntime::State();
  WindowManager::ChangeScene(state.progressReturnScene);
  // From here on the component and its world are still used after ChangeScene, so both must
  // outlive that call.
  engine::World* world = GetWorld();
  if (!state.progressBackToCorner || !world) return;
  // Back where the grown-up was: the corner, with the same child picked.
  GrownUpsCorner::Show(*world);
  GrownUpsCorner& corner = GrownUpsCorner::Ensure(*world);
  const std::vector<Profile>& children = corner.Children().All();
  // The child is looked up by id, not by a remembered index. If it is no longer in the list, Pick
  // is not called.
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i].id == summary_.profileId) corner.Pick(i);
}

void ChildProgress::ShowTitle() {
  if (engine::Text* title = titleText.Get()) title->text = summary_.name;
  if (engine::SceneObject* area = robotArea.Get())
    RobotBadge::SetRobot(RobotBadge::Build(*this, *area, "Badge", {0, 0}, SizeOf(*area).x),
                         summary_.robot);
  // C2 B7 is the middle dot in UTF-8. The space after it matters: a hex digit there would be read
  // as part of the escape.
  std::string facts = std::to_string(summary_.WordsIn(WordState::Known)) + " of " +
                      std::to_string(summary_.words.size()) + " words known, " +
                      std::to_string(summary_.WordsIn(WordState::Learning)) +
                      " learning  \xC2\xB7  " + Minutes(summary_.MinutesInDays()) +
                      " minutes in 14 days";
  // Each note replaces the whole line, so of several notes the last one is shown.
  for (const std::string& note : summary_.notes) facts = note;  // what went wrong comes first
  if (engine::Text* text = factsText.Get()) text->text = facts;
}

void ChildProgress::ShowWords() {
  engine::SceneObject* area = wordsArea.Get();
  if (!area) return;
  const engine::Vector2 size = SizeOf(*area);
  const float cell = WordCellSize(summary_.words.size(), size.x, size.y);
  // At least one column, because the index is divided by this number below, even when the area is
  // narrower than a cell.
  const auto columns = std::max<std::size_t>(1, static_cast<std::size_t>(size.x / cell));
  // Centre of the first column, with the spare width split between both sides. At width 1000 and
  // cell 132, 7 columns take 924, 38 stays free on each side and the first centre is -500 + 66 +
  // 38 = -396.
  const float left = -size.x / 2 + cell / 2 + (size.x - cell * static_cast<float>(columns)) / 2;
  const float top = size.y / 2 - cell / 2;
  const float ring = cell * 0.92f;
  for (std::size_t i = 0; i < summary_.words.size(); ++i) {
    const ChildSummary::Word& word = summary_.words[i];
    // Fills row by row from the top: with 7 columns, index 9 lands in column 2 of row 1.
    const engine::Vector2 at = {left + cell * static_cast<float>(i % columns),
                                top - cell * static_cast<float>(i / columns)};
    engine::SceneObject& wordCell = ScreenParts::Child(*area, word.key, at, {cell, cell});
    engine::Color track = kNotYet;
    // The grey track is fainter under a coloured ring, so that the state stands out, and full
    // where it is the only ring.
    track.a = word.state == WordState::NotYetSeen ? 1.0f : 0.45f;
    Picture(ScreenParts::Child(wordCell, "Track", {0, 0}, {ring, ring}), ringSprite, track);
    if (word.state != WordState::NotYetSeen) {
      engine::Image& state =
          Picture(ScreenParts::Child(wordCell, "State", {0, 0}, {ring, ring}), ringSprite,
                  word.state == WordState::Known ? kKnown : kLearning);
      // Half a ring for learning, the whole for known: it reads without colour too.
      state.type = engine::ImageType::Filled;
      state.fillMethod = engine::FillMethod::Radial360;
      state.fillOrigin = static_cast<int>(engine::Origin360::Top);
      state.fillAmount = word.state == WordState::Known ? 1.0f : 0.5f;
    }
    // Smaller than the ring, so its band stays visible around the disc. A cell of 100 gives a ring
    // of 92, a disc of about 72 and a picture of about 57.
    const float inside = ring * 0.78f;
    Picture(ScreenParts::Child(wordCell, "Back", {0, 0}, {inside, inside}), discSprite,
            {1, 0.957f, 0.878f, 1});
    ShowPicture(ScreenParts::Child(wordCell, "Picture", {0, 0}, {inside * 0.8f, inside * 0.8f}),
                word.key);
  }
}

void ChildProgress::ShowPicture(engine::SceneObject& cell, const std::string& key) {
  // Fully transparent until a sprite arrives, so a slow or failed load shows no plain box.
  engine::Image& image = Picture(cell, nullptr, {1, 1, 1, 0});
  image.preserveAspect = true;
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) return;
  // The load may finish after the image is gone. The handle then gives null, and the key is
  // captured by value because the caller's reference may have ended.
  const engine::Handle<engine::Image> handle(&image);
  assets->LoadSpriteAsset(*this, key, [this, handle, key](std::shared_ptr<const engine::Sprite> s) {
    engine::Image* target = handle.Get();
    if (!target) return;
    if (!s) {
      GetLog().Warning("ChildProgress: no picture '" + key + "'");
      return;
    }
    target->sprite = std::move(s);
    target->color = engine::Color::White();
  });
}

void ChildProgress::ShowMap() {
  if (engine::Text* heading = mapHeading.Get())
    heading->text = "The map: " + std::to_string(summary_.NodesDone()) + " of " +
                    std::to_string(summary_.nodes.size()) + " places done";
  engine::SceneObject* area = mapArea.Get();
  // The heading is set even without nodes. Going on with none would make perRow 0, and the width
  // is divided by it.
  if (!area || summary_.nodes.empty()) return;
  const engine::Vector2 size = SizeOf(*area);
  // One row while the discs stay big enough to read their captions, else two.
  const std::size_t count = summary_.nodes.size();
  // Allows 60 units a node: a width of 900 holds 15 in one row, and 16 make two.
  const std::size_t rows = count * 60 > static_cast<std::size_t>(size.x) ? 2 : 1;
  // Rounds up, so 17 nodes in two rows become 9 and 8.
  const std::size_t perRow = (count + rows - 1) / rows;
  const float step = std::min(size.x / static_cast<float>(perRow), 90.0f);
  const float disc = std::min(step * 0.86f, size.y / static_cast<float>(rows) * 0.9f);
  for (std::size_t i = 0; i < count; ++i) {
    const ChildSummary::Node& node = summary_.nodes[i];
    const std::size_t row = i / perRow, column = i % perRow;
    // The last row may be shorter and is centred by its own count: 8 discs at step 90 run from
    // -315 to 315.
    const std::size_t inRow = std::min(perRow, count - row * perRow);
    const float x = (static_cast<float>(column) - (static_cast<float>(inRow) - 1) / 2) * step;
    const float y = rows == 1 ? 0 : (row == 0 ? size.y / 4 : -size.y / 4);
    engine::SceneObject& spot =
        ScreenParts::Child(*area, "Node" + std::to_string(i + 1), {x, y}, {disc, disc});
    Picture(spot, discSprite, node.done ? kKnown : kNotYet);
    engine::Text& caption = InkLabel(ScreenParts::Child(spot, "Caption", {0, 0}, {disc, disc}),
                                     node.caption, static_cast<int>(disc * 0.5f));
    caption.color = node.done ? engine::Color::White() : kInk;
  }
}

void ChildProgress::ShowMinutes() {
  engine::SceneObject* area = minutesArea.Get();
  // No days would mean a division by zero in step.
  if (!area || summary_.days.empty()) return;
  const engine::Vector2 size = SizeOf(*area);
  constexpr float kLabels = 60, kValue = 34;
  // Bars get what the labels below and the value above leave: a height of 300 gives a plot of 206
  // and a base line at -90.
  const float plot = size.y - kLabels - kValue;
  const float base = -size.y / 2 + kLabels;
  // Must be above 0: it is the upper bound of the clamp and the divisor of the bar height.
  const double top = summary_.MinutesScaleTop();
  const float step = size.x / static_cast<float>(summary_.days.size());
  ScreenParts::Box(ScreenParts::Child(*area, "Base", {0, base}, {size.x, 3}), kNotYet)
      .raycastTarget = false;
  for (std::size_t i = 0; i < summary_.days.size(); ++i) {
    const ChildSummary::Day& day = summary_.days[i];
    // NaN and infinity count as no time played, and a day above the scale fills the plot without
    // leaving it.
    const double minutes = std::isfinite(day.minutes) ? std::clamp(day.minutes, 0.0, top) : 0.0;
    const float x = -size.x / 2 + step * (static_cast<float>(i) + 0.5f);
    const float height = static_cast<float>(plot * minutes / top);
    // As high as the area and centred on it, so base means the same height inside the column.
    engine::SceneObject& column =
        ScreenParts::Child(*area, "Day" + std::to_string(i + 1), {x, 0}, {step, size.y});
    // A day without minutes gets no bar and no figure, but keeps its weekday and date.
    if (height > 0) {
      ScreenParts::Box(
          ScreenParts::Child(column, "Bar", {0, base + height / 2}, {step * 0.62f, height}), kBar)
          .raycastTarget = false;
      // Prints the day's own minutes, not the clamped ones, so a bar cut at the top still tells
      // the real figure.
      InkLabel(ScreenParts::Child(column, "Value", {0, base + height + kValue / 2}, {step, kValue}),
               Minutes(day.minutes), 26);
    }
    const std::chrono::year_month_day date{day.date};
    const std::string weekday(ChildSummary::WeekdayText(day.date));
    // The two boxes of 30 reach from 2 to 32 and from 30 to 60 below the base line, which uses up
    // kLabels.
    InkLabel(ScreenParts::Child(column, "Weekday", {0, base - 17}, {step, 30}),
             weekday.substr(0, 2), 24);
    InkLabel(ScreenParts::Child(column, "Date", {0, base - 45}, {step, 30}),
             std::to_string(static_cast<unsigned>(date.day())), 24);
  }
}

void ChildProgress::ShowMissed() {
  engine::SceneObject* area = missedArea.Get();
  if (!area) return;
  const engine::Vector2 size = SizeOf(*area);
  if (summary_.mostMissed.empty()) {
    InkLabel(ScreenParts::Child(*area, "None", {0, 0}, size), "No word missed yet", 30);
    return;
  }
  constexpr std::size_t kRows = 5;
  constexpr float kColumnGap = 28;
  const float rowHeight = size.y / kRows;
  const float columnWidth = (size.x - kColumnGap) / 2;
  // Fills the left column downwards, then the right, and stops after ten: index 6 is the second
  // row on the right.
  for (std::size_t i = 0; i < summary_.mostMissed.size() && i < 2 * kRows; ++i) {
    const ChildSummary::Missed& missed = summary_.mostMissed[i];
    const float x = (i < kRows ? -1 : 1) * (columnWidth + kColumnGap) / 2;
    const float y = size.y / 2 - rowHeight * (static_cast<float>(i % kRows) + 0.5f);
    engine::SceneObject& row = ScreenParts::Child(*area, "Missed" + std::to_string(i + 1), {x, y},
                                                  {columnWidth, rowHeight});
    const float picture = rowHeight * 0.9f;
    ShowPicture(
        ScreenParts::Child(row, "Picture", {-columnWidth / 2 + picture / 2, 0}, {picture, picture}),
        missed.key);
    // Starts 12 units after the picture and runs to the column's right edge, behind the count.
    // Opposite alignments keep a short word clear of the number.
    InkLabel(ScreenParts::Child(row, "Word", {picture / 2 + 6, 0},
                                {columnWidth - picture - 12, rowHeight}),
             missed.spelling, 28, Alignment::MiddleLeft);
    // C3 97 is the multiplication sign in UTF-8, so three misses read ×3.
    InkLabel(ScreenParts::Child(row, "Count", {columnWidth / 2 - 40, 0}, {76, rowHeight}),
             "\xC3\x97" + std::to_string(missed.misses), 28, Alignment::MiddleRight);
  }
}

void ChildProgress::ShowScores() {
  engine::SceneObject* area = scoresArea.Get();
  if (!area) return;
  const engine::Vector2 size = SizeOf(*area);
  // Also keeps the row height below from being divided by zero.
  if (summary_.reviews.empty()) {
    InkLabel(ScreenParts::Child(*area, "None", {0, 0}, size), "No reviews in this book", 28);
    return;
  }
  // Ten reviews in a height of 400 get 40 each. Four would get 100 but stop at 56 and stay packed
  // at the top.
  const float rowHeight = std::min(size.y / static_cast<float>(summary_.reviews.size()), 56.0f);
  for (std::size_t i = 0; i < summary_.reviews.size(); ++i) {
    const ChildSummary::ReviewScore& review = summary_.reviews[i];
    const float y = size.y / 2 - rowHeight * (static_cast<float>(i) + 0.5f);
    engine::SceneObject& row = ScreenParts::Child(*area, "Review" + std::to_string(review.number),
                                                  {0, y}, {size.x, rowHeight});
    InkLabel(ScreenParts::Child(row, "Name", {-size.x / 4, 0}, {size.x / 2, rowHeight}),
             review.name, 28, Alignment::MiddleLeft);
    InkLabel(ScreenParts::Child(row, "Score", {size.x / 4, 0}, {size.x / 2, rowHeight}),
             std::to_string(review.best), 30, Alignment::MiddleRight);
  }
}
