#pragma once
// The map window's view: a scroll view whose content (the map) the player pans, zooms with two
// fingers or the mouse wheel about the point between the fingers or under the cursor, and
// cannot pan while and after a pinch until every finger is lifted.

#include "platform/scene/Math.h"
#include "platform/ui/UI.h"

namespace rada {

class MapController : public ScrollRect {
  RADA_COMPONENT(MapController)
 public:
  float _minZoom = 1;        // lowest zoom; back to 1 every time the view is enabled
  float _maxZoom = 10;       // highest zoom
  float _zoomLerpSpeed = 0;  // fraction per second by which the scale approaches the target
  float _currentZoom = 1;    // zoom target: the content's uniform local scale
  bool _isPinching = false;
  float _startPinchDist = 0;  // finger spread at pinch start, content-parent units
  float _startPinchZoom = 0;
  Vec2 _startPinchCenterPosition{0, 0};  // pinch centre or cursor, content-local units
  Vec2 _startPinchScreenPosition{0, 0};  // pinch centre or cursor, screen pixels
  float _mouseWheelSensitivity = 1;      // zoom change per unit of wheel movement
  bool blockPan = false;                 // the scroll view's own content moves are ignored
  Vec3 _originalTransformScale{1, 1, 1};
  Vec3 _originalTransformPos{0, 0, 0};

  template <class Visit>
  void Fields(Visit& v) {
    ScrollRect::Fields(v);
    v("_minZoom", _minZoom, kPrivate);
    v("_maxZoom", _maxZoom, kPrivate);
    v("_zoomLerpSpeed", _zoomLerpSpeed, kPrivate);
    v("_currentZoom", _currentZoom, kPrivate);
    v("_isPinching", _isPinching, kPrivate);
    v("_startPinchDist", _startPinchDist, kPrivate);
    v("_startPinchZoom", _startPinchZoom, kPrivate);
    v("_startPinchCenterPosition", _startPinchCenterPosition, kPrivate);
    v("_startPinchScreenPosition", _startPinchScreenPosition, kPrivate);
    v("_mouseWheelSensitivity", _mouseWheelSensitivity, kPrivate);
    v("blockPan", blockPan, kPublic);
    v("_originalTransformScale", _originalTransformScale, kPrivate);
    v("_originalTransformPos", _originalTransformPos, kPrivate);
  }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Passes the scroll view's own content moves on only while no pinch is under way or blocking.
  void SetContentAnchoredPosition(Vec2 position) override;

  // Moves the rectangle's pivot without moving it on screen: the position is corrected by the
  // pivot shift times the rectangle's size and scale.
  static void SetPivot(RectTransform* rect, Vec2 pivot);

 private:
  void OnPinchStart();
  void OnPinch();
  // Distance of two screen points in the content's local units.
  float Distance(Vec2 screenA, Vec2 screenB) const;
  Vec2 ToContentLocal(Vec2 screen) const;
  // Makes the content-local point c the content's pivot.
  void MovePivotTo(Vec2 c);
  float ContentScale() const;
};

}  // namespace rada
