#include "render/CameraPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scene/ContentSprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

constexpr int kNoiseTile = 1 << 16;
constexpr float kNear = 0.05f;  // metres: nearer than this nothing is drawn

// The camera's ray through a pixel's centre is base + px * dx + py * dy (world directions,
// pixels from the top-left corner).
struct Rays {
  Vec3 base, dx, dy;
};

Rays MakeRays(const CameraView& view, int width, int height) {
  const float tanHalf = std::tan(view.fieldOfView * 0.5f * kDegToRad);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Vec3 right = Right(view.rotation) * (tanHalf * aspect);
  const Vec3 up = Up(view.rotation) * tanHalf;
  const Vec3 fwd = Forward(view.rotation);
  Rays r;
  // nx = (px + 0.5) / w * 2 - 1, ny = 1 - (py + 0.5) / h * 2
  r.dx = right * (2.0f / static_cast<float>(width));
  r.dy = -up * (2.0f / static_cast<float>(height));
  r.base = fwd + right * (1.0f / static_cast<float>(width) - 1.0f) + up * (1.0f - 1.0f / static_cast<float>(height));
  return r;
}

inline uint32_t Pack(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
         (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}

// Over-blends an unpremultiplied RGBA colour onto an opaque ARGB32 pixel.
inline uint32_t Blend(uint32_t dst, const uint8_t* rgba) {
  const uint32_t a = rgba[3];
  if (a == 255) return Pack(rgba[0], rgba[1], rgba[2]);
  if (a == 0) return dst;
  const uint32_t ia = 255 - a;
  const uint32_t r = (rgba[0] * a + ((dst >> 16) & 0xFF) * ia) / 255;
  const uint32_t g = (rgba[1] * a + ((dst >> 8) & 0xFF) * ia) / 255;
  const uint32_t b = (rgba[2] * a + (dst & 0xFF) * ia) / 255;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

CameraPainter::CameraPainter(int width, int height) : width_(width), height_(height), noise_(kNoiseTile) {
  // A fixed grain: the same on every frame, as a still camera's noise floor looks.
  uint32_t s = 0x9E3779B9u;
  for (int8_t& n : noise_) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    n = static_cast<int8_t>(static_cast<int>(s % 13) - 6);
  }
}

Vec3 CameraPainter::Project(const CameraView& view, Vec3 world) const {
  const Vec3 local = glm::inverse(view.rotation) * (world - view.position);
  const float tanHalf = std::tan(view.fieldOfView * 0.5f * kDegToRad);
  const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  const float depth = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
  const float nx = local.x / (depth * tanHalf * aspect);
  const float ny = local.y / (depth * tanHalf);
  return Vec3((nx + 1) * 0.5f * static_cast<float>(width_), (1 - ny) * 0.5f * static_cast<float>(height_), local.z);
}

void CameraPainter::PaintBackground(uint32_t* pixels, int stride, const CameraView& view) {
  const Rays rays = MakeRays(view, width_, height_);
  // The world height of a pixel's ray is linear on the screen: above zero it sees sky.
  for (int py = 0; py < height_; ++py) {
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(py) * stride);
    const Vec3 start = rays.base + rays.dy * static_cast<float>(py);
    const float dyx = rays.dx.y;
    const int8_t* grain = noise_.data() + (static_cast<size_t>(py) * 7919) % (kNoiseTile - static_cast<size_t>(width_));
    for (int px = 0; px < width_; ++px) {
      const float up = start.y + dyx * static_cast<float>(px);
      const int n = grain[px];
      if (up >= 0) {
        // Sky: pale at the horizon, deeper blue above.
        const float t = std::min(up, 1.2f);
        row[px] = Pack(static_cast<int>(205 - 110 * t) + n, static_cast<int>(222 - 70 * t) + n,
                       242 - static_cast<int>(10 * t) + n);
      } else {
        // Ground: grass, darker close to the feet.
        const float t = std::min(-up, 1.5f);
        row[px] = Pack(static_cast<int>(118 - 40 * t) + n, static_cast<int>(150 - 45 * t) + n,
                       static_cast<int>(84 - 30 * t) + n);
      }
    }
  }
}

