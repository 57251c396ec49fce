#pragma once
// The page's text measure (WebAssembly build only): runs measured by the browser's canvas
// (measureText), in the font family web/src/draw.js draws with, so the lines the list carries
// fit the letters the page shows.

#include <string>
#include <string_view>

#include "render/draw/WordWrapMeasure.h"

namespace rada {

class CanvasTextMeasure : public WordWrapMeasure {
 public:
  // family: the CSS font family, as draw.js's options.font ("DejaVu Sans" there unless told).
  explicit CanvasTextMeasure(std::string family = "DejaVu Sans") : family_(std::move(family)) {}

 protected:
  float Width(std::string_view run, TextStyle style) override;
  float Ascent(TextStyle style) override;
  float LineHeight(TextStyle style) override;

 private:
  std::string family_;
};

}  // namespace rada
