/*
 * Lays a string out in the borrowed Pango layout and copies its size and line positions into plain
 * floats and byte offsets. Each call overwrites the layout's font, width, alignment and text, so
 * whoever draws with it next must set what it needs.
 */
#include "render/PangoTextMeasure.h"

namespace rada {

namespace {

PangoAlignment Alignment(TextAlign a) {
  switch (a) {
    case TextAlign::Left:
      return PANGO_ALIGN_LEFT;
    case TextAlign::Center:
      return PANGO_ALIGN_CENTER;
    case TextAlign::Right:
      return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

}  // namespace

void PangoTextMeasure::SetFont(PangoLayout* layout, TextStyle style) {
  PangoFontDescription* font = pango_font_description_from_string(style.bold ? "DejaVu Sans Bold" : "DejaVu Sans");
  pango_font_description_set_absolute_size(font, static_cast<double>(style.size) * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the description, so this one is freed here.
  pango_font_description_free(font);
}

void PangoTextMeasure::Layout(std::string_view text, TextStyle style, float wrapWidth, TextAlign align,
                              TextLayout& out) {
  SetFont(layout_, style);
  // Zero or a negative width means no wrapping.
  pango_layout_set_width(layout_, wrapWidth > 0 ? static_cast<int>(wrapWidth * PANGO_SCALE) : -1);
  pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout_, Alignment(align));
  // The length is passed because a string_view need not end in a null byte.
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout_, &ink, &logical);
  out.x = static_cast<float>(logical.x);
  out.width = static_cast<float>(logical.width);
  out.height = static_cast<float>(logical.height);
  out.lines.clear();
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  // Pango gives even an empty text one line, so the body can run before the first test.
  do {
    const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle extents;
    pango_layout_iter_get_line_extents(iter, nullptr, &extents);
    TextLine l;
    // Start and length count UTF-8 bytes, not characters.
    l.start = static_cast<uint32_t>(line->start_index);
    l.length = static_cast<uint32_t>(line->length);
    l.x = static_cast<float>(extents.x) / PANGO_SCALE;
    // The baseline is measured from the top of the whole layout, not of its line.
    l.baseline = static_cast<float>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    out.lines.push_back(l);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

}  // namespace rada
