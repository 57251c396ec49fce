/*
 * Paints a scene's UI in one depth-first walk: Paint starts at the roots, PaintObject draws an
 * object and then its children over it, and PaintText handles lettering. Opacity and canvas
 * membership travel down the walk as arguments, so siblings don't affect each other. The cairo
 * context and the Pango layout are shared by the whole walk, so each element sets its own matrix
 * and each text its own font, width and alignment before drawing.
 */
#include "render/HudPainter.h"

#include <algorithm>

#include "platform/scene/ContentSprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

double Clamp01(float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); }

// Both alphas are clamped before they are multiplied, so an excess in one can't offset the other:
// a colour alpha of 2 at opacity 0.5 gives 0.5, not 1.
void SetColour(cairo_t* cr, Vec4 c, float alpha) {
  cairo_set_source_rgba(cr, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a) * Clamp01(alpha));
}

void RoundedRect(cairo_t* cr, const Rect& r, double radius) {
  // Corners take at most half the shorter side, or the arcs would overlap: radius 18 on a key 20
  // high becomes 10.
  radius = std::min({radius, r.width / 2.0, r.height / 2.0});
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  // Without a fresh sub-path, cairo_arc would first draw a line from any current point to the
  // first corner.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, x + radius, y + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

PangoAlignment Horizontal(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return PANGO_ALIGN_LEFT;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return PANGO_ALIGN_CENTER;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

// 0 top, 0.5 middle, 1 bottom.
double Vertical(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return 0.5;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return 1;
  }
  return 0;
}

// Presence alone counts here; whether an image, slider or text is enabled is tested where it is
// drawn.
bool HasUi(const GameObject& o) {
  return o.GetComponent<Text>() != nullptr || o.GetComponent<Image>() != nullptr ||
         o.GetComponent<Slider>() != nullptr || o.GetComponent<Button>() != nullptr;
}

}  // namespace

void HudPainter::SetElementMatrix(cairo_t* cr, const GameObject& object) {
  // Canvas units are screen pixels with y up; the surface has y down.
  const Mat4 m = object.transform().localToWorld();
  cairo_matrix_t matrix;
  // The y row is negated and its offset taken from the surface height: at height 1080, an element
  // at y 100 lands at 980. Setting the matrix replaces the current one, so nothing accumulates
  // from the parent's drawing.
  cairo_matrix_init(&matrix, m[0][0], -m[0][1], m[1][0], -m[1][1], m[3][0], height_ - m[3][1]);
  cairo_set_matrix(cr, &matrix);
}

