// CanvasDrawer: adds one canvas's tree to a draw list, through the frame's
// letterbox: parents before children and siblings in order, each object's
// graphics and then its sprite renderer. Inactive objects, disabled
// graphics and invisible ones are skipped; scroll viewports clip their
// children. WorldDrawer decides where the canvas goes among the others.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"

namespace engine {

class Canvas;
class FontLibrary;

class CanvasDrawer {
 public:
  static void Draw(const Canvas& canvas, const Letterbox& letterbox, FontLibrary* fonts,
                   DrawList& out);
};

}  // namespace engine
