/*
 * Turns a scene and a camera into pixels in one Cairo image surface and hands those pixels out.
 * Render has the builder fill list_, then Paint draws that list on the surface, flushes it and
 * sets rendered_, which ReadPixels and LastFrameRows check before they touch the surface's memory.
 * Both ways to RGBA, ReadPixels for a rectangle and ToRgba for rows taken with LastFrameRows, end
 * in ConvertRow.
 */
#include "render/Renderer.h"

#include <cstring>

#include "platform/scene/Scene.h"
#include "render/draw/CameraProjection.h"

namespace rada {

// Surface, context, layout, measure and builder are each made from the one before. C++ initialises
// members in the order the class declares them, so the declarations must keep this order too.
Renderer::Renderer(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)),
      layout_(pango_cairo_create_layout(cr_)),
      measure_(layout_),
      builder_(measure_) {
  // Grey-scale antialiasing: a phone screen has no fixed subpixel order in a picture.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
  cairo_font_options_destroy(options);
}

Renderer::~Renderer() {
  g_object_unref(layout_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Renderer::Render(const Scene& scene, const CameraView& view) {
  builder_.Build(scene, view, width_, height_, list_);
  Paint(list_);
}

void Renderer::Paint(const DrawList& list) {
  // The context lives on from frame to frame, so a transform or clip left by an earlier list would
  // shift or cut this one.
  cairo_identity_matrix(cr_);
  cairo_reset_clip(cr_);
  painter_.Paint(cr_, surface_, layout_, list);
  // Cairo may hold drawing back; the flush brings it into the memory that the readers below access
  // directly.
  cairo_surface_flush(surface_);
  rendered_ = true;
  ++framesDrawn_;
}

Vec3 Renderer::Project(const CameraView& view, Vec3 world) const {
  return CameraProjection(view, width_, height_).Project(world);
}

bool Renderer::ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) const {
  if (!rendered_) {
    error = "nothing has been rendered yet";
    return false;
  }
  // Subtracting the size from the screen, instead of adding it to x or y, keeps a very large x or
  // y from overflowing.
  if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x > width_ - rect.width ||
      rect.y > height_ - rect.height) {
    error = "the rectangle " + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
            std::to_string(rect.width) + " x " + std::to_string(rect.height) + " leaves the " + std::to_string(width_) +
            " x " + std::to_string(height_) + " screen";
    return false;
  }
  out.width = rect.width;
  out.height = rect.height;
  out.pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // Screen rows count up from the bottom; the surface's run down from the top.
  const int top = height_ - (rect.y + rect.height);
  // On a screen 2340 rows high, a rectangle with y 0 and height 100 has top 2240: output row 0 is
  // surface row 2240, row 99 is 2339.
  for (int r = 0; r < rect.height; ++r) {
    const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(top + r) * stride) + rect.x;
    ConvertRow(src, rect.width, out.pixels.data() + static_cast<size_t>(r) * rect.width * 4);
  }
  return true;
}

void Renderer::ConvertRow(const uint32_t* src, int width, uint8_t* dst) {
  // The AND of all pixels keeps 0xFF in its top byte only if each alpha is 255, so one test spares
  // an opaque row the divisions.
  uint32_t all = 0xFFFFFFFFu;
  for (int x = 0; x < width; ++x) all &= src[x];
  if ((all >> 24) == 0xFF) {
    // An opaque row (the camera view lies under everything): only red and blue swap places.
    for (int x = 0; x < width; ++x) {
      const uint32_t p = src[x];
      const uint32_t rgba = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      std::memcpy(dst + static_cast<size_t>(x) * 4, &rgba, 4);
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    const uint32_t p = src[x];
    const uint32_t a = p >> 24;
    uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
    // Divides the alpha back out: red 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 would
    // divide by zero, so its colours pass unchanged.
    if (a != 255 && a != 0) {
      red = red * 255 / a, green = green * 255 / a, blue = blue * 255 / a;
    }
    dst[x * 4 + 0] = static_cast<uint8_t>(red);
    dst[x * 4 + 1] = static_cast<uint8_t>(green);
    dst[x * 4 + 2] = static_cast<uint8_t>(blue);
    dst[x * 4 + 3] = static_cast<uint8_t>(a);
  }
}

Renderer::FrameRows Renderer::LastFrameRows() const {
  if (!rendered_) return FrameRows{};
  return FrameRows{cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_), width_, height_};
}

void Renderer::ToRgba(const FrameRows& rows, RgbaImage& out) {
  out.width = rows.width;
  out.height = rows.height;
  out.pixels.resize(static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height) * 4);
  for (int r = 0; r < rows.height; ++r) {
    ConvertRow(reinterpret_cast<const uint32_t*>(rows.data + static_cast<size_t>(r) * rows.stride), rows.width,
               out.pixels.data() + static_cast<size_t>(r) * rows.width * 4);
  }
}

void Renderer::ReadFrame(RgbaImage& out) const {
  std::string error;
  // On failure, as before the first Render, out becomes an empty image and does not keep an older
  // picture.
  if (!ReadPixels(PixelRect{0, 0, width_, height_}, out, error)) out = RgbaImage{};
}

}  // namespace rada