void CameraPainter::PaintQuad(uint32_t* pixels, int stride, const CameraView& view, const Quad& q) {
  const Vec3 normal = glm::cross(q.across, q.up);
  const float acrossLen2 = glm::dot(q.across, q.across);
  const float upLen2 = glm::dot(q.up, q.up);
  if (!(acrossLen2 > 0) || !(upLen2 > 0) || !(glm::dot(normal, normal) > 0)) return;
  // Corner 0 is the top-left of the picture (u to the right, v downward, both 0..1).
  const Vec3 origin = q.centre - q.across * 0.5f + q.up * 0.5f;
  const Vec3 toOrigin = origin - view.position;
  const float k = glm::dot(toOrigin, normal);  // hit distance t = k / dot(ray, normal)
  // Where the rectangle lies on the screen: the box round its corners, or the whole screen when
  // a corner is behind the camera.
  int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
  bool allInFront = true;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (float a : {-0.5f, 0.5f}) {
    for (float b : {-0.5f, 0.5f}) {
      const Vec3 p = Project(view, q.centre + q.across * a + q.up * b);
      if (p.z <= kNear) allInFront = false;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  if (allInFront) {
    x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, width_);
    x1 = std::clamp(static_cast<int>(std::ceil(maxX)) + 1, 0, width_);
    y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, height_);
    y1 = std::clamp(static_cast<int>(std::ceil(maxY)) + 1, 0, height_);
  }
  if (x0 >= x1 || y0 >= y1) return;
  const Rays rays = MakeRays(view, width_, height_);
  // For a ray d: t = k / (d.n); the hit minus the origin is t d - toOrigin, so
  // u = (k (d.across) - (toOrigin.across)(d.n)) / ((d.n) |across|^2), and v likewise along -up.
  const float oa = glm::dot(toOrigin, q.across);
  const float ou = glm::dot(toOrigin, q.up);
  uint8_t solid[4] = {static_cast<uint8_t>(std::clamp(q.colour.r, 0.0f, 1.0f) * 255),
                      static_cast<uint8_t>(std::clamp(q.colour.g, 0.0f, 1.0f) * 255),
                      static_cast<uint8_t>(std::clamp(q.colour.b, 0.0f, 1.0f) * 255),
                      static_cast<uint8_t>(std::clamp(q.colour.a, 0.0f, 1.0f) * 255)};
  const int sw = q.sprite != nullptr ? q.sprite->width : 1;
  const int sh = q.sprite != nullptr ? q.sprite->height : 1;
  for (int py = y0; py < y1; ++py) {
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(py) * stride);
    const Vec3 d0 = rays.base + rays.dy * static_cast<float>(py) + rays.dx * static_cast<float>(x0);
    float den = glm::dot(d0, normal);
    float da = glm::dot(d0, q.across);
    float du = glm::dot(d0, q.up);
    const float stepDen = glm::dot(rays.dx, normal);
    const float stepA = glm::dot(rays.dx, q.across);
    const float stepU = glm::dot(rays.dx, q.up);
    for (int px = x0; px < x1; ++px, den += stepDen, da += stepA, du += stepU) {
      if (den == 0) continue;
      const float t = k / den;
      if (!(t > kNear)) continue;
      const float u = (k * da - oa * den) / (den * acrossLen2);
      const float v = -(k * du - ou * den) / (den * upLen2);
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
      if (q.sprite == nullptr) {
        row[px] = Blend(row[px], solid);
        continue;
      }
      const int sx = std::min(static_cast<int>(u * static_cast<float>(sw)), sw - 1);
      const int sy = std::min(static_cast<int>(v * static_cast<float>(sh)), sh - 1);
      row[px] = Blend(row[px], q.sprite->pixels.data() + (static_cast<size_t>(sy) * sw + sx) * 4);
    }
  }
}

void CameraPainter::PaintLabel(cairo_t* cr, PangoLayout* layout, const CameraView& view, const Quad& q) {
  const Vec3 top = Project(view, q.centre + q.up * 0.5f);
  const Vec3 bottom = Project(view, q.centre - q.up * 0.5f);
  const Vec3 centre = Project(view, q.centre);
  if (top.z <= kNear || bottom.z <= kNear) return;
  const double size = std::clamp(std::abs(bottom.y - top.y) / 12.0, 10.0, 120.0);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, -1);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, q.label.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_move_to(cr, centre.x - w / 2.0, centre.y - h / 2.0);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 1);
  pango_cairo_update_layout(cr, layout);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

