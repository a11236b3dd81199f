// ReviewNode: a review stop of the level map — a UnitNode whose type is
// always the review's and which carries a second label, the review's caption.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object/Handle.h"
#include "engine/ui/Text.h"
#include "scenes/UnitNode.h"

class ReviewNode : public UnitNode {
  ENGINE_COMPONENT(ReviewNode)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    UnitNode::RegisterFields(r);
    r.Field("stageText", &ReviewNode::stageText);
  }

  engine::Handle<engine::Text> stageText;

  void InitReview(std::int32_t unit_id, const std::string& id, UnitStates state);
  void UpdateState() override;
};
