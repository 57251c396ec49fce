#pragma once
// Text measured as the page's canvas measures it, so that the lines the draw list carries are
// the lines the canvas draws. The page hands in its measuring functions; without them (native
// tests) an approximation of a sans-serif face stands in: 0.55 em a character, ascent 0.8 em,
// line height 1.17 em.

#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "render/draw/WordWrapMeasure.h"

namespace rada {

class CanvasTextMeasure final : public WordWrapMeasure {
 public:
  // Advance width of a run without line breaks, pixels.
  using WidthOf = std::function<float(std::string_view run, TextStyle style)>;
  // Distance from a line's top to its baseline, and the line height, pixels.
  using MetricsOf = std::function<std::pair<float, float>(TextStyle style)>;

  CanvasTextMeasure();
  void Use(WidthOf width, MetricsOf metrics);

 protected:
  float Width(std::string_view run, TextStyle style) override { return width_(run, style); }
  float Ascent(TextStyle style) override { return Metrics(style).first; }
  float LineHeight(TextStyle style) override { return Metrics(style).second; }

 private:
  // A style's metrics, asked once: every line asks.
  const std::pair<float, float>& Metrics(TextStyle style);

  WidthOf width_;
  MetricsOf metrics_;
  std::map<std::pair<float, bool>, std::pair<float, float>> cached_;
};

}  // namespace rada
