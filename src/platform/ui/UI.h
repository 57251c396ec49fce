#pragma once
// platform/ui owns the UI toolkit that the HUD and the puzzle boards are made of, and the pointer
// events that reach it.
//
// The UI toolkit of the scene host: text and image elements, sliders, canvas groups, outline
// effects, rectangles, buttons, the scroll view and the canvas scaler.
//
// The HUD lies on a screen-overlay canvas: world units are screen pixels, x to the right and
// y up from the bottom-left corner of the screen, and an element's transform position is the
// pivot point of its rectangle. A canvas scaler on the canvas's root turns the canvas units the
// designer laid it out in into the screen's pixels.

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
