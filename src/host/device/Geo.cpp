#include "host/device/Geo.h"

#include <algorithm>
#include <cmath>

namespace rada {

double Metres(LatLon a, LatLon b) {
  constexpr double kR = 6371000.0;
  constexpr double kDeg = 0.017453292519943295;
  const double dp = (b.lat - a.lat) * kDeg;
  const double dl = (b.lon - a.lon) * kDeg;
  const double h = std::sin(dp / 2) * std::sin(dp / 2) +
                   std::cos(a.lat * kDeg) * std::cos(b.lat * kDeg) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kR * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace rada
