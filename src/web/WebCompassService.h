#pragma once
// The compass over the browser's device orientation: the page hands over each heading
// (webkitCompassHeading, or the absolute orientation's alpha turned clockwise) with its accuracy.

#include "platform/device/CompassService.h"

namespace rada {

class WebCompassService final : public ICompassService {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool enabled() const override { return enabled_; }
  float magneticHeading() const override { return enabled_ ? heading_ : 0.0f; }
  float headingAccuracy() const override { return enabled_ ? accuracy_ : 0.0f; }

  // Degrees clockwise from north, any value (brought into 0 to under 360); accuracy in degrees,
  // a negative or missing one (iOS says -1 while uncalibrated) read as 180. False for a heading
  // that is not a number: the last good one stays.
  bool SetHeading(double degrees, double accuracyDegrees);
  // True once a heading has come.
  bool seen() const { return seen_; }

 private:
  bool enabled_ = false;
  bool seen_ = false;
  float heading_ = 0;
  float accuracy_ = 180;
};

}  // namespace rada
