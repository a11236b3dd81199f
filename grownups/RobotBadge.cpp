/*
 * Builds a coloured square with a head picture on it. Build starts with the first colour and an
 * invisible head, which appears when its picture has loaded; SetRobot later changes only the
 * square's colour, so the two can happen in either order.
 */
#include "grownups/RobotBadge.h"

#include <iterator>

#include "assets/AssetLoadingManager.h"
#include "core/ScreenParts.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "profiles/ProfileList.h"

engine::Color RobotBadge::Colour(int robot) {
  const std::size_t count = ProfileList::kRobotColours.size();
  // A negative number takes the first colour, and one past the end wraps round to the start.
  const std::uint32_t rgb =
      ProfileList::kRobotColours[static_cast<std::size_t>(robot < 0 ? 0 : robot) % count];
  // Splits 0xRRGGBB into shares of 1: 0xFF8000 becomes 1, about 0.5 and 0.
  return {static_cast<float>((rgb >> 16) & 0xff) / 255, static_cast<float>((rgb >> 8) & 0xff) / 255,
          static_cast<float>(rgb & 0xff) / 255, 1};
}

// Relies on kSizes rising, as the first side large enough wins: 200 takes the 300 picture, while
// 400 fits none and gets the last, 360.
std::string RobotBadge::HeadPicture(float size) {
  for (const int side : kSizes)
    if (static_cast<float>(side) >= size) return "RobotBadgeHead" + std::to_string(side);
  return "RobotBadgeHead" + std::to_string(std::end(kSizes)[-1]);
}

engine::SceneObject& RobotBadge::Build(engine::Behaviour& owner, engine::SceneObject& parent,
                                       const std::string& name, engine::Vector2 position,
                                       float size) {
  engine::SceneObject& badge = ScreenParts::Child(parent, name, position, {size, size});
  ScreenParts::Box(badge, Colour(0)).raycastTarget = false;
  engine::SceneObject& head = ScreenParts::Child(badge, "Head", {0, -size * 0.04f},
                                                 {size * kHeadWidth, size * kHeadHeight});
  engine::Image& image = ScreenParts::Box(head, engine::Color::White());
  image.raycastTarget = false;
  image.preserveAspect = true;
  image.color.a = 0;  // until the picture is here
  if (AssetLoadingManager* assets = AssetLoadingManager::Instance()) {
    // The badge may be gone when the load ends, hence the handle. If no picture comes, the head
    // stays invisible and the plain square remains.
    const engine::Handle<engine::Image> target(&image);
    assets->LoadSpriteFromCommon(owner, HeadPicture(size), [target](auto sprite) {
      engine::Image* shown = target.Get();
      if (!shown || !sprite) return;
      shown->sprite = sprite;
      shown->color.a = 1;
    });
  }
  return badge;
}

void RobotBadge::SetRobot(engine::SceneObject& badge, int robot) {
  if (auto* image = badge.GetComponent<engine::Image>()) image->color = Colour(robot);
}
