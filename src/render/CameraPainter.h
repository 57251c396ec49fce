#pragma once
// Draws the camera view: sky and ground as the camera's pose shows them, the printed pictures in
// perspective, the detected surfaces, and the placed AR content as upright pictures facing the
// camera, sized by their distance.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Math.h"
#include "render/CameraView.h"

namespace rada {

class Scene;

class CameraPainter {
 public:
  CameraPainter(int width, int height);
  CameraPainter(const CameraPainter&) = delete;
  CameraPainter& operator=(const CameraPainter&) = delete;

  // Paints over the whole of target (an ARGB32 surface of the painter's size).
  void Paint(cairo_t* cr, cairo_surface_t* target, PangoLayout* layout, const Scene& scene, const CameraView& view);

  // Where a world point lands on the screen: pixels from the top-left corner, and its depth
  // along the camera's forward axis (metres; not positive when behind the camera).
  Vec3 Project(const CameraView& view, Vec3 world) const;

 private:
  // A flat rectangle in the world: centre, full width along `across` and full height along
  // `up` (image row 0 at the +up edge). Drawn with the sprite's pixels, or filled with colour.
  struct Quad {
    Vec3 centre;
    Vec3 across;
    Vec3 up;
    const Sprite* sprite = nullptr;
    Vec4 colour{0.6f, 0.6f, 0.65f, 1};
    float distance = 0;
    std::string label;
  };

  void PaintBackground(uint32_t* pixels, int stride, const CameraView& view);
  void PaintQuad(uint32_t* pixels, int stride, const CameraView& view, const Quad& q);
  void PaintLabel(cairo_t* cr, PangoLayout* layout, const CameraView& view, const Quad& q);
  void PaintSurface(cairo_t* cr, const CameraView& view, float height);
  // Texts that hang in the world (a character's speech bubble) rather than on a canvas: a
  // rounded bubble at the text's projected point, the size of its type kept on the screen.
  void PaintWorldTexts(cairo_t* cr, PangoLayout* layout, const Scene& scene, const CameraView& view);

  int width_;
  int height_;
  std::vector<int8_t> noise_;  // sensor grain, one value a pixel of a repeating tile
  std::vector<Quad> quads_;    // kept between frames
};

}  // namespace rada
