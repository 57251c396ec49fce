#pragma once
// Line breaking for a backend that can measure a run of text but not lay out a paragraph.

#include <string_view>

#include "render/draw/TextMeasure.h"

namespace rada {

// Line breaking over a measure of single runs of text, for a backend that can measure but not
// lay out (the page's canvas): lines break at spaces, a word wider than a line between its
// characters.
class WordWrapMeasure : public TextMeasure {
 public:
  void Layout(std::string_view text, TextStyle style, float wrapWidth, TextAlign align, TextLayout& out) override;

 protected:
  // The advance width of a run without line breaks, pixels.
  virtual float Width(std::string_view run, TextStyle style) = 0;
  // Distance from a line's top to its baseline, and from one line's top to the next, pixels.
  virtual float Ascent(TextStyle style) = 0;
  virtual float LineHeight(TextStyle style) = 0;

 private:
  void PlaceLine(std::string_view text, uint32_t start, uint32_t end, TextStyle style, TextLayout& out);
};

}  // namespace rada
