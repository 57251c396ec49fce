#include "render/draw/DrawListBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/scene/ContentSprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "render/draw/CameraProjection.h"

namespace rada {

namespace {

constexpr size_t kLayoutSlots = 256;  // a power of two
constexpr size_t kLayoutProbe = 4;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

DrawColour Colour(Vec4 c, float alpha) {
  return DrawColour{Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a) * Clamp01(alpha)};
}

DrawColour Rgba(float r, float g, float b, float a) { return DrawColour{r, g, b, a}; }

// m, then a translation by (tx, ty), then a scale by (sx, sy): the local frame of a box drawn
// from its corner.
Affine Then(const Affine& m, float tx, float ty, float sx, float sy) {
  return Affine{m.a * sx, m.b * sx, m.c * sy, m.d * sy, m.a * tx + m.c * ty + m.e, m.b * tx + m.d * ty + m.f};
}

TextAlign Horizontal(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return TextAlign::Left;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return TextAlign::Center;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return TextAlign::Right;
  }
  return TextAlign::Left;
}

// 0 top, 0.5 middle, 1 bottom.
float Vertical(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return 1;
  }
  return 0;
}

bool HasUi(const GameObject& o) {
  return o.GetComponent<Text>() != nullptr || o.GetComponent<Image>() != nullptr ||
         o.GetComponent<Slider>() != nullptr || o.GetComponent<Button>() != nullptr;
}

// A picture with all its pixels; one without draws as its colour.
bool Drawable(const AssetRef<Sprite>& s) {
  return s && s->width > 0 && s->height > 0 &&
         s->pixels.size() >= static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4;
}

// The object lies on a canvas: it or an ancestor has a rectangle, or its root is the canvas.
bool OnCanvas(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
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

RectCmd Box(const Affine& m, const Rect& r, float radius) {
  RectCmd c;
  c.m = m;
  c.x = r.x, c.y = r.y, c.width = r.width, c.height = r.height;
  c.radius = radius;
  return c;
}

}  // namespace

Affine DrawListBuilder::ElementMatrix(const GameObject& object) const {
  // Canvas units are screen pixels with y up; the list's y runs down.
  const Mat4 m = object.transform().localToWorld();
  return Affine{m[0][0], -m[0][1], m[1][0], -m[1][1], m[3][0], static_cast<float>(height_) - m[3][1]};
}

uint32_t DrawListBuilder::ImageOf(const AssetRef<Sprite>& sprite, DrawList& out) {
  std::string_view path = sprite->path;
  const std::string_view root = options.assetRoot;
  if (!root.empty() && path.size() > root.size() && path.substr(0, root.size()) == root) {
    const std::string_view rest = path.substr(root.size());
    if (rest.front() == '/') {
      path = rest.substr(1);
    } else if (root.back() == '/') {
      path = rest;
    }
  }
  return out.AddImage(sprite, path);
}

const TextLayout& DrawListBuilder::LayoutOf(std::string_view text, TextStyle style, float wrapWidth, TextAlign align) {
  if (layouts_.empty()) layouts_.resize(kLayoutSlots);
  const size_t hash = std::hash<std::string_view>{}(text) ^ (std::hash<float>{}(style.size) * 31) ^
                      (std::hash<float>{}(wrapWidth)*131) ^ (static_cast<size_t>(align) << 7) ^
                      static_cast<size_t>(style.bold);
  CachedLayout* victim = nullptr;
  for (size_t i = 0; i < kLayoutProbe; ++i) {
    CachedLayout& slot = layouts_[(hash + i) & (kLayoutSlots - 1)];
    if (slot.used && slot.text == text && slot.style.size == style.size && slot.style.bold == style.bold &&
        slot.wrapWidth == wrapWidth && slot.align == align) {
      return slot.layout;
    }
    if (victim == nullptr && !slot.used) victim = &slot;
  }
  // A full probe gives way in turn, so two texts that share slots do not evict each other
  // every frame.
  if (victim == nullptr) victim = &layouts_[(hash + (evictions_++ % kLayoutProbe)) & (kLayoutSlots - 1)];
  victim->used = true;
  victim->text.assign(text.data(), text.size());
  victim->style = style;
  victim->wrapWidth = wrapWidth;
  victim->align = align;
  measure_.Layout(victim->text, style, wrapWidth, align, victim->layout);
  return victim->layout;
}

