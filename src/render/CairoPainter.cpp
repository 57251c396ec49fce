/*
 * Plays a draw list back in a single pass: each command is decoded, then handled by one case of a
 * switch. Two routes write to the same surface, one through cr and one straight into its pixels,
 * so the pixel route flushes Cairo first and marks the surface dirty afterwards. Commands that
 * draw through cr set their own matrix in full, so none relies on the one before. Clips are the
 * state that carries from command to command, held on Cairo's save stack and counted so that it
 * ends balanced.
 */
#include "render/CairoPainter.h"

#include <algorithm>
#include <string>

#include "render/PangoTextMeasure.h"
#include "render/draw/DrawListReader.h"

namespace rada {

namespace {

// Replaces the current matrix instead of multiplying into it, so a command's matrix must already
// map all the way to surface pixels.
void SetMatrix(cairo_t* cr, const Affine& m) {
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
  cairo_set_matrix(cr, &matrix);
}

void SetColour(cairo_t* cr, const DrawColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 100 x 20
  // box asking for 30 gets 10.
  radius = std::min({radius, w / 2.0, h / 2.0});
  if (!(radius > 0)) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Without a new sub-path, Cairo would join any current point to the first arc with a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, x + radius, y + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

// Fills the current path, then strokes it, as the command asks.
void FillAndStroke(cairo_t* cr, const DrawColour& fill, const DrawColour& stroke, float lineWidth) {
  const bool stroked = stroke.a > 0 && lineWidth > 0;
  if (fill.a > 0) {
    SetColour(cr, fill);
    // The plain fill consumes the path, so it must be preserved when a stroke follows.
    stroked ? cairo_fill_preserve(cr) : cairo_fill(cr);
  }
  if (stroked) {
    cairo_set_line_width(cr, lineWidth);
    SetColour(cr, stroke);
    cairo_stroke(cr);
  }
  // With neither fill nor stroke the path would still be there and join the next shape.
  cairo_new_path(cr);
}

}  // namespace

bool CairoPainter::Paint(cairo_t* cr, cairo_surface_t* target, PangoLayout* layout, const DrawList& list) {
  DrawListReader reader;
  std::string error;
  if (!reader.Open(list.data(), list.size(), error)) return false;
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const int stride = cairo_image_surface_get_stride(target);
  int clips = 0;
  // A list without the camera's picture starts from a see-through screen.
  DrawListReader::Command c;
  const bool any = reader.Next(c);
  // The first command is read ahead to decide this, and the loop below then starts with that same
  // command. An empty list is cleared too.
  if (!any || c.op != DrawOp::CameraBackdrop) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  for (bool more = any; more; more = reader.Next(c)) {
    switch (c.op) {
      case DrawOp::CameraBackdrop: {
        cairo_surface_flush(target);
        backdrop_.Paint(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target)), stride, width, height,
                        c.As<BackdropCmd>());
        cairo_surface_mark_dirty(target);
        break;
      }
      case DrawOp::Quad: {
        const QuadCmd q = c.As<QuadCmd>();
        const AssetRef<Sprite>& sprite = list.sprite(q.image);
        // An image that is named but has no sprite skips the quad, while kNoImage goes on to the
        // painter.
        if (q.image != kNoImage && !sprite) break;
        cairo_surface_flush(target);
        quads_.Paint(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target)), stride, width, height, q,
                     sprite.get());
        cairo_surface_mark_dirty(target);
        break;
      }
      case DrawOp::Rect: {
        const RectCmd r = c.As<RectCmd>();
        SetMatrix(cr, r.m);
        RoundedRect(cr, r.x, r.y, r.width, r.height, r.radius);
        FillAndStroke(cr, r.fill, r.stroke, r.lineWidth);
        break;
      }
      case DrawOp::Ellipse: {
        const EllipseCmd e = c.As<EllipseCmd>();
        if (!(e.rx > 0) || !(e.ry > 0)) break;
        SetMatrix(cr, e.m);
        cairo_save(cr);
        cairo_translate(cr, e.cx, e.cy);
        // A circle of radius rx is squeezed into the ellipse: rx 40 and ry 10 scale y by 0.25. The
        // restore comes before the stroke so the outline keeps an even width; the path survives
        // it, not being part of the saved state.
        cairo_scale(cr, 1, e.ry / e.rx);
        cairo_arc(cr, 0, 0, e.rx, 0, 2 * G_PI);
        cairo_restore(cr);
        FillAndStroke(cr, e.fill, e.stroke, e.lineWidth);
        break;
      }
      case DrawOp::Lines: {
        const LinesCmd l = c.As<LinesCmd>();
        SetMatrix(cr, l.m);
        for (uint32_t i = 0; i < l.count; ++i) {
          const LineSegment s = c.ItemAt<LinesCmd, LineSegment>(i);
          cairo_move_to(cr, s.x0, s.y0);
          cairo_line_to(cr, s.x1, s.y1);
        }
        // All segments are stroked as one path, so a translucent colour does not build up where
        // they cross.
        FillAndStroke(cr, DrawColour{}, l.colour, l.lineWidth);
        break;
      }
      case DrawOp::Image: {
        const ImageCmd im = c.As<ImageCmd>();
        cairo_surface_t* s = sprites_.Get(list.sprite(im.image), Vec3(im.tint.r, im.tint.g, im.tint.b));
        if (s == nullptr || !(im.sw > 0) || !(im.sh > 0)) break;
        SetMatrix(cr, im.m);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, im.width, im.height);
        cairo_clip(cr);
        // The clip is set before this scale because it is in destination units. With width 200 and
        // sw 50 a source pixel covers 4 units, and the offset by -sx, -sy brings the source
        // region's corner to the origin.
        cairo_scale(cr, im.width / im.sw, im.height / im.sh);
        cairo_set_source_surface(cr, s, -im.sx, -im.sy);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, im.tint.a);
        cairo_restore(cr);
        break;
      }
      case DrawOp::Text: {
        const TextCmd t = c.As<TextCmd>();
        SetMatrix(cr, t.m);
        PangoTextMeasure::SetFont(layout, TextStyle{t.size, t.font == DrawFont::Bold});
        pango_layout_set_width(layout, -1);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        SetColour(cr, t.colour);
        for (uint32_t i = 0; i < t.lineCount; ++i) {
          const TextRun run = c.ItemAt<TextCmd, TextRun>(i);
          const std::string_view text = reader.String(run.text, run.length);
          if (text.empty()) continue;
          pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
          pango_cairo_update_layout(cr, layout);
          cairo_move_to(cr, run.x, run.baseline);
          pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
        }
        cairo_new_path(cr);
        break;
      }
      case DrawOp::ClipPush: {
        const ClipCmd k = c.As<ClipCmd>();
        cairo_save(cr);
        SetMatrix(cr, k.m);
        cairo_rectangle(cr, k.x, k.y, k.width, k.height);
        // Cairo stores path points already transformed, so resetting the matrix here does not move
        // the clip rectangle.
        cairo_identity_matrix(cr);
        cairo_clip(cr);
        ++clips;
        break;
      }
      case DrawOp::ClipPop:
        // A pop without a push is ignored, as an unmatched restore would put cr into an error
        // state.
        if (clips > 0) {
          cairo_restore(cr);
          --clips;
        }
        break;
    }
  }
  // Clips left open by the list are undone here, so none reaches the caller's next drawing.
  for (; clips > 0; --clips) cairo_restore(cr);
  cairo_identity_matrix(cr);
  return true;
}

}  // namespace rada
