/*
 * Measures text by passing the style's size and weight and the font family to one JavaScript
 * function that the three overrides share. The last argument picks the answer: 0 for a run's
 * width, 1 for the ascent, 2 for the line height.
 */
#include "render/draw/CanvasTextMeasure.h"

#include <emscripten.h>

namespace rada {

namespace {

// Where there is no canvas (under node), DejaVu Sans's mean advance and its line metrics
// (ascent 0.928 and descent 0.236 of the em) stand in.
EM_JS(double, rada_canvas_measure, (const char* text, int length, double size, int bold, const char* family, int what),
      {
        if (!Module.radaMeasureContext&& typeof OffscreenCanvas != = "undefined") {
          Module.radaMeasureContext = new OffscreenCanvas(1, 1).getContext("2d");
        }
        var ctx = Module.radaMeasureContext;
        var run = length > 0 ? UTF8ToString(text, length) : "";
        if (!ctx) return what == = 0 ? Array.from(run).length * size * 0.55 : what == = 1 ? size * 0.928 : size * 1.164;
        ctx.font = (bold ? "bold " : "") + size + "px \"" + UTF8ToString(family) + "\"";
        if (what == = 0) return ctx.measureText(run).width;
        var m = ctx.measureText("M");
        var ascent = m.fontBoundingBoxAscent != = undefined ? m.fontBoundingBoxAscent : size * 0.928;
        var descent = m.fontBoundingBoxDescent != = undefined ? m.fontBoundingBoxDescent : size * 0.236;
        return what == = 1 ? ascent : ascent + descent;
      });

}  // namespace

float CanvasTextMeasure::Width(std::string_view run, TextStyle style) {
  // The run goes with its byte length because a string_view need not end in a zero; the family has
  // no length and relies on c_str's terminator.
  return static_cast<float>(rada_canvas_measure(run.data(), static_cast<int>(run.size()), style.size,
                                                style.bold ? 1 : 0, family_.c_str(), 0));
}

float CanvasTextMeasure::Ascent(TextStyle style) {
  // The ascent depends on the style alone, so no text is passed; with length 0 the null pointer is
  // not read.
  return static_cast<float>(rada_canvas_measure(nullptr, 0, style.size, style.bold ? 1 : 0, family_.c_str(), 1));
}

float CanvasTextMeasure::LineHeight(TextStyle style) {
  return static_cast<float>(rada_canvas_measure(nullptr, 0, style.size, style.bold ? 1 : 0, family_.c_str(), 2));
}

}  // namespace rada
