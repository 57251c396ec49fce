#pragma once
// The rectangle of a UI element, and the screen-point queries on it.
//
// The HUD lies on a screen-overlay canvas: world units are screen pixels, x to the right and
// y up from the bottom-left corner of the screen, and an element's transform position is the
// pivot point of its rectangle. Sizes and positions below the canvas's root are canvas units,
// which the root's scale (CanvasScaler) turns into screen pixels.

#include <optional>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

// The rectangle of a UI element, in the element's local frame, relative to its pivot.
struct Rect {
  float x = 0;  // left edge
  float y = 0;  // bottom edge
  float width = 0;
  float height = 0;
};

// The rectangle of a UI element. The transform's position is the pivot point; the rectangle
// spans size around it, the pivot lying at (pivot.x * width, pivot.y * height) from the
// bottom-left corner.
class RectTransform : public Component {
  RADA_COMPONENT(RectTransform)

 public:
  Vec2 pivot{0.5f, 0.5f};  // normalised, 0..1 on each axis
  Vec2 size{100, 100};     // width and height, canvas units
  // A point of the screen (normalised, 0..1 on each axis, (0, 1) the top-left corner) that the
  // element keeps its distance to when the screen has more room than the canvas's reference
  // layout (CanvasScaler); none: the element keeps its place relative to its parent.
  std::optional<Vec2> anchor;

  template <class Visit>
  void Fields(Visit& v) {
    v("pivot", pivot, kPublic);
    v("size", size, kPublic);
    v("anchor", anchor, kPublic);
  }

  Rect rect() const { return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  // World positions of the corners: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 corners[4]) const;
  // The local position's x and y (the pivot relative to the parent).
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);  // keeps the local z

  // How far the canvas's scaler has moved the element toward its anchor, canvas units; it moves
  // it by the change only, so that what else moves the element stays.
  Vec2 anchorShift() const { return anchorShift_; }
  void SetAnchorShift(Vec2 shift) { anchorShift_ = shift; }

 private:
  Vec2 anchorShift_{0, 0};
};

// A screen point in a rectangle's local coordinates (relative to its pivot), for a
// screen-overlay canvas without a camera. False when the rectangle is seen edge-on, so no
// point of the screen lies on its plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& local);
// Whether a screen point falls inside the rectangle (edges included), on a screen-overlay canvas.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);

}  // namespace rada
