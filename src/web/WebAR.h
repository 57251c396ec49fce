#pragma once
// The AR service in the browser. There are no tracked surfaces and no tracked position: the
// camera stands at the player, kCameraHeight above the ground, and turns with the phone (its
// rotation from the device orientation), so placed content stays where it was put as the player
// turns. The player walks only where the page's walker takes the camera (steps, a tap on a
// portal), within kWalkRadius of where the last printed picture was seen, that is around the
// station's content. The ground is one surface, reported while the game detects planes.
// Printed pictures are seen and lost through SetPictureSeen and SetPictureLost, whoever sees
// them (the picture detector, the test panel); sessions, anchors and notifications are the
// in-process model's.

#include <string>
#include <vector>

#include "platform/ar/SimARService.h"

namespace rada {

// Where a printed picture is, seen from the camera: metres, x right, y up, z forward (the
// camera's own axes); its rotation in the same frame, its face along its forward axis.
struct CameraRelativePose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};

  friend bool operator==(const CameraRelativePose&, const CameraRelativePose&) = default;
};

class WebAR final : public SimARService {
 public:
  static constexpr float kCameraHeight = 1.4f;  // metres above the ground
  // Where the test panel holds a picture: half a metre in front of the camera, facing it.
  static constexpr float kHeldDistance = 0.5f;  // metres
  // How far the player walks from where a printed picture was last seen: a station's content
  // stands within a few metres of its picture (metres, on the ground).
  static constexpr float kWalkRadius = 8.0f;

  WebAR();

  // The device orientation as the browser reports it (degrees: alpha about the vertical, 0 to
  // 360; beta about the east axis, -180 to 180; gamma about the phone's long axis, -90 to 90),
  // and the screen's rotation (screen.orientation.angle, degrees). False for angles that are
  // not numbers: the camera keeps its rotation.
  bool SetDeviceOrientation(double alpha, double beta, double gamma, double screenAngle);

  // A printed picture is seen at this pose; it stays where it was seen, in the world, until
  // seen again or lost.
  void SetPictureSeen(const std::string& name, const CameraRelativePose& pose);
  // The same, held where the test panel holds it.
  void SetPictureSeen(const std::string& name);
  void SetPictureLost(const std::string& name);
  void LoseAllPictures() { HideAllPictures(); }

  // The camera moved on the ground to `position`, or as near it as the walking area allows; its
  // height and rotation stay.
  void WalkTo(Vec3 position);
  // The nearest point of the walking area to `position`, at the camera's height.
  Vec3 WithinWalkArea(Vec3 position) const;
  Vec3 walkCentre() const { return walkCentre_; }

 private:
  Vec3 walkCentre_{0, kCameraHeight, 0};
};

}  // namespace rada
