#pragma once
// The UI toolkit of the scene host: text and image elements, sliders, canvas groups, outline
// effects, rectangles, buttons and the scroll view.
//
// The HUD lies on a screen-overlay canvas: canvas units are screen pixels, x to the right and
// y up from the bottom-left corner of the screen, and an element's transform position is the
// pivot point of its rectangle.

#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Image.h"
#include "platform/Outline.h"
#include "platform/PointerEventData.h"
#include "platform/RectTransform.h"
#include "platform/ScrollRect.h"
#include "platform/Slider.h"
#include "platform/Text.h"
