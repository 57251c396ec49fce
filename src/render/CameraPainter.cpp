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

// The same for a packed texel (alpha in the top byte).
inline uint32_t BlendPacked(uint32_t dst, uint32_t texel) {
  const uint8_t rgba[4] = {static_cast<uint8_t>(texel >> 16), static_cast<uint8_t>(texel >> 8),
                           static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 24)};
  return Blend(dst, rgba);
}

}  // namespace

CameraPainter::CameraPainter(int width, int height)
    : width_(width), height_(height), grain_(kNoiseTile), sky_(kSkySteps) {
  // A fixed grain: the same on every frame, as a still camera's noise floor looks. Each value
  // is 0..12 on every channel, added to a colour table kept 6 below its colours, so the sum
  // never carries from one channel into the next.
  uint32_t s = 0x9E3779B9u;
  for (uint32_t& n : grain_) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    n = (s % 13) * 0x010101u;
  }
  for (int i = 0; i < kSkySteps; ++i) {
    const float up = (static_cast<float>(i) + 0.5f) / kSkyScale - kSkyLow;
    int r, g, b;
    if (up >= 0) {
      // Sky: pale at the horizon, deeper blue above.
      const float t = std::min(up, 1.2f);
      r = static_cast<int>(205 - 110 * t), g = static_cast<int>(222 - 70 * t), b = 242 - static_cast<int>(10 * t);
    } else {
      // Ground: grass, darker toward the feet.
      const float t = std::min(-up, 1.5f);
      r = static_cast<int>(118 - 40 * t), g = static_cast<int>(150 - 45 * t), b = static_cast<int>(84 - 30 * t);
    }
    sky_[static_cast<size_t>(i)] =
        Pack(std::clamp(r, 6, 243) - 6, std::clamp(g, 6, 243) - 6, std::clamp(b, 6, 243) - 6);
  }
}

