#include "web/WebCompassService.h"

#include <cmath>

namespace rada {

bool WebCompassService::SetHeading(double degrees, double accuracyDegrees) {
  if (!std::isfinite(degrees)) return false;
  double h = std::fmod(degrees, 360.0);
  if (h < 0) h += 360.0;
  heading_ = static_cast<float>(h);
  // A value just under 0 or 360 can round up to 360 itself.
  if (heading_ >= 360.0f) heading_ = 0;
  accuracy_ = std::isfinite(accuracyDegrees) && accuracyDegrees >= 0 ? static_cast<float>(accuracyDegrees) : 180.0f;
  seen_ = true;
  return true;
}

}  // namespace rada