void DrawListBuilder::AddTextLines(const Affine& m, float x, float y, std::string_view text, TextStyle style,
                                   DrawColour colour, const TextLayout& layout, DrawList& out) {
  runs_.clear();
  for (const TextLine& line : layout.lines) {
    if (line.start > text.size() || line.length > text.size() - line.start) continue;
    TextRun run;
    run.length = line.length;
    run.text = out.AddString(text.substr(line.start, line.length));
    run.x = x + line.x;
    run.baseline = y + line.baseline;
    runs_.push_back(run);
  }
  if (runs_.empty()) return;
  TextCmd c;
  c.m = m;
  c.size = style.size;
  c.font = style.bold ? DrawFont::Bold : DrawFont::Regular;
  c.colour = colour;
  out.AddText(c, runs_.data(), static_cast<uint32_t>(runs_.size()));
}

void DrawListBuilder::AddCanvasText(const GameObject& object, const Text& text, const RectTransform* rect, float alpha,
                                    DrawList& out) {
  if (text.text.empty() || text.fontSize <= 0) return;
  const TextStyle style{static_cast<float>(text.fontSize), false};
  const bool boxed = rect != nullptr && rect->size.x > 0 && rect->size.y > 0;
  const Rect r = boxed ? rect->rect() : Rect{};
  const TextAlign align = boxed ? Horizontal(text.alignment) : TextAlign::Center;
  const TextLayout& layout = LayoutOf(text.text, style, boxed && text.wrap ? r.width : 0, align);
  // From here on y runs down from the rectangle's top-left corner.
  const Affine m = Then(ElementMatrix(object), r.x, r.y + r.height, 1, -1);
  float x = 0, y = 0;
  if (boxed) {
    y = (r.height - layout.height) * Vertical(text.alignment);
    if (!text.wrap) {
      // An unwrapped line is placed by its own width.
      x = align == TextAlign::Left     ? 0
          : align == TextAlign::Center ? (r.width - layout.width) / 2
                                       : r.width - layout.width;
      x -= layout.x;
    }
  } else {
    // No rectangle: centred on the element's position.
    x = -layout.width / 2 - layout.x;
    y = -layout.height / 2;
  }
  // A text without a rectangle of its own gets its outline round its letters.
  if (const Outline* outline = object.GetComponent<Outline>(); !boxed && outline != nullptr && outline->enabled()) {
    const DrawColour c = Colour(outline->effectColor, alpha);
    const float dx = outline->effectDistance.x, dy = -outline->effectDistance.y;
    for (auto [ox, oy] : {std::pair{dx, dy}, std::pair{-dx, dy}, std::pair{dx, -dy}, std::pair{-dx, -dy}}) {
      AddTextLines(m, x + ox, y + oy, text.text, style, c, layout, out);
    }
  }
  AddTextLines(m, x, y, text.text, style, Colour(text.color, alpha), layout, out);
}

