/*
 * Places the player's marker on the map picture by scaling latitude and longitude linearly between
 * the picture's two corner coordinates. `Start` stores the picture's world corners and both spans;
 * `Update` then polls the compass for its last used fix and moves the marker when that fix
 * changed. In a desktop test a non-zero `testPosition` is written into the compass and takes the
 * place of a GPS fix.
 */
#include "navigation/UserPositionController.h"

#include <algorithm>
#include <cmath>

#include "navigation/CompassBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

RADA_COMPONENT_IMPL(UserPositionController)

namespace {

// A span this small (degrees) cannot be divided by: the picture's corners coincide on an axis.
constexpr float kMinSpan = 1e-9f;

bool SpansArea(Vec2 span) {
  return std::isfinite(span.x) && std::isfinite(span.y) && std::abs(span.x) > kMinSpan && std::abs(span.y) > kMinSpan;
}

}  // namespace

// Zeroing the stored position makes the next fix count as changed, so the marker is placed and
// shown again even if the player stood still.
void UserPositionController::OnEnable() {
  if (GameObject* marker = _playerPosMarker.get()) marker->SetActive(false);
  _isFirstReposition = true;
  _latitude = 0;
  _longitude = 0;
}

void UserPositionController::Start() {
  if (const RectTransform* rect = GetComponent<RectTransform>()) {
    Vec3 corners[4];
    rect->GetWorldCorners(corners);
    std::copy(std::begin(corners), std::end(corners), _rectCorners.begin());
  } else {
    Debug().Warning("UserPositionController on " + gameObject()->name() +
                    " has no RectTransform: the map picture's corners are taken as the origin");
  }
  _cornerDiff = Vec2(_rectCorners[2] - _rectCorners[0]);
  _coordinateDiff = _rightTopCoordinates - _leftBottomCoordinates;
}

Vec2 UserPositionController::CoordinateToMapPos(float latitude, float longitude) const {
  Vec2 f = (Vec2(latitude, longitude) - _leftBottomCoordinates) / _coordinateDiff;
  // On a phone the marker stays on the picture, 1% in from each edge, however far off the
  // player walks; a desktop run shows the true place.
  if (!scene().isDesktopTest()) f = glm::clamp(f, Vec2(0.01f), Vec2(0.99f));
  // Latitude runs up the picture and longitude across it, hence the swap. With corners (58, 26)
  // and (59, 28), the position (58.25, 27) gives the fractions (0.25, 0.5) and returns (0.5,
  // 0.25).
  return Vec2(f.y, f.x);
}

void UserPositionController::UpdatePlayerMarker(float newLatitude, float newLongitude) {
  if (newLatitude == 0 || newLongitude == 0) return;  // no fix yet
  if (!std::isfinite(newLatitude) || !std::isfinite(newLongitude)) return;
  if (!SpansArea(_coordinateDiff)) {
    // The position is not stored on this path, so the same fix comes back every frame; the flag
    // keeps it to one warning.
    if (!_spanWarned) {
      Debug().Warning("Map corner coordinates of " + gameObject()->name() +
                      " span no area (latitude or longitude span is 0): the player marker is not placed");
      _spanWarned = true;
    }
    return;
  }
  _latitude = newLatitude;
  _longitude = newLongitude;
  const Vec2 f = CoordinateToMapPos(newLatitude, newLongitude);
  GameObject* marker = _playerPosMarker.get();
  if (marker == nullptr) return;
  const Vec3 corner = _rectCorners[0];
  marker->transform().SetPosition(Vec3(corner.x + f.x * _cornerDiff.x, corner.y + f.y * _cornerDiff.y, 0));
  // The marker is activated after its first move, so it does not appear at its old place.
  if (!_isFirstReposition) return;
  marker->SetActive(true);
  _isFirstReposition = false;
}

void UserPositionController::Update() {
  CompassBehaviour* compass = _compass.get();
  if (compass == nullptr) return;
  const bool desktop = scene().isDesktopTest();
  bool testFrame = false;
  if (desktop && glm::dot(testPosition, testPosition) >= 1e-10f) {
    compass->latitude = testPosition.x;
    compass->longitude = testPosition.y;
    testFrame = true;
  }
  if (!compass->startTracking && !testFrame) return;
  const float latitude = compass->latitude;
  const float longitude = compass->longitude;
  if (latitude != _latitude || longitude != _longitude || desktop) UpdatePlayerMarker(latitude, longitude);
}

}  // namespace rada