void CameraPainter::PaintSurface(cairo_t* cr, const CameraView& view, float height) {
  // A detected surface shows as a dotted grid of 4 x 4 metres ahead of the camera.
  Vec3 fwd = Forward(view.rotation);
  fwd.y = 0;
  if (glm::dot(fwd, fwd) < 1e-6f) fwd = Vec3(0, 0, 1);
  fwd = glm::normalize(fwd);
  const Vec3 side(fwd.z, 0, -fwd.x);
  const Vec3 centre(view.position.x + fwd.x * 2.5f, height, view.position.z + fwd.z * 2.5f);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_set_line_width(cr, 3);
  for (int i = 0; i <= 8; ++i) {
    const float f = -2.0f + 0.5f * static_cast<float>(i);
    for (int axis = 0; axis < 2; ++axis) {
      const Vec3 a = axis == 0 ? centre + side * f - fwd * 2.0f : centre + fwd * f - side * 2.0f;
      const Vec3 b = axis == 0 ? centre + side * f + fwd * 2.0f : centre + fwd * f + side * 2.0f;
      const Vec3 pa = Project(view, a), pb = Project(view, b);
      if (pa.z <= kNear || pb.z <= kNear) continue;
      cairo_move_to(cr, pa.x, pa.y);
      cairo_line_to(cr, pb.x, pb.y);
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

namespace {

// The object lies on a canvas: it or an ancestor has a rectangle, or its root is the canvas.
bool OnCanvas(const GameObject& object) {
  const GameObject* o = &object;
  for (; o != nullptr; o = o->parent()) {
    if (o->GetComponent<RectTransform>() != nullptr) return true;
    if (o->parent() == nullptr) return o->tag() == "Canvas";
  }
  return false;
}

// The opacity the canvas groups on the object and above it give it.
float GroupAlpha(const GameObject& object) {
  float alpha = 1;
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    const CanvasGroup* g = o->GetComponent<CanvasGroup>();
    if (g != nullptr && g->enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
  }
  return alpha;
}

}  // namespace

void CameraPainter::PaintWorldTexts(cairo_t* cr, PangoLayout* layout, const Scene& scene, const CameraView& view) {
  constexpr double kPadding = 24;    // pixels around the text
  constexpr double kMaxWidth = 760;  // pixels: longer lines wrap
  for (const auto& object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyPending()) continue;
    const Text* text = object->GetComponent<Text>();
    if (text == nullptr || !text->enabled() || text->text.empty() || text->fontSize <= 0) continue;
    if (OnCanvas(*object)) continue;
    const float alpha = GroupAlpha(*object);
    if (!(alpha > 0)) continue;
    const Vec3 at = Project(view, object->transform().position());
    if (at.z <= kNear) continue;
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, text->fontSize * 1.5 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, static_cast<int>(kMaxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text->text.c_str(), static_cast<int>(text->text.size()));
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double w = logical.width + 2 * kPadding, h = logical.height + 2 * kPadding;
    // The bubble sits above its point, kept on the screen.
    const double x = std::clamp(at.x - w / 2, 8.0, std::max(8.0, width_ - w - 8));
    const double y = std::clamp(at.y - h, 8.0, std::max(8.0, height_ - h - 8));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const double r = 28;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.94 * alpha);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.25, alpha);
    cairo_stroke(cr);
    const Vec4 c = text->color;
    cairo_set_source_rgba(cr, std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                          std::clamp(c.a, 0.0f, 1.0f) * alpha);
    // A wrapped layout is as wide as its wrap width; its lines are centred within it.
    cairo_move_to(cr, x + kPadding - logical.x, y + kPadding);
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
  }
}

void CameraPainter::Paint(cairo_t* cr, cairo_surface_t* target, PangoLayout* layout, const Scene& scene,
                          const CameraView& view) {
  cairo_surface_flush(target);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
  const int stride = cairo_image_surface_get_stride(target);
  PaintBackground(pixels, stride, view);
  cairo_surface_mark_dirty(target);
  for (float h : view.surfaces) PaintSurface(cr, view, h);
  cairo_surface_flush(target);

  quads_.clear();
  for (const WorldPicture& p : view.pictures) {
    Quad q;
    q.centre = p.position;
    const float aspect = p.image && p.image->width > 0 ? static_cast<float>(p.image->height) / p.image->width : 1.0f;
    q.across = Right(p.rotation) * p.width;
    q.up = Up(p.rotation) * (p.width * aspect);
    q.sprite = p.image ? p.image.get() : nullptr;
    q.colour = Vec4(0.95f, 0.95f, 0.92f, 1);
    if (!p.image) q.label = p.name;
    quads_.push_back(q);
  }
  // The placed content: every active object with a content picture, standing upright and
  // turned toward the camera.
  Vec3 across = Right(view.rotation);
  across.y = 0;
  across = glm::dot(across, across) > 1e-6f ? glm::normalize(across) : Vec3(1, 0, 0);
  for (const auto& object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyPending()) continue;
    for (const auto& c : object->components()) {
      const auto* content = dynamic_cast<const ContentSprite*>(c.get());
      if (content == nullptr || !content->enabled()) continue;
      const float h = content->height > 0 ? content->height : 1.6f;
      const Sprite* s = content->sprite ? content->sprite.get() : nullptr;
      const float aspect = s != nullptr && s->height > 0 ? static_cast<float>(s->width) / s->height : 0.5f;
      Quad q;
      q.up = Vec3(0, h, 0);
      q.across = across * (h * aspect);
      q.centre = object->transform().position() + Vec3(0, h * 0.5f, 0);
      q.sprite = s;
      q.colour = Vec4(0.55f, 0.6f, 0.72f, 0.9f);
      if (s == nullptr) q.label = content->label.empty() ? object->name() : content->label;
      quads_.push_back(q);
    }
  }
  // Far things first, so nearer ones cover them.
  for (Quad& q : quads_) q.distance = glm::length(q.centre - view.position);
  std::stable_sort(quads_.begin(), quads_.end(), [](const Quad& a, const Quad& b) { return a.distance > b.distance; });
  for (const Quad& q : quads_) {
    PaintQuad(pixels, stride, view, q);
    if (!q.label.empty()) {
      cairo_surface_mark_dirty(target);
      PaintLabel(cr, layout, view, q);
      cairo_surface_flush(target);
    }
  }
  cairo_surface_mark_dirty(target);
  PaintWorldTexts(cr, layout, scene, view);
}

}  // namespace rada