void DrawListBuilder::AddObject(const GameObject& object, float alpha, bool underCanvas, DrawList& out) {
  if (!object.activeInHierarchy() || object.destroyPending()) return;
  // AR content lives in the camera view, not on the canvas.
  if (object.GetComponent<ContentSprite>() != nullptr) return;
  if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group != nullptr && group->enabled()) {
    alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  if (!(alpha > 0)) return;  // nothing below a transparent group shows
  alpha = Clamp01(alpha);
  const RectTransform* rect = object.GetComponent<RectTransform>();
  underCanvas = underCanvas || rect != nullptr;

  if (underCanvas && HasUi(object)) {
    const bool boxed = rect != nullptr && rect->size.x > 0 && rect->size.y > 0;
    const Rect r = boxed ? rect->rect() : Rect{};
    const Image* image = object.GetComponent<Image>();
    const Button* button = object.GetComponent<Button>();
    const Slider* slider = object.GetComponent<Slider>();
    const Outline* outline = object.GetComponent<Outline>();
    const Affine m = ElementMatrix(object);
    if (image != nullptr && image->enabled() && boxed) {
      if (Drawable(image->sprite)) {
        ImageCmd c;
        c.m = Then(m, r.x, r.y + r.height, 1, -1);
        c.width = r.width, c.height = r.height;
        c.image = ImageOf(image->sprite, out);
        c.sw = static_cast<float>(image->sprite->width), c.sh = static_cast<float>(image->sprite->height);
        c.tint = Colour(image->color, alpha);
        out.AddImageCmd(c);
      } else {
        RectCmd c = Box(m, r, 0);
        c.fill = Colour(image->color, alpha);
        out.AddRect(c);
      }
    } else if (button != nullptr && boxed) {
      // A button without a picture of its own: a plain rounded key.
      RectCmd c = Box(m, r, 18);
      const float dim = button->interactable ? 1.0f : 0.6f;
      c.fill = Rgba(0.97f * dim, 0.97f * dim, 0.99f * dim, 0.95f * alpha);
      c.stroke = Rgba(0.16f, 0.35f, 0.65f, alpha);
      c.lineWidth = 3;
      out.AddRect(c);
    }
    // An outline frames the element's rectangle in its effect colour (a puzzle slot turns red
    // for a wrong answer), as thick as its effect distance.
    if (outline != nullptr && outline->enabled() && boxed) {
      const float w = std::max({std::abs(outline->effectDistance.x), std::abs(outline->effectDistance.y), 1.0f});
      RectCmd c = Box(m, Rect{r.x - w / 2, r.y - w / 2, r.width + w, r.height + w}, 0);
      c.stroke = Colour(outline->effectColor, alpha);
      c.lineWidth = w;
      out.AddRect(c);
    }
    if (slider != nullptr && slider->enabled() && boxed) {
      const float fill = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
      const Rect track{r.x, r.y + r.height * 0.3f, r.width, r.height * 0.4f};
      RectCmd c = Box(m, track, track.height / 2);
      c.fill = Rgba(0.2f, 0.2f, 0.22f, 0.7f * alpha);
      out.AddRect(c);
      if (fill > 0) {
        c = Box(m, Rect{track.x, track.y, track.width * fill, track.height}, track.height / 2);
        c.fill = Rgba(0.22f, 0.62f, 0.3f, alpha);
        out.AddRect(c);
      }
      EllipseCmd knob;
      knob.m = m;
      knob.cx = r.x + r.width * fill, knob.cy = r.y + r.height / 2;
      knob.rx = knob.ry = r.height / 2;
      knob.fill = Rgba(0.98f, 0.98f, 0.98f, alpha);
      knob.stroke = Rgba(0.3f, 0.3f, 0.3f, alpha);
      knob.lineWidth = 2;
      out.AddEllipse(knob);
    }
    if (const Text* text = object.GetComponent<Text>(); text != nullptr && text->enabled()) {
      AddCanvasText(object, *text, rect, alpha, out);
    }
  }

  // A scroll view shows its content only inside its own rectangle.
  const bool clip = object.GetComponent<ScrollRect>() != nullptr && rect != nullptr;
  if (clip) {
    const Rect r = rect->rect();
    ClipCmd c;
    c.m = ElementMatrix(object);
    c.x = r.x, c.y = r.y, c.width = r.width, c.height = r.height;
    out.AddClip(c);
  }
  for (const GameObject* child : object.children()) AddObject(*child, alpha, underCanvas, out);
  if (clip) out.PopClip();
}

