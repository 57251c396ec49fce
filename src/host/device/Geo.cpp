#include "host/device/Geo.h"

#include <algorithm>
#include <utility>

#include "platform/device/LocationService.h"

namespace rada {

double Metres(LatLon a, LatLon b) { return GroundDistanceMeters(a.lat, a.lon, b.lat, b.lon); }

TimedPath TimedPath::AtSpeed(std::vector<LatLon> points, double speed) {
  TimedPath path;
  double t = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) t += Metres(points[i - 1], points[i]) / speed;
    path.at.push_back(t);
  }
  path.points = std::move(points);
  return path;
}

LatLon TimedPath::Where(double t) const {
  if (points.empty()) return {};
  if (t <= at.front()) return points.front();
  if (t >= at.back()) return points.back();
  const size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), t) - at.begin());
  const double span = at[i] - at[i - 1];
  const double f = span > 0 ? (t - at[i - 1]) / span : 1;
  return LatLon{points[i - 1].lat + (points[i].lat - points[i - 1].lat) * f,
                points[i - 1].lon + (points[i].lon - points[i - 1].lon) * f};
}

}  // namespace rada
