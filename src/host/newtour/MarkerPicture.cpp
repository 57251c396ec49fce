#include "host/newtour/MarkerPicture.h"

#include <cmath>
#include <numbers>
#include <string>

#include "host/newtour/PictureCanvas.h"

namespace rada {

namespace {

// SplitMix64: the same numbers on every machine and library, unlike the distributions of
// <random>, so a tour made twice has the same pictures.
class Numbers {
 public:
  explicit Numbers(std::string_view seed) {
    // FNV-1a over the seed's bytes.
    state_ = 0xcbf29ce484222325ull;
    for (const char c : seed) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  }
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  double Between(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// A colour of any hue whose brightness is dark or light, seldom middling: a camera sees in
// grey, where two middling colours of different hue look alike.
Rgb Colour(Numbers& n) {
  const double hue = n.Between(0, 6);
  const double saturation = n.Between(0.3, 1);
  const double value = n.Below(2) == 0 ? n.Between(0.03, 0.25) : n.Between(0.8, 1);
  const double c = value * saturation;
  const double x = c * (1 - std::abs(std::fmod(hue, 2) - 1));
  const double m = value - c;
  const int sector = static_cast<int>(hue);
  const double rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  return {rgb[sector][0] + m, rgb[sector][1] + m, rgb[sector][2] + m};
}

void Fill(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The picture itself, at the top of `canvas`.
void DrawTexture(PictureCanvas& canvas, std::string_view seed) {
  cairo_t* cr = canvas.cr();
  Numbers n(seed);
  // Everything is coarse, a tenth of the picture and more: a print seen from 1.5 m fills some
  // 80 pixels of a camera's frame, where fine detail is gone. Tiles of uneven sizes first: a
  // corner wherever they meet.
  for (double y = 0; y < kMarkerHeight;) {
    const double h = n.Between(130, 340);
    for (double x = 0; x < kMarkerWidth;) {
      const double w = n.Between(130, 380);
      Fill(cr, Colour(n));
      cairo_rectangle(cr, x, y, w, h);
      cairo_fill(cr);
      x += w;
    }
    y += h;
  }
  // Polygons of three to seven corners, turned every way, some outlined.
  for (int i = 0; i < 35; ++i) {
    const double cx = n.Between(0, kMarkerWidth), cy = n.Between(0, kMarkerHeight);
    const double radius = n.Between(90, 300);
    const int corners = 3 + n.Below(5);
    double angle = n.Between(0, 2 * std::numbers::pi);
    for (int k = 0; k < corners; ++k) {
      const double r = radius * n.Between(0.45, 1);
      const double px = cx + r * std::cos(angle), py = cy + r * std::sin(angle);
      k == 0 ? cairo_move_to(cr, px, py) : cairo_line_to(cr, px, py);
      angle += n.Between(0.5, 2 * std::numbers::pi / corners * 1.5);
    }
    cairo_close_path(cr);
    Fill(cr, Colour(n));
    if (n.Below(3) == 0) {
      cairo_fill_preserve(cr);
      Fill(cr, n.Below(2) == 0 ? Rgb{0, 0, 0} : Rgb{1, 1, 1});
      cairo_set_line_width(cr, n.Between(8, 16));
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
  // Rings and bars.
  for (int i = 0; i < 25; ++i) {
    Fill(cr, Colour(n));
    cairo_set_line_width(cr, n.Between(14, 36));
    if (n.Below(2) == 0) {
      cairo_arc(cr, n.Between(0, kMarkerWidth), n.Between(0, kMarkerHeight), n.Between(20, 90), n.Between(0, 3),
                n.Between(3.5, 6.28));
    } else {
      cairo_move_to(cr, n.Between(0, kMarkerWidth), n.Between(0, kMarkerHeight));
      cairo_rel_line_to(cr, n.Between(-300, 300), n.Between(-300, 300));
    }
    cairo_stroke(cr);
  }
}

}  // namespace

std::vector<uint8_t> DrawMarkerPicture(std::string_view seed) {
  PictureCanvas canvas(kMarkerWidth, kMarkerHeight);
  DrawTexture(canvas, seed);
  return canvas.Png();
}

std::vector<uint8_t> DrawMarkerPrint(std::string_view seed, std::string_view caption) {
  constexpr int kBand = 120;  // the caption's band, pixels high
  PictureCanvas canvas(kMarkerWidth, kMarkerHeight + kBand);
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, kMarkerWidth, kMarkerHeight);
  cairo_clip(cr);
  DrawTexture(canvas, seed);
  cairo_restore(cr);
  // The caption: dark letters on white under the picture, from the left.
  const double top = kMarkerHeight;
  Fill(cr, {0, 0, 0});
  cairo_rectangle(cr, 0, top, kMarkerWidth, 8);
  cairo_fill(cr);
  double size = 64;
  while (size > 24 && canvas.TextWidth(caption, size, true) > kMarkerWidth - 80) size -= 4;
  cairo_save(cr);
  cairo_rectangle(cr, 0, top, kMarkerWidth - 40, kBand);
  cairo_clip(cr);
  canvas.Text(caption, 40, top + 4 + (kBand - 4) / 2.0, size, true, {0.05, 0.05, 0.1},
              PictureCanvas::Anchor::kLeftMiddle);
  cairo_restore(cr);
  return canvas.Png();
}

}  // namespace rada
