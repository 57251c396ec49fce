/*
 * Owns a Cairo image surface, a drawing context on it and one Pango layout, and turns the painted
 * pixels into PNG bytes. Measuring and drawing text both go through Layout, which reloads the
 * shared layout, so a measured width matches the drawn one. Callers may also draw directly on the
 * context between calls.
 */
#include "host/newtour/PictureCanvas.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string>

#include "render/PngEncoder.h"

namespace rada {

// The members are initialised in the order of their declaration, and each handle is made from the
// one before it: surface, context, layout.
PictureCanvas::PictureCanvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)),
      layout_(pango_cairo_create_layout(cr_)) {
  assert(width > 0 && width <= 8192 && height > 0 && height <= 8192 && "a picture of a sensible size");
  // A new ARGB32 surface is transparent. Painting it white makes each pixel opaque, which Png
  // relies on when it names the pixel order.
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_paint(cr_);
}

PictureCanvas::~PictureCanvas() {
  // Released in the reverse order of creation; the canvas cannot be copied, so each handle is
  // released once.
  g_object_unref(layout_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Overwrites the one layout, so extents must be read before the next call.
void PictureCanvas::Layout(std::string_view text, double size, bool bold) {
  PangoFontDescription* font = pango_font_description_from_string(bold ? "DejaVu Sans Bold" : "DejaVu Sans");
  // An absolute size is in device units and ignores the screen's resolution: 64 pixels are passed
  // as 64 * 1024 Pango units.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
  // A width of -1 turns wrapping off, so a long caption stays on its line.
  pango_layout_set_width(layout_, -1);
  // The length is passed because a string_view need not end in a null byte.
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  pango_cairo_update_layout(cr_, layout_);
}

double PictureCanvas::TextWidth(std::string_view text, double size, bool bold) {
  Layout(text, size, bold);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout_, &ink, &logical);
  // The logical width counts the letters' advances, spaces included, where the ink width would
  // stop at the painted edge.
  return logical.width;
}

double PictureCanvas::Text(std::string_view text, double x, double y, double size, bool bold, Rgb colour, Anchor anchor,
                           double halo) {
  Layout(text, size, bold);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout_, &ink, &logical);
  if (anchor == Anchor::kCentre) {
    x -= logical.width / 2.0;
    y -= logical.height / 2.0;
  } else if (anchor == Anchor::kLeftMiddle) {
    y -= logical.height / 2.0;
  }
  cairo_save(cr_);
  cairo_move_to(cr_, x - logical.x, y);
  if (halo > 0) {
    pango_cairo_layout_path(cr_, layout_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_set_line_width(cr_, 2 * halo);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
    // The stroke used up the path and the current point with it, so the letters need their start
    // set again.
    cairo_move_to(cr_, x - logical.x, y);
  }
  cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
  pango_cairo_show_layout(cr_, layout_);
  cairo_restore(cr_);
  // The path is no part of the saved state: without this the next shape would begin with a line
  // from here.
  cairo_new_path(cr_);
  return logical.width;
}

std::vector<uint8_t> PictureCanvas::Png() {
  // Cairo may hold back drawing; the flush brings the pixels up to date before they are read
  // directly.
  cairo_surface_flush(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  // Cairo's ARGB32 on a little-endian machine is blue, green, red, alpha; the picture was painted
  // opaque, so the encoder reads the rows as they stand.
  std::vector<uint8_t> rows(static_cast<size_t>(width_) * 4 * static_cast<size_t>(height_));
  // Cairo's rows may be padded to a longer stride, so they are copied one by one into rows of
  // exactly width * 4 bytes.
  for (int y = 0; y < height_; ++y) {
    std::copy_n(data + static_cast<ptrdiff_t>(y) * stride, width_ * 4,
                rows.begin() + static_cast<ptrdiff_t>(y) * width_ * 4);
  }
  PngEncoder encoder(1, 3);
  std::vector<uint8_t> png;
  std::string error;
  if (!encoder.Encode(rows.data(), width_, height_, png, error, PngEncoder::PixelOrder::kBgraOpaque)) {
    throw std::runtime_error("cannot encode the picture: " + error);
  }
  return png;
}

}  // namespace rada
