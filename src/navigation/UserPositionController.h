#pragma once
// Places the player's marker on the map picture: the compass's last position, mapped linearly
// between the geographic coordinates of the picture's bottom-left and top-right corners.

#include <array>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace rada {

class CompassBehaviour;
class GameObject;

class UserPositionController : public Component {
  RADA_COMPONENT(UserPositionController)
 public:
  Ref<GameObject> _playerPosMarker;
  Ref<CompassBehaviour> _compass;
  Vec2 _leftBottomCoordinates{0, 0};  // degrees: latitude (x), longitude (y)
  Vec2 _rightTopCoordinates{0, 0};    // degrees: latitude (x), longitude (y)
  // World corners of the own rectangle: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> _rectCorners{};
  Vec2 _cornerDiff{0, 0};      // world size of the rectangle
  Vec2 _coordinateDiff{0, 0};  // degrees: latitude span (x), longitude span (y)
  bool _isFirstReposition = false;
  float _latitude = 0;      // degrees, last drawn
  float _longitude = 0;     // degrees, last drawn
  Vec2 testPosition{0, 0};  // desktop test runs: latitude (x), longitude (y); (0, 0) is none

  template <class Visit>
  void Fields(Visit& v) {
    v("_playerPosMarker", _playerPosMarker, kPrivate);
    v("_compass", _compass, kPrivate);
    v("_leftBottomCoordinates", _leftBottomCoordinates, kPrivate);
    v("_rightTopCoordinates", _rightTopCoordinates, kPrivate);
    v("_cornerDiff", _cornerDiff, kPrivate);
    v("_coordinateDiff", _coordinateDiff, kPrivate);
    v("_isFirstReposition", _isFirstReposition, kPrivate);
    v("_latitude", _latitude, kPrivate);
    v("_longitude", _longitude, kPrivate);
    v("testPosition", testPosition, kPublic);
  }

  void OnEnable() override;
  void Start() override;
  void Update() override;

  // The position's place in the picture: x from the longitude, y from the latitude, 0..1 inside
  // the box (clamped to 0.01..0.99 on a device).
  Vec2 CoordinateToMapPos(float latitude, float longitude) const;
  void UpdatePlayerMarker(float newLatitude, float newLongitude);

 private:
  bool _spanWarned = false;  // the zero-span warning is given once
};

}  // namespace rada
