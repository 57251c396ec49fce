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
#include "render/draw/CameraView.h"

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

  // The colour of the sky or ground by the world height of a ray of unit depth: kSkyScale
  // steps a unit from -kSkyLow up, so that the horizon (0) falls on a step's edge.
  static constexpr float kSkyLow = 2.0f;
  static constexpr float kSkyScale = 1024.0f;
  static constexpr int kSkySteps = 4096;
  static int SkyIndex(float up);

  int width_;
  int height_;
  std::vector<uint32_t> grain_;   // sensor grain, one value a pixel of a repeating tile
  std::vector<uint32_t> sky_;     // colours by SkyIndex, 6 below on each channel
  std::vector<Quad> quads_;       // kept between frames
  std::vector<uint32_t> texels_;  // the picture being drawn, packed
};

}  // namespace rada
