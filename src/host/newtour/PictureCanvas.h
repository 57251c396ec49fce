#pragma once
// A picture drawn with Cairo and Pango for a new tour (a printed picture, the map), encoded as
// a PNG file's bytes.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace rada {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 .. 1 each
};

class PictureCanvas {
 public:
  // width, height: pixels, 1 to 8192 each; the picture starts white.
  PictureCanvas(int width, int height);
  PictureCanvas(const PictureCanvas&) = delete;
  PictureCanvas& operator=(const PictureCanvas&) = delete;
  ~PictureCanvas();

  cairo_t* cr() { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }

  enum class Anchor { kTopLeft, kCentre, kLeftMiddle };
  // One line of `text` in DejaVu Sans, `size` pixels high, placed by `anchor` at (x, y) (pixels
  // from the top-left); with a halo of `halo` pixels in white around its letters when above 0.
  // Returns its width in pixels.
  double Text(std::string_view text, double x, double y, double size, bool bold, Rgb colour,
              Anchor anchor = Anchor::kTopLeft, double halo = 0);
  // The width a line of `text` would take, in pixels.
  double TextWidth(std::string_view text, double size, bool bold);

  // The picture as a PNG file; throws std::runtime_error when it cannot be encoded.
  std::vector<uint8_t> Png();

 private:
  void Layout(std::string_view text, double size, bool bold);

  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoLayout* layout_;
};

}  // namespace rada
