#pragma once
// GPS and compass guidance toward the next station: starts the location service, measures the
// distance and bearing to the nearest remaining point of the station's coordinate list on every
// position change, books the metres walked and turns the compass needle.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "tour/Location.h"

namespace rada {

class GameObject;
class Text;
class Timer;
class UIController;

class CompassBehaviour : public Component {
  RADA_COMPONENT(CompassBehaviour)
 public:
  // Result of the one-time compass accuracy test; never changes once tested.
  enum class CompassState : int32_t { NotTested = 0, Passed = 1, Failed = 2 };

  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  Ref<Timer> _timer;           // found at start on the object tagged "GameController"
  Ref<UIController> _UI;       // found at start on the object tagged "Canvas"
  bool startTracking = false;  // the location service runs and fixes are being used
  float compassSmooth = 3;     // degrees: dead band of the needle
  float _headingVelocity = 0;  // degrees per second, kept by the needle's smooth-damp
  CompassState _state = CompassState::NotTested;
  // The station record's own list (not a copy): reached points are overwritten with (0, 0).
  // x = latitude, y = longitude, degrees.
  Coordinates targetCoordinates;
  bool _isNewLocation = false;  // the next distance update books no metres walked
  int32_t currentlyHeadingTowordsIndex = 0;
  float _bearingFromTargetCoordinates = 0;  // degrees clockwise from north, 0 to under 360
  float _distanceToTargetCoordinates = 0;   // whole metres; +inf while no point has been used
  float latitude = 0;                       // degrees, the last fix used
  float longitude = 0;                      // degrees, the last fix used
  float orientation = 0;                    // degrees, the smoothed heading the needle shows
  Ref<Text> _latitudeLog;
  Ref<Text> _longitudeLog;
  Ref<GameObject> _pointer;  // the needle
  Ref<Text> _distanceLog;

  template <class Visit>
  void Fields(Visit& v) {
    v("_timer", _timer, kPrivate);
    v("_UI", _UI, kPrivate);
    v("startTracking", startTracking, kPublic);
    v("compassSmooth", compassSmooth, kPrivate);
    v("_headingVelocity", _headingVelocity, kPrivate);
    v("_state", _state, kPrivate);
    v("targetCoordinates", targetCoordinates, kPublic);
    v("_isNewLocation", _isNewLocation, kPublic);
    v("currentlyHeadingTowordsIndex", currentlyHeadingTowordsIndex, kPublic);
    v("_bearingFromTargetCoordinates", _bearingFromTargetCoordinates, kPublic);
    v("_distanceToTargetCoordinates", _distanceToTargetCoordinates, kPublic);
    v("latitude", latitude, kPublic);
    v("longitude", longitude, kPublic);
    v("orientation", orientation, kPrivate);
    v("_latitudeLog", _latitudeLog, kPrivate);
    v("_longitudeLog", _longitudeLog, kPrivate);
    v("_pointer", _pointer, kPrivate);
    v("_distanceLog", _distanceLog, kPrivate);
  }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // ---- The arithmetic, in 32-bit floats (public for the tests and the benchmark) ----
  // Haversine distance in metres on a 6371 km sphere, not rounded.
  static float HaversineMeters(Vec2 from, Vec2 to);
  // Initial great-circle bearing from `from` to `to`, degrees clockwise from north, [0, 360).
  static float BearingDegrees(Vec2 from, Vec2 to);
  // Smooth-damp of a critically damped spring with smooth time `smoothTime` (s) and step `dt` (s).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

  // Nearest remaining point to `position`: sets the distance (whole metres, +inf with no usable
  // point) and the index; returns the chosen point, (0, 0) when there is none.
  Vec2 FindNearestPoint(Vec2 position);
  // The per-fix update for a fix that differs from the last one used.
  void UseFix(Vec2 fix);
  // One frame of the needle: dead band, shortest turn, smooth-damp, pointer rotation.
  void NeedleStep();

 private:
  Routine StartUp();
  void RunAccuracyTest(float accuracy);
  void SetDistanceLog(std::string_view text);
  std::string FloatText(float v) const;
  // Sets the text to `label` followed by the float's text form, in the text's own buffer.
  void WriteLabelled(Text& t, std::string_view label, float v) const;

  std::optional<Vec2> _rejectedFix;  // the last invalid fix warned about
};

template <>
struct EnumNames<CompassBehaviour::CompassState> {
  static std::span<const std::string_view> Get();
};

}  // namespace rada
