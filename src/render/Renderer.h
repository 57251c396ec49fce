#pragma once
// render/ owns the software renderer that draws the phone's screen (the camera view and the HUD)
// with Cairo and Pango, and the fast PNG encoder for the pictures it makes.
//
// The renderer keeps one frame buffer of the screen's size; Render makes the frame's draw list
// (render/draw, the list the page's canvas draws too) and paints it there with Cairo.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "platform/device/Capture.h"
#include "render/CairoPainter.h"
#include "render/PangoTextMeasure.h"
#include "render/draw/CameraView.h"
#include "render/draw/DrawList.h"
#include "render/draw/DrawListBuilder.h"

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
  // Paints a list made for this screen (by builder(), whose measure is this renderer's).
  void Paint(const DrawList& list);

  // The list of the last Render, and the walk that makes it.
  const DrawList& lastList() const { return list_; }
  DrawListBuilder& builder() { return builder_; }

  int width() const { return width_; }
  int height() const { return height_; }
  bool rendered() const { return rendered_; }
  int64_t framesDrawn() const { return framesDrawn_; }
  // A world point on the screen (pixels from the top-left; z the depth in metres).
  Vec3 Project(const CameraView& view, Vec3 world) const;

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
  PangoTextMeasure measure_;
  DrawListBuilder builder_;
  DrawList list_;
  CairoPainter painter_;
  bool rendered_ = false;
  int64_t framesDrawn_ = 0;
};

}  // namespace rada
