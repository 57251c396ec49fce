#pragma once
// render/ owns the software renderer that draws the phone's screen (the camera view and the HUD)
// with Cairo and Pango, and the fast PNG encoder for the pictures it makes.
//
// The renderer keeps one frame buffer of the screen's size; Render draws a whole frame into it.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "platform/device/Capture.h"
#include "render/CameraPainter.h"
#include "render/draw/CameraView.h"
#include "render/HudPainter.h"

namespace rada {

class Scene;

class Renderer {
 public:
  static constexpr int kScreenWidth = 1080;
  static constexpr int kScreenHeight = 2340;

  explicit Renderer(int width = kScreenWidth, int height = kScreenHeight);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // Draws the camera view, then the scene's HUD over it.
  void Render(const Scene& scene, const CameraView& view);

  int width() const { return width_; }
  int height() const { return height_; }
  bool rendered() const { return rendered_; }
  int64_t framesDrawn() const { return framesDrawn_; }
  // A world point on the screen (pixels from the top-left; z the depth in metres).
  Vec3 Project(const CameraView& view, Vec3 world) const { return camera_.Project(view, world); }

  // The last frame's rectangle (screen pixels, y up from the bottom-left) as RGBA, row 0 the
  // rectangle's top row. False with a reason when nothing has been drawn or the rectangle
  // leaves the screen.
  bool ReadPixels(const PixelRect& rect, RgbaImage& out, std::string& error) const;
  // The whole last frame as RGBA.
  void ReadFrame(RgbaImage& out) const;

  // The last frame as the frame buffer holds it: Cairo's ARGB32 (premultiplied, native byte
  // order), `height` rows of `stride` bytes from the top. Valid until the next Render; null data
  // when nothing has been drawn. A writer copies these rows and converts them on its own thread.
  struct FrameRows {
    const uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
  };
  FrameRows LastFrameRows() const;
  // Converts such rows to RGBA, as ReadFrame does.
  static void ToRgba(const FrameRows& rows, RgbaImage& out);

 private:
  static void ConvertRow(const uint32_t* src, int width, uint8_t* dst);

  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoLayout* layout_;
  CameraPainter camera_;
  HudPainter hud_;
  bool rendered_ = false;
  int64_t framesDrawn_ = 0;
};

}  // namespace rada
