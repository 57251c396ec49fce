#pragma once
// The one walk over the scene that makes a frame's draw list: the camera's picture (on the
// desktop: sky, ground, the printed pictures and the detected surfaces), the placed AR content
// as upright pictures facing the camera, the speech bubbles of texts that hang in the world, and
// the HUD, every UI element of the canvases in tree order (a later sibling covers an earlier
// one), canvas-group opacity multiplied down the tree, a scroll view's content clipped to it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Math.h"
#include "render/draw/CameraView.h"
#include "render/draw/DrawList.h"
#include "render/draw/TextMeasure.h"

namespace rada {

class Scene;
class GameObject;
class RectTransform;
class Text;
class CameraProjection;

struct DrawOptions {
  // The simulated camera's picture: backdrop, printed pictures and surfaces. Off where the
  // phone's camera video lies under the canvas.
  bool cameraPicture = true;
  // Taken off the front of a picture's file path in the image table, so the page finds the
  // file relative to the tour's folder ("scenes/village" makes "images/x.png").
  std::string assetRoot;
};

class DrawListBuilder {
 public:
  explicit DrawListBuilder(TextMeasure& measure) : measure_(measure) {}

  // Makes the list of one frame of a width x height screen (pixels) into out, reusing its
  // buffers and this builder's.
  void Build(const Scene& scene, const CameraView& view, int width, int height, DrawList& out);

  DrawOptions options;

 private:
  // A flat rectangle in the world: centre, full width along `across` and full height along
  // `up` (picture row 0 at the +up edge). Drawn with the sprite's pixels, or filled with colour.
  struct Quad {
    Vec3 centre;
    Vec3 across;
    Vec3 up;
    const AssetRef<Sprite>* sprite = nullptr;
    Vec4 colour{0.6f, 0.6f, 0.65f, 1};
    float distance = 0;
    uint32_t order = 0;  // keeps things at one distance in scene order
    std::string_view label;
  };

  void AddCamera(const Scene& scene, const CameraProjection& projection, DrawList& out);
  void AddQuad(const CameraProjection& projection, const Quad& q, DrawList& out);
  void AddLabel(const CameraProjection& projection, const Quad& q, DrawList& out);
  void AddSurface(const CameraProjection& projection, float height, DrawList& out);
  void AddWorldTexts(const Scene& scene, const CameraProjection& projection, DrawList& out);
  void AddObject(const GameObject& object, float alpha, bool underCanvas, DrawList& out);
  void AddCanvasText(const GameObject& object, const Text& text, const RectTransform* rect, float alpha, DrawList& out);
  // Lays text out (or finds last frame's layout of it) and adds its lines at the layout's
  // top-left corner (x, y) under m.
  void AddTextLines(const Affine& m, float x, float y, std::string_view text, TextStyle style, DrawColour colour,
                    const TextLayout& layout, DrawList& out);
  const TextLayout& LayoutOf(std::string_view text, TextStyle style, float wrapWidth, TextAlign align);
  uint32_t ImageOf(const AssetRef<Sprite>& sprite, DrawList& out);
  Affine ElementMatrix(const GameObject& object) const;

  TextMeasure& measure_;
  int height_ = 0;
  float hudScale_ = 1;       // screen pixels per canvas unit of the HUD (its canvas scaler), this frame
  std::vector<Quad> quads_;  // kept between frames
  std::vector<TextRun> runs_;
  std::vector<LineSegment> segments_;

  // Layouts of recent texts by their text and style: a HUD's texts change seldom, so most
  // frames measure nothing. Slots are overwritten, their buffers reused.
  struct CachedLayout {
    std::string text;
    TextStyle style;
    float wrapWidth = 0;
    TextAlign align = TextAlign::Left;
    bool used = false;
    TextLayout layout;
  };
  std::vector<CachedLayout> layouts_;
  size_t evictions_ = 0;
};

}  // namespace rada
