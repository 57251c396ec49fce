#pragma once
// Text laid out by Pango in the renderer's own layout, so the lines the draw list carries are
// the lines Cairo draws: DejaVu Sans, broken between words (inside a word longer than a line).

#include <pango/pangocairo.h>

#include "render/draw/TextMeasure.h"

namespace rada {

class PangoTextMeasure : public TextMeasure {
 public:
  // layout: the painter's, which it lives beside.
  explicit PangoTextMeasure(PangoLayout* layout) : layout_(layout) {}

  void Layout(std::string_view text, TextStyle style, float wrapWidth, TextAlign align, TextLayout& out) override;

  // Sets the layout's font for a style: the measure and the painter share it.
  static void SetFont(PangoLayout* layout, TextStyle style);

 private:
  PangoLayout* layout_;
};

}  // namespace rada
