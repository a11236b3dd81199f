// UnitNode: one stop of the level map — a gear whose colour tells the child
// whether it is locked, open or done, its caption, the handle beside it and
// the pipe piece that leads into it. The map fills it from the level list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/EnumNames.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UnitNode : public engine::Behaviour {
  ENGINE_COMPONENT(UnitNode)

 public:
  enum class UnitStates : std::int32_t { locked = 0, unlocked = 1, completed = 2 };

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("unitStateImg", &UnitNode::unitStateImg)
        .Field("unitText", &UnitNode::unitText)
        .Field("handleImg", &UnitNode::handleImg)
        .Field("handles", &UnitNode::handles)
        .Field("unitId", &UnitNode::unitId)
        .Field("unitType", &UnitNode::unitType)
        .Field("nextUnitType", &UnitNode::nextUnitType)
        .Field("isReview", &UnitNode::isReview)
        .Field("stateColors", &UnitNode::stateColors)
        .Field("prevPipeImg", &UnitNode::prevPipeImg)
        .Field("filledPipe", &UnitNode::filledPipe)
        .Field("currentState", &UnitNode::currentState)
        .Field("lockMark", &UnitNode::lockMark)
        .Field("doneMark", &UnitNode::doneMark)
        .Field("openMark", &UnitNode::openMark)
        .Field("openScale", &UnitNode::openScale)
        .Operation("UpdateState", &UnitNode::UpdateState)
        .Operation("UpdateHandle", &UnitNode::UpdateHandle);
  }

  engine::Handle<engine::Image> unitStateImg;
  engine::Handle<engine::Text> unitText;
  engine::Handle<engine::Image> handleImg;
  // [0] the handle of a node that is not completed, [1] of a completed one.
  std::vector<std::shared_ptr<const engine::Sprite>> handles;
  // [0] locked, [1] completed, [2] to [5] open unit of type 1 to 4.
  std::vector<engine::Color> stateColors;
  engine::Handle<engine::Image> prevPipeImg;
  std::shared_ptr<const engine::Sprite> filledPipe;
  // A child of three cannot read colours alone: the padlock shows on a locked
  // gear, the tick on a completed one, the glow behind an open one. Any may be unset.
  engine::Handle<engine::SceneObject> lockMark;
  engine::Handle<engine::SceneObject> doneMark;
  engine::Handle<engine::SceneObject> openMark;
  // The open node is the one to play next: shown this much bigger, breathing
  // gently. 1 or less: no pulse.
  float openScale = 1.15f;

  void InitUnit(const std::string& displayText, std::int32_t id, std::int32_t type,
                UnitStates state, bool review);
  virtual void UpdateState();
  void UpdateHandle();
  // A locked node shakes its head when tapped: a short rock that ends at the
  // rotation it had before; a tap while it rocks lets the rock run on.
  void Wobble();
  bool IsWobbling() const { return wobbling_; }

  // What the map filled in; a node the map has not filled keeps the scene's.
  std::int32_t UnitId() const { return unitId; }
  std::int32_t UnitType() const { return unitType; }
  std::int32_t NextUnitType() const { return nextUnitType; }
  bool IsReview() const { return isReview; }
  UnitStates CurrentState() const { return currentState; }
  // The game type of the node after this one in the level list.
  void SetNextUnitType(std::int32_t type) { nextUnitType = type; }

 protected:
  void Update() override;
  void FillPipe();
  // The marks and the size that go with currentState; the colours are UpdateState's.
  void ShowStateMarks();

  std::int32_t unitId = 0;
  std::int32_t unitType = 0;
  std::int32_t nextUnitType = 0;
  bool isReview = false;
  UnitStates currentState = UnitStates::locked;

 private:
  float pulseTime_ = 0;
  bool wobbling_ = false;
  engine::Vector3 restRotation_{};
};

template <>
struct engine::EnumNames<UnitNode::UnitStates> {
  static std::vector<std::pair<std::string_view, UnitNode::UnitStates>> Entries() {
    return {
        {"locked", UnitNode::UnitStates::locked},
        {"unlocked", UnitNode::UnitStates::unlocked},
        {"completed", UnitNode::UnitStates::completed},
    };
  }
};
