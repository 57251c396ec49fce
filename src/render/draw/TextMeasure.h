#pragma once
// Where text is broken into lines and measured: once, when the draw list is made, by the
// backend's own font machinery (Pango on the desktop, the canvas's measureText in the page), so
// the list carries finished lines and every backend draws the same lines at the same places.

#include <cstdint>
#include <string_view>
#include <vector>

namespace rada {

struct TextStyle {
  float size = 14;  // pixels, the em box
  bool bold = false;
};

enum class TextAlign : uint8_t { Left, Center, Right };

// One line: the bytes [start, start + length) of the text, its left end at x and its baseline at
// y = baseline, pixels from the layout's top-left corner.
struct TextLine {
  uint32_t start = 0;
  uint32_t length = 0;
  float x = 0;
  float baseline = 0;
};

// A laid-out paragraph. x, width and height are its logical extents (the lines' advance widths
// and line heights), x from the layout's left edge; with a wrap width the lines are aligned
// within it, without one within the widest line.
struct TextLayout {
  std::vector<TextLine> lines;
  float x = 0;
  float width = 0;
  float height = 0;
};

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;

  // Breaks text (UTF-8) at its line breaks and, when wrapWidth > 0, between words (inside a
  // word longer than a line) to keep lines within wrapWidth pixels; out's buffers are reused.
  virtual void Layout(std::string_view text, TextStyle style, float wrapWidth, TextAlign align, TextLayout& out) = 0;
};

}  // namespace rada
