// PracticeScene: the practice list — every unit of the course in level-list
// order as a title line, the reached ones followed by a grid of their word
// cards that say their word when tapped. Built from three templates once all
// of them have arrived, and never sooner than a second after the card's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Course.h"
#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/Template.h"
#include "progress/UserData.h"

class Sound;

class PracticeScene : public engine::Behaviour {
  ENGINE_COMPONENT(PracticeScene)

 public:
  using TemplatePtr = std::shared_ptr<const engine::Template>;

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("contentArea", &PracticeScene::contentArea)
        .Field("clickSnd", &PracticeScene::clickSnd)
        .Operation("InitScrollArea", &PracticeScene::InitScrollArea)
        .Operation("BackToLevel", &PracticeScene::BackToLevel);
  }

  // The shortest wait between the card template's arrival and the list.
  static constexpr double kBuildDelay = 1.0;

  engine::Handle<engine::SceneObject> contentArea;
  std::shared_ptr<const engine::AudioClip> clickSnd;

  void OnPracticeLineLoad(TemplatePtr gO);
  void OnGridLoad(TemplatePtr gO);
  void OnPracticeCardLoad(TemplatePtr gO);
  // Builds the list; until every template has arrived it only marks the list
  // to be built on the last arrival.
  void InitScrollArea();
  void BackToLevel();
  // Says a card's word, first stopping the word said before.
  void SayWord(const std::shared_ptr<const engine::AudioClip>& clip);

  bool IsBuilt() const { return built_; }
  // The sound of the word said last; none before the first tap or with sound off.
  const std::shared_ptr<Sound>& LastWord() const { return lastWord_; }

 protected:
  void OnCreate() override;
  void Start() override;
  void Update() override;
  // Asks for the three templates; their load callbacks follow.
  virtual void RequestTemplates();

 private:
  bool AllArrived() const { return lineArrived_ && gridArrived_ && cardArrived_; }
  void Arrived();
  void BuildList();
  void AddUnit(std::size_t index, const LevelLine& line);
  engine::SceneObject* Append(const TemplatePtr& original, engine::SceneObject& parent,
                              const std::string& name);

  TemplatePtr linePrefab;
  TemplatePtr cardPrefab;
  TemplatePtr gridHolderPrefab;
  Course course;  // the book's, taken when the card template arrives
  UserData currentUser;

  // A template has arrived once its load has answered, with it or with none.
  bool lineArrived_ = false;
  bool gridArrived_ = false;
  bool cardArrived_ = false;
  bool buildAsked_ = false;
  bool built_ = false;
  std::shared_ptr<Sound> lastWord_;
};