void HudPainter::PaintText(cairo_t* cr, PangoLayout* layout, const GameObject& object, const Text& text,
                           const RectTransform* rect, float alpha) {
  if (text.text.empty() || text.fontSize <= 0) return;
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
  // An absolute size is in device units, not points, so font resolution doesn't scale it; Pango
  // counts in 1/PANGO_SCALE of a unit.
  pango_font_description_set_absolute_size(font, static_cast<double>(text.fontSize) * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  const bool boxed = rect != nullptr && rect->size.x > 0 && rect->size.y > 0;
  const Rect r = boxed ? rect->rect() : Rect{};
  // A width of -1 turns wrapping off. It has to be set each time, as the layout still holds the
  // previous text's width.
  pango_layout_set_width(layout, boxed && text.wrap ? static_cast<int>(r.width * PANGO_SCALE) : -1);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, boxed ? Horizontal(text.alignment) : PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, text.text.c_str(), static_cast<int>(text.text.size()));
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);

  SetElementMatrix(cr, object);
  // From here on y runs down from the rectangle's top-left corner.
  cairo_translate(cr, r.x, r.y + r.height);
  // The element matrix mirrors y, which would draw letters upside down; this second flip sets them
  // upright.
  cairo_scale(cr, 1, -1);
  double x = 0, y = 0;
  if (boxed) {
    // The spare height is shared out by the anchor: text 40 high in a rectangle of 100 starts at
    // 0, 30 or 60. Text taller than the rectangle gives a negative y unless anchored at the top.
    y = (r.height - logical.height) * Vertical(text.alignment);
    if (!text.wrap) {
      // An unwrapped line is placed by its own width.
      const PangoAlignment h = Horizontal(text.alignment);
      x = h == PANGO_ALIGN_LEFT     ? 0
          : h == PANGO_ALIGN_CENTER ? (r.width - logical.width) / 2.0
                                    : r.width - logical.width;
      // The logical box may not start at the layout's origin, so its offset is taken off to put
      // the visible line where it was computed.
      x -= logical.x;
    }
  } else {
    // No rectangle: centred on the element's position.
    x = -logical.width / 2.0 - logical.x;
    y = -logical.height / 2.0;
  }
  // The matrix has changed since the layout was last used, and Pango must be told before it draws.
  pango_cairo_update_layout(cr, layout);
  // A text without a rectangle of its own gets its outline round its letters.
  if (const Outline* outline = object.GetComponent<Outline>(); !boxed && outline != nullptr && outline->enabled()) {
    SetColour(cr, outline->effectColor, alpha);
    // The distance has y up while this space has y down. A distance of (2, -2) puts copies at (2,
    // 2), (-2, 2), (2, -2) and (-2, -2).
    const double dx = outline->effectDistance.x, dy = -outline->effectDistance.y;
    for (auto [ox, oy] : {std::pair{dx, dy}, std::pair{-dx, dy}, std::pair{dx, -dy}, std::pair{-dx, -dy}}) {
      cairo_move_to(cr, x + ox, y + oy);
      pango_cairo_show_layout(cr, layout);
    }
  }
  // The letters go on last, covering the middle of the outline copies.
  SetColour(cr, text.color, alpha);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

