#pragma once
// Draws the HUD: every UI element of the scene's canvases over the camera view, in tree order
// (a later sibling covers an earlier one), with canvas-group opacity multiplied down the tree.

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/scene/Math.h"
#include "render/SpriteCache.h"

namespace rada {

class Scene;
class GameObject;
class RectTransform;
class Text;

class HudPainter {
 public:
  explicit HudPainter(int height) : height_(height) {}

  void Paint(cairo_t* cr, PangoLayout* layout, const Scene& scene);

 private:
  // underCanvas: the object lies in a canvas (a UI tree), so its UI elements are drawn.
  void PaintObject(cairo_t* cr, PangoLayout* layout, const GameObject& object, float alpha, bool underCanvas);
  void SetElementMatrix(cairo_t* cr, const GameObject& object);
  void PaintText(cairo_t* cr, PangoLayout* layout, const GameObject& object, const Text& text,
                 const RectTransform* rect, float alpha);

  int height_;
  SpriteCache sprites_;
};

}  // namespace rada