int CameraPainter::SkyIndex(float up) {
  const float i = (up + kSkyLow) * kSkyScale;
  if (!(i > 0)) return 0;
  return std::min(static_cast<int>(i), kSkySteps - 1);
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
  const float dyx = rays.dx.y;
  // The world height of a pixel's ray is linear on the screen: above zero it sees sky. A row
  // whose rays all fall in one step of the colour table is one colour plus grain.
  for (int py = 0; py < height_; ++py) {
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(py) * stride);
    const float up0 = rays.base.y + rays.dy.y * static_cast<float>(py);
    const uint32_t* grain =
        grain_.data() + (static_cast<size_t>(py) * 7919) % (kNoiseTile - static_cast<size_t>(width_));
    const int first = SkyIndex(up0), last = SkyIndex(up0 + dyx * static_cast<float>(width_ - 1));
    if (first == last) {
      const uint32_t c = sky_[static_cast<size_t>(first)];
      for (int px = 0; px < width_; ++px) row[px] = c + grain[px];
      continue;
    }
    for (int px = 0; px < width_; ++px) {
      row[px] = sky_[static_cast<size_t>(SkyIndex(up0 + dyx * static_cast<float>(px)))] + grain[px];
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
  const float k = glm::dot(toOrigin, normal);  // a ray d meets the plane at t = k / (d.n)
  if (k == 0) return;                          // the camera lies in the picture's plane
  const float sign = k > 0 ? 1.0f : -1.0f;
  // Rows where the rectangle lies: the box round its corners, or all rows when a corner is
  // behind the camera.
  int y0 = 0, y1 = height_;
  bool allInFront = true;
  float minY = 1e30f, maxY = -1e30f;
  for (float a : {-0.5f, 0.5f}) {
    for (float b : {-0.5f, 0.5f}) {
      const Vec3 p = Project(view, q.centre + q.across * a + q.up * b);
      if (p.z <= kNear) allInFront = false;
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  if (allInFront) {
    y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, height_);
    y1 = std::clamp(static_cast<int>(std::ceil(maxY)) + 1, 0, height_);
  }
  const Rays rays = MakeRays(view, width_, height_);
  // Along a row every quantity below is linear in the pixel's x, and with den = d.n of the
  // sign of k (the hit in front of the camera):
  //   u = (k (d.across) - oa den) / (den |across|^2),  v = -(k (d.up) - ou den) / (den |up|^2).
  // Each bound (t > near, 0 <= u < 1, 0 <= v < 1) is then a half-line of x: the row's span is
  // their intersection, and only its pixels are visited.
  const float oa = glm::dot(toOrigin, q.across);
  const float ou = glm::dot(toOrigin, q.up);
  const float stepDen = glm::dot(rays.dx, normal);
  const float stepA = glm::dot(rays.dx, q.across);
  const float stepU = glm::dot(rays.dx, q.up);
  const uint8_t solid[4] = {static_cast<uint8_t>(std::clamp(q.colour.r, 0.0f, 1.0f) * 255),
                            static_cast<uint8_t>(std::clamp(q.colour.g, 0.0f, 1.0f) * 255),
                            static_cast<uint8_t>(std::clamp(q.colour.b, 0.0f, 1.0f) * 255),
                            static_cast<uint8_t>(std::clamp(q.colour.a, 0.0f, 1.0f) * 255)};
  const int sw = q.sprite != nullptr ? q.sprite->width : 1;
  const int sh = q.sprite != nullptr ? q.sprite->height : 1;
  if (q.sprite != nullptr) {
    // The picture as packed pixels (alpha in the top byte, colours not multiplied by it).
    const size_t n = static_cast<size_t>(sw) * static_cast<size_t>(sh);
    if (q.sprite->pixels.size() < n * 4) return;
    texels_.resize(n);
    const uint8_t* src = q.sprite->pixels.data();
    for (size_t i = 0; i < n; ++i) {
      texels_[i] = (static_cast<uint32_t>(src[i * 4 + 3]) << 24) | (static_cast<uint32_t>(src[i * 4]) << 16) |
                   (static_cast<uint32_t>(src[i * 4 + 1]) << 8) | src[i * 4 + 2];
    }
  }
  for (int py = y0; py < y1; ++py) {
    const Vec3 d0 = rays.base + rays.dy * static_cast<float>(py);
    const float den0 = glm::dot(d0, normal);
    const float da0 = glm::dot(d0, q.across);
    const float du0 = glm::dot(d0, q.up);
    // Keeps x where f0 + f1 x > 0 (or >= 0).
    float lo = 0, hi = static_cast<float>(width_);
    auto keep = [&](float f0, float f1) {
      if (f1 == 0) {
        if (!(f0 > 0)) hi = -1;
        return;
      }
      const float root = -f0 / f1;
      if (f1 > 0) {
        lo = std::max(lo, root);
      } else {
        hi = std::min(hi, root);
      }
    };
    keep(sign * den0, sign * stepDen);                                      // in front
    keep(sign * (k - kNear * den0), -sign * kNear * stepDen);               // past the near bound
    keep(sign * (k * da0 - oa * den0), sign * (k * stepA - oa * stepDen));  // u >= 0
    keep(-sign * (k * da0 - (oa + acrossLen2) * den0),
         -sign * (k * stepA - (oa + acrossLen2) * stepDen));                  // u < 1
    keep(-sign * (k * du0 - ou * den0), -sign * (k * stepU - ou * stepDen));  // v >= 0
    keep(sign * (k * du0 - ou * den0 + upLen2 * den0),
         sign * (k * stepU - ou * stepDen + upLen2 * stepDen));  // v < 1
    const int x0 = std::max(0, static_cast<int>(std::ceil(lo)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(hi)));
    if (x0 >= x1) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(py) * stride);
    const float invA = 1.0f / acrossLen2, invU = 1.0f / upLen2;
    if (q.sprite == nullptr) {
      for (int px = x0; px < x1; ++px) row[px] = Blend(row[px], solid);
      continue;
    }
    // Exact texture coordinates every kSpan pixels, straight steps between: the error is far
    // below a texel at any distance the camera sees a picture from.
    constexpr int kSpan = 16;
    auto uvAt = [&](float fx, float& u, float& v) {
      const float inv = 1.0f / (den0 + stepDen * fx);
      u = (k * (da0 + stepA * fx) * inv - oa) * invA * static_cast<float>(sw);
      v = -(k * (du0 + stepU * fx) * inv - ou) * invU * static_cast<float>(sh);
    };
    float u, v;
    uvAt(static_cast<float>(x0) + 0.5f, u, v);
    for (int px = x0; px < x1;) {
      const int end = std::min(x1, px + kSpan);
      float u1, v1;
      uvAt(static_cast<float>(end) + 0.5f, u1, v1);
      const float du = (u1 - u) / static_cast<float>(end - px), dv = (v1 - v) / static_cast<float>(end - px);
      for (; px < end; ++px, u += du, v += dv) {
        const int sx = std::clamp(static_cast<int>(u), 0, sw - 1);
        const int sy = std::clamp(static_cast<int>(v), 0, sh - 1);
        const uint32_t texel = texels_[static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx)];
        row[px] = texel >= 0xFF000000u ? texel : BlendPacked(row[px], texel);
      }
      u = u1, v = v1;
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
