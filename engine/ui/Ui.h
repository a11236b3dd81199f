// The UI toolkit: canvases of UI objects (RectTransform trees) with images,
// text, buttons, canvas groups, layout groups, scroll views and pointer
// events, drawn letterboxed among the world sprites in one draw order.
// Depends on engine/render (draw lists, fonts) and engine/input; no SDL here.
// Limits: one pointer; screen-space canvases only; clipping by rectangles.
#pragma once

#include "engine/ui/Alignment.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutInputs.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSpace.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/WorldDrawer.h"