void DrawListBuilder::AddQuad(const CameraProjection& projection, const Quad& q, DrawList& out) {
  const Vec3 normal = glm::cross(q.across, q.up);
  const float acrossLen2 = glm::dot(q.across, q.across);
  const float upLen2 = glm::dot(q.up, q.up);
  if (!(acrossLen2 > 0) || !(upLen2 > 0) || !(glm::dot(normal, normal) > 0)) return;
  QuadCmd c;
  if (q.sprite != nullptr) {
    if (!Drawable(*q.sprite)) return;
    c.image = ImageOf(*q.sprite, out);
  }
  c.colour = Colour(q.colour, 1);
  // Corner 0 is the top-left of the picture (u to the right, v downward, both 0..1).
  const Vec3 origin = q.centre - q.across * 0.5f + q.up * 0.5f;
  const Vec3 toOrigin = origin - projection.view().position;
  const float k = glm::dot(toOrigin, normal);  // a ray d meets the plane at depth k / (d.n)
  if (k == 0) return;                          // the camera lies in the picture's plane
  // For a ray d of unit depth: W = d.n / k is one over the depth where it meets the plane, and
  // U / W, V / W the picture's coordinates there; all three are linear in d, so in the point.
  const Vec3 wv = normal / k;
  const Vec3 uv = (q.across - wv * glm::dot(toOrigin, q.across)) / acrossLen2;
  const Vec3 vv = (-q.up + wv * glm::dot(toOrigin, q.up)) / upLen2;
  const CameraProjection::Rays rays = projection.PixelRays();
  // The ray through a continuous point (x, y): pixel centres lie at half pixels.
  const Vec3 base = rays.base - rays.dx * 0.5f - rays.dy * 0.5f;
  const Vec3 rows[3] = {uv, vv, wv};
  for (int i = 0; i < 3; ++i) {
    c.toTexture[i * 3 + 0] = glm::dot(rays.dx, rows[i]);
    c.toTexture[i * 3 + 1] = glm::dot(rays.dy, rows[i]);
    c.toTexture[i * 3 + 2] = glm::dot(base, rows[i]);
  }
  // The picture's point (u, v) lies at origin + u across - v up.
  const Vec3 gu = projection.ScreenHomogeneous(projection.ToCamera(q.across));
  const Vec3 gv = projection.ScreenHomogeneous(projection.ToCamera(-q.up));
  const Vec3 g0 = projection.ScreenHomogeneous(projection.ToCamera(toOrigin));
  for (int i = 0; i < 3; ++i) {
    c.toScreen[i * 3 + 0] = gu[i];
    c.toScreen[i * 3 + 1] = gv[i];
    c.toScreen[i * 3 + 2] = g0[i];
  }
  c.maxW = 1 / CameraProjection::kNear;
  // Rows where the rectangle lies: the box round its corners, or all rows when a corner is
  // behind the camera.
  const int height = projection.height();
  c.rowFrom = 0, c.rowTo = height;
  bool allInFront = true;
  float minY = 1e30f, maxY = -1e30f;
  for (float a : {-0.5f, 0.5f}) {
    for (float b : {-0.5f, 0.5f}) {
      const Vec3 p = projection.Project(q.centre + q.across * a + q.up * b);
      if (p.z <= CameraProjection::kNear) allInFront = false;
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  if (allInFront) {
    c.rowFrom = std::clamp(static_cast<int>(std::floor(minY)), 0, height);
    c.rowTo = std::clamp(static_cast<int>(std::ceil(maxY)) + 1, 0, height);
  }
  out.AddQuad(c);
}

void DrawListBuilder::AddLabel(const CameraProjection& projection, const Quad& q, DrawList& out) {
  const Vec3 top = projection.Project(q.centre + q.up * 0.5f);
  const Vec3 bottom = projection.Project(q.centre - q.up * 0.5f);
  const Vec3 centre = projection.Project(q.centre);
  if (top.z <= CameraProjection::kNear || bottom.z <= CameraProjection::kNear) return;
  const TextStyle style{std::clamp(std::abs(bottom.y - top.y) / 12.0f, 10.0f, 120.0f), true};
  const TextLayout& layout = LayoutOf(q.label, style, 0, TextAlign::Center);
  AddTextLines(Affine{}, centre.x - layout.width / 2, centre.y - layout.height / 2, q.label, style,
               Rgba(0.1f, 0.1f, 0.12f, 1), layout, out);
}

void DrawListBuilder::AddSurface(const CameraProjection& projection, float height, DrawList& out) {
  // A detected surface shows as a dotted grid of 4 x 4 metres ahead of the camera.
  const CameraView& view = projection.view();
  Vec3 fwd = Forward(view.rotation);
  fwd.y = 0;
  if (glm::dot(fwd, fwd) < 1e-6f) fwd = Vec3(0, 0, 1);
  fwd = glm::normalize(fwd);
  const Vec3 side(fwd.z, 0, -fwd.x);
  const Vec3 centre(view.position.x + fwd.x * 2.5f, height, view.position.z + fwd.z * 2.5f);
  segments_.clear();
  for (int i = 0; i <= 8; ++i) {
    const float f = -2.0f + 0.5f * static_cast<float>(i);
    for (int axis = 0; axis < 2; ++axis) {
      const Vec3 a = axis == 0 ? centre + side * f - fwd * 2.0f : centre + fwd * f - side * 2.0f;
      const Vec3 b = axis == 0 ? centre + side * f + fwd * 2.0f : centre + fwd * f + side * 2.0f;
      const Vec3 pa = projection.Project(a), pb = projection.Project(b);
      if (pa.z <= CameraProjection::kNear || pb.z <= CameraProjection::kNear) continue;
      segments_.push_back(LineSegment{pa.x, pa.y, pb.x, pb.y});
    }
  }
  if (segments_.empty()) return;
  LinesCmd c;
  c.colour = Rgba(1, 1, 1, 0.55f);
  c.lineWidth = 3;
  out.AddLines(c, segments_.data(), static_cast<uint32_t>(segments_.size()));
}

void DrawListBuilder::AddWorldTexts(const Scene& scene, const CameraProjection& projection, DrawList& out) {
  // Canvas units of the HUD's layout, so a bubble keeps its size beside the HUD on any screen.
  const float kPadding = 24 * hudScale_;    // around the text
  const float kMaxWidth = 760 * hudScale_;  // longer lines wrap
  const float kMargin = 8 * hudScale_;      // kept from the screen's edges
  const auto width = static_cast<float>(projection.width()), height = static_cast<float>(projection.height());
  for (const auto& object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyPending()) continue;
    const Text* text = object->GetComponent<Text>();
    if (text == nullptr || !text->enabled() || text->text.empty() || text->fontSize <= 0) continue;
    if (OnCanvas(*object)) continue;
    const float alpha = GroupAlpha(*object);
    if (!(alpha > 0)) continue;
    const Vec3 at = projection.Project(object->transform().position());
    if (at.z <= CameraProjection::kNear) continue;
    const TextStyle style{static_cast<float>(text->fontSize) * 1.5f * hudScale_, false};
    const TextLayout& layout = LayoutOf(text->text, style, kMaxWidth, TextAlign::Center);
    const float w = layout.width + 2 * kPadding, h = layout.height + 2 * kPadding;
    // The bubble sits above its point, kept on the screen.
    const float x = std::clamp(at.x - w / 2, kMargin, std::max(kMargin, width - w - kMargin));
    const float y = std::clamp(at.y - h, kMargin, std::max(kMargin, height - h - kMargin));
    RectCmd bubble = Box(Affine{}, Rect{x, y, w, h}, 28 * hudScale_);
    bubble.fill = Rgba(1, 1, 1, 0.94f * alpha);
    bubble.stroke = Rgba(0.2f, 0.2f, 0.25f, alpha);
    bubble.lineWidth = 3 * hudScale_;
    out.AddRect(bubble);
    // A wrapped layout is as wide as its wrap width; its lines are centred within it.
    AddTextLines(Affine{}, x + kPadding - layout.x, y + kPadding, text->text, style, Colour(text->color, alpha), layout,
                 out);
  }
}

void DrawListBuilder::AddCamera(const Scene& scene, const CameraProjection& projection, DrawList& out) {
  const CameraView& view = projection.view();
  quads_.clear();
  if (options.cameraPicture) {
    const CameraProjection::Rays rays = projection.PixelRays();
    // The backdrop's height function at continuous points: pixel centres lie at half pixels.
    out.AddBackdrop(BackdropCmd{rays.base.y - 0.5f * rays.dx.y - 0.5f * rays.dy.y, rays.dx.y, rays.dy.y});
    for (float h : view.surfaces) AddSurface(projection, h, out);
    for (const WorldPicture& p : view.pictures) {
      Quad q;
      q.centre = p.position;
      const float aspect = p.image && p.image->width > 0 ? static_cast<float>(p.image->height) / p.image->width : 1.0f;
      q.across = Right(p.rotation) * p.width;
      q.up = Up(p.rotation) * (p.width * aspect);
      q.sprite = p.image ? &p.image : nullptr;
      q.colour = Vec4(0.95f, 0.95f, 0.92f, 1);
      if (!p.image) q.label = p.name;
      quads_.push_back(q);
    }
  }
  // The placed content: every active object with a content picture, standing upright and
  // turned toward the camera.
  Vec3 across = Right(view.rotation);
  across.y = 0;
  across = glm::dot(across, across) > 1e-6f ? glm::normalize(across) : Vec3(1, 0, 0);
  for (const auto& object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyPending()) continue;
    for (const auto& component : object->components()) {
      const auto* content = dynamic_cast<const ContentSprite*>(component.get());
      if (content == nullptr || !content->enabled()) continue;
      const float h = content->height > 0 ? content->height : 1.6f;
      const Sprite* s = content->sprite ? content->sprite.get() : nullptr;
      const float aspect = s != nullptr && s->height > 0 ? static_cast<float>(s->width) / s->height : 0.5f;
      Quad q;
      q.up = Vec3(0, h, 0);
      q.across = across * (h * aspect);
      q.centre = object->transform().position() + Vec3(0, h * 0.5f, 0);
      q.sprite = s != nullptr ? &content->sprite : nullptr;
      q.colour = Vec4(0.55f, 0.6f, 0.72f, 0.9f);
      if (s == nullptr) q.label = content->label.empty() ? std::string_view(object->name()) : content->label;
      quads_.push_back(q);
    }
  }
  // Far things first, so nearer ones cover them.
  for (uint32_t i = 0; i < quads_.size(); ++i) {
    quads_[i].distance = glm::length(quads_[i].centre - view.position);
    quads_[i].order = i;
  }
  std::sort(quads_.begin(), quads_.end(), [](const Quad& a, const Quad& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
  });
  for (const Quad& q : quads_) {
    AddQuad(projection, q, out);
    if (!q.label.empty()) AddLabel(projection, q, out);
  }
  AddWorldTexts(scene, projection, out);
}

void DrawListBuilder::Build(const Scene& scene, const CameraView& view, int width, int height, DrawList& out) {
  height_ = height;
  hudScale_ = 1;
  if (const GameObject* canvas = scene.FindWithTag("Canvas")) {
    if (const CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>()) hudScale_ = scaler->scaleFactor();
  }
  out.Clear(static_cast<float>(width), static_cast<float>(height));
  const CameraProjection projection(view, width, height);
  AddCamera(scene, projection, out);
  for (const auto& object : scene.objects()) {
    if (object->parent() != nullptr) continue;
    // The canvas's own children lie on it whether or not they carry rectangles.
    AddObject(*object, 1.0f, object->tag() == "Canvas", out);
  }
  out.Finish();
}

}  // namespace rada
