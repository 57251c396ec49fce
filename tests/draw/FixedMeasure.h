#pragma once
// A text measure of fixed advances, so a test knows where every line breaks: each character half
// the font size wide, lines 1.2 sizes apart with the baseline 0.8 sizes down.

#include <string_view>

#include "render/draw/WordWrapMeasure.h"

namespace rada {

class FixedMeasure : public WordWrapMeasure {
 public:
  int layouts = 0;  // paragraphs laid out so far

  void Layout(std::string_view text, TextStyle style, float wrapWidth, TextAlign align, TextLayout& out) override {
    ++layouts;
    WordWrapMeasure::Layout(text, style, wrapWidth, align, out);
  }

 protected:
  float Width(std::string_view run, TextStyle style) override {
    int chars = 0;
    for (char c : run) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return static_cast<float>(chars) * style.size * 0.5f;
  }
  float Ascent(TextStyle style) override { return style.size * 0.8f; }
  float LineHeight(TextStyle style) override { return style.size * 1.2f; }
};

}  // namespace rada
