// ChildProgress: one child's progress page in the grown-ups' corner, drawn at
// tablet size — the book's words as pictures in rings (grey: not yet, half
// sunny: learning, full leaf: known), the map's places done, the minutes played
// on each of the last fourteen days as bars, the ten words most often missed and
// the reviews' best scores. It shows the child Open was given (the current
// child by default) from one ChildSummary, and its back button returns to the
// scene it was opened from, or to the grown-ups' corner it was opened from.
#pragma once

#include <memory>
#include <string>

#include "core/WindowManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Color.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "summary/ChildSummary.h"

class ChildProgress : public engine::Behaviour {
  ENGINE_COMPONENT(ChildProgress)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("titleText", &ChildProgress::titleText)
        .Field("factsText", &ChildProgress::factsText)
        .Field("mapHeading", &ChildProgress::mapHeading)
        .Field("robotArea", &ChildProgress::robotArea)
        .Field("wordsArea", &ChildProgress::wordsArea)
        .Field("mapArea", &ChildProgress::mapArea)
        .Field("minutesArea", &ChildProgress::minutesArea)
        .Field("missedArea", &ChildProgress::missedArea)
        .Field("scoresArea", &ChildProgress::scoresArea)
        .Field("ringSprite", &ChildProgress::ringSprite)
        .Field("discSprite", &ChildProgress::discSprite)
        .Field("clickSnd", &ChildProgress::clickSnd)
        .Operation("BackToCorner", &ChildProgress::BackToCorner);
  }

  // The palette's colours for what the page shows.
  static constexpr engine::Color kInk{0.231f, 0.184f, 0.29f, 1};
  static constexpr engine::Color kKnown{0.42f, 0.796f, 0.467f, 1};    // leaf
  static constexpr engine::Color kLearning{1, 0.788f, 0.235f, 1};     // sunny
  static constexpr engine::Color kNotYet{0.655f, 0.706f, 0.761f, 1};  // steel
  static constexpr engine::Color kBar{0.302f, 0.588f, 1, 1};          // sky
  // Word cells never smaller than this (canvas units), however long the book.
  static constexpr float kSmallestCell = 72;
  static constexpr float kLargestCell = 132;

  // Shows the progress of the child `profileId`; back returns to `back`.
  static void Open(const std::string& profileId,
                   WindowManager::GameScenes back = WindowManager::GameScenes::levelselection);
  // The corner's "See progress": the corner closes for the page, and back
  // opens it again on the map (where the corner is reached), that child picked.
  static void OpenFromCorner(const std::string& profileId);

  engine::Handle<engine::Text> titleText;
  engine::Handle<engine::Text> factsText;
  engine::Handle<engine::Text> mapHeading;
  engine::Handle<engine::SceneObject> robotArea;  // the child's robot picture goes here
  engine::Handle<engine::SceneObject> wordsArea;
  engine::Handle<engine::SceneObject> mapArea;
  engine::Handle<engine::SceneObject> minutesArea;
  engine::Handle<engine::SceneObject> missedArea;
  engine::Handle<engine::SceneObject> scoresArea;
  std::shared_ptr<const engine::Sprite> ringSprite;
  std::shared_ptr<const engine::Sprite> discSprite;
  std::shared_ptr<const engine::AudioClip> clickSnd;

  void BackToCorner();
  const ChildSummary& Summary() const { return summary_; }
  // The side of one word's cell for `count` words in an area of `width` x `height`.
  static float WordCellSize(std::size_t count, float width, float height);

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowTitle();
  void ShowWords();
  void ShowMap();
  void ShowMinutes();
  void ShowMissed();
  void ShowScores();
  void ShowPicture(engine::SceneObject& cell, const std::string& key);

  ChildSummary summary_;
};
