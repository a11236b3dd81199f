/*
 * Writes a unit's name on its title line and sets lock and plate from one flag both ways, so
 * setting a line again also clears an earlier lock.
 */
#include "scenes/PracticeLine.h"

#include "engine/base/Log.h"

void PracticeLine::InitialiseLine(const std::string& unitName, bool locked) {
  if (engine::Text* text = unitText.Get())
    text->text = unitName;
  else
    GetLog().Warning("PracticeLine: no unitText on " + Owner().Name());
  if (engine::SceneObject* lock = lockGo.Get()) lock->SetActive(locked);
  if (engine::Image* plate = plateImage.Get())
    plate->material = locked ? engine::ImageMaterial::Greyscale : engine::ImageMaterial::None;
}
