#pragma once
// The desktop's backend of the draw list: draws a list's commands into a Cairo image surface of
// the list's size, the camera's picture and projected pictures straight into its pixels, the
// rest with Cairo and Pango.

#include <cairo.h>
#include <pango/pangocairo.h>

#include "render/CameraBackdrop.h"
#include "render/QuadPainter.h"
#include "render/SpriteCache.h"
#include "render/draw/DrawList.h"

namespace rada {

class CairoPainter {
 public:
  // target: an ARGB32 surface with cr drawing on it; layout: the one the list's texts were
  // measured with. A list without the camera's backdrop starts from a see-through screen;
  // false when the list's bytes are not well formed (nothing is drawn then).
  bool Paint(cairo_t* cr, cairo_surface_t* target, PangoLayout* layout, const DrawList& list);

 private:
  CameraBackdrop backdrop_;
  QuadPainter quads_;
  SpriteCache sprites_;
};

}  // namespace rada