void HudPainter::PaintObject(cairo_t* cr, PangoLayout* layout, const GameObject& object, float alpha,
                             bool underCanvas) {
  // Returning here drops the children too, as they are reached only through this call.
  if (!object.activeInHierarchy() || object.destroyPending()) return;
  // AR content lives in the camera view, not on the canvas.
  if (object.GetComponent<ContentSprite>() != nullptr) return;
  if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group != nullptr && group->enabled()) {
    // Nested groups multiply: 0.5 inside 0.5 paints at 0.25. A disabled group leaves the opacity
    // as it was.
    alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  // Written as a negation so that NaN is turned away as well.
  if (!(alpha > 0)) return;  // nothing below a transparent group shows
  const RectTransform* rect = object.GetComponent<RectTransform>();
  // Once true, this stays true for all descendants, even those without a rectangle.
  underCanvas = underCanvas || rect != nullptr;

  if (underCanvas && HasUi(object)) {
    const bool boxed = rect != nullptr && rect->size.x > 0 && rect->size.y > 0;
    const Rect r = boxed ? rect->rect() : Rect{};
    const Image* image = object.GetComponent<Image>();
    const Button* button = object.GetComponent<Button>();
    const Slider* slider = object.GetComponent<Slider>();
    const Outline* outline = object.GetComponent<Outline>();
    SetElementMatrix(cr, object);
    if (image != nullptr && image->enabled() && boxed) {
      // The tint goes into the sprite lookup without its alpha, which is applied when painting. A
      // null surface falls back to a flat rectangle in the image's colour.
      cairo_surface_t* s = sprites_.Get(image->sprite, Vec3(image->color));
      if (s != nullptr) {
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        const double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
        cairo_translate(cr, r.x, r.y + r.height);
        // Stretches the picture to the rectangle, with y negated because image rows run downwards:
        // 64 pixels across a width of 128 scale by 2.
        cairo_scale(cr, r.width / sw, -r.height / sh);
        cairo_set_source_surface(cr, s, 0, 0);
        // The filter belongs to the pattern that setting the source just created, so it can't be
        // set earlier.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, Clamp01(image->color.a) * Clamp01(alpha));
        cairo_restore(cr);
      } else {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        SetColour(cr, image->color, alpha);
        cairo_fill(cr);
      }
    } else if (button != nullptr && boxed) {
      // A button without a picture of its own: a plain rounded key.
      RoundedRect(cr, r, 18);
      // A button whose image is disabled comes here too. Dimming darkens the fill but leaves its
      // opacity and the border alone.
      const double dim = button->interactable ? 1.0 : 0.6;
      cairo_set_source_rgba(cr, 0.97 * dim, 0.97 * dim, 0.99 * dim, 0.95 * Clamp01(alpha));
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 3);
      cairo_set_source_rgba(cr, 0.16, 0.35, 0.65, Clamp01(alpha));
      cairo_stroke(cr);
    }
    // An outline frames the element's rectangle in its effect colour (a puzzle slot turns red
    // for a wrong answer), as thick as its effect distance.
    if (outline != nullptr && outline->enabled() && boxed) {
      const double w = std::max({std::abs(outline->effectDistance.x), std::abs(outline->effectDistance.y), 1.0f});
      // A stroke straddles its path, so the path lies half a width outside: at w = 4 the frame
      // covers 0 to 4 units beyond the rectangle and none of its inside.
      cairo_rectangle(cr, r.x - w / 2, r.y - w / 2, r.width + w, r.height + w);
      cairo_set_line_width(cr, w);
      SetColour(cr, outline->effectColor, alpha);
      cairo_stroke(cr);
    }
    if (slider != nullptr && slider->enabled() && boxed) {
      const double fill = std::clamp(static_cast<double>(slider->normalizedValue()), 0.0, 1.0);
      // The track is the middle 40% of the height: 15 to 35 in a slider 50 high.
      const Rect track{r.x, r.y + r.height * 0.3f, r.width, r.height * 0.4f};
      RoundedRect(cr, track, track.height / 2);
      cairo_set_source_rgba(cr, 0.2, 0.2, 0.22, 0.7 * Clamp01(alpha));
      cairo_fill(cr);
      if (fill > 0) {
        RoundedRect(cr, Rect{track.x, track.y, static_cast<float>(track.width * fill), track.height}, track.height / 2);
        cairo_set_source_rgba(cr, 0.22, 0.62, 0.3, Clamp01(alpha));
        cairo_fill(cr);
      }
      // The knob is centred on the end of the fill, so at 0 and 1 half of it reaches past the
      // rectangle.
      cairo_arc(cr, r.x + r.width * fill, r.y + r.height / 2, r.height / 2, 0, 2 * G_PI);
      cairo_set_source_rgba(cr, 0.98, 0.98, 0.98, Clamp01(alpha));
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 2);
      cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, Clamp01(alpha));
      cairo_stroke(cr);
    }
    if (const Text* text = object.GetComponent<Text>(); text != nullptr && text->enabled()) {
      PaintText(cr, layout, object, *text, rect, alpha);
    }
  }

  // A scroll view shows its content only inside its own rectangle.
  const ScrollRect* scroll = object.GetComponent<ScrollRect>();
  const bool clip = scroll != nullptr && rect != nullptr;
  if (clip) {
    // The saved state bounds the clip to this subtree; a nested scroll view narrows it further.
    cairo_save(cr);
    SetElementMatrix(cr, object);
    const Rect r = rect->rect();
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    // Cairo transformed the rectangle's points as they were added, so resetting the matrix doesn't
    // move the clip.
    cairo_identity_matrix(cr);
    cairo_clip(cr);
  }
  for (const GameObject* child : object.children()) PaintObject(cr, layout, *child, alpha, underCanvas);
  if (clip) cairo_restore(cr);
}

void HudPainter::Paint(cairo_t* cr, PangoLayout* layout, const Scene& scene) {
  for (const auto& object : scene.objects()) {
    // Children are painted through their parents; taking them here as well would draw them twice.
    if (object->parent() != nullptr) continue;
    // The canvas's own children lie on it whether or not they carry rectangles.
    PaintObject(cr, layout, *object, 1.0f, object->tag() == "Canvas");
  }
  cairo_identity_matrix(cr);
}

}  // namespace rada
