#pragma once
// The player's feet on the page. A phone's browser tracks no position, so the player's body
// (which rides on the AR camera) walks only where this takes the camera: forward along the
// camera's level heading by a detected step (kStepLength) or the test panel's step, and through
// a portal that the player taps (a ray from the camera through the tap meets the portal's box
// collider). Every walk goes frame by frame, so the body touches what lies on the way as the
// desktop's walking does; it stays within the AR service's walking area.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/device/Input.h"
#include "platform/scene/Math.h"
#include "web/StepDetector.h"

namespace rada {

class Scene;
class WebAR;

class WebWalker {
 public:
  static constexpr float kStepLength = 0.7f;  // metres a detected step takes the player
  static constexpr float kWalkSpeed = 1.4f;   // metres per second, a walking pace
  // A tap on a portal takes the player through it in about this long (seconds), at a walking
  // pace up to kThroughSpeed (metres per second) for a portal farther away.
  static constexpr float kThroughSeconds = 1.0f;
  static constexpr float kThroughSpeed = 3.0f;
  // How far past a portal's far side the walk ends (metres), and the farthest portal a tap
  // walks to (metres from the camera).
  static constexpr float kBeyond = 0.5f;
  static constexpr float kTapReach = 15.0f;
  // A tap is a finger that moves less than this share of the screen's width and lifts within
  // kTapSeconds; longer or farther it is a drag or a held finger.
  static constexpr float kTapSlop = 0.04f;
  static constexpr float kTapSeconds = 0.6f;

  explicit WebWalker(WebAR& ar) : ar_(ar) {}

  // Walks `metres` forward along the camera's level heading, after any walk under way.
  void Forward(float metres);
  // A devicemotion sample (see StepDetector); a step ends in a walk of kStepLength. True when
  // the sample ended a step.
  bool Motion(double x, double y, double z, double intervalMs);
  // A touch of the frame, before the game sees it (screen pixels from the bottom-left corner of
  // a screen `width` x `height`): a tap that no UI element takes and whose ray from the camera
  // meets a pending portal walks the player through it.
  void Touched(Scene& scene, const Touch& touch, int32_t width, int32_t height);
  // The ray from the camera through a screen point meets a pending portal within kTapReach:
  // the walk through it starts. False when it meets none.
  bool TapAt(Scene& scene, Vec2 screen, int32_t width, int32_t height);

  // Moves the camera on by a frame of `seconds`.
  void Frame(float seconds);
  bool walking() const { return goal_.has_value(); }
  int steps() const { return detector_.steps(); }

 private:
  struct Press {
    int32_t id;
    Vec2 at;
    double time;
    bool onElement;
  };
  // The direction straight ahead on the ground, unit length; none when the camera points
  // straight up.
  std::optional<Vec3> LevelHeading() const;

  WebAR& ar_;
  StepDetector detector_;
  std::optional<Vec3> goal_;
  float speed_ = kWalkSpeed;
  double time_ = 0;
  std::vector<Press> presses_;
};

}  // namespace rada
