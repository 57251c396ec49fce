#pragma once
// Geographic points in double precision and the distance between them, for the host's own
// walks, checks and reports (the game measures in 32-bit floats itself).

#include <vector>

namespace rada {

// Decimal degrees: latitude -90 to 90, longitude -180 to 180.
struct LatLon {
  double lat = 0;
  double lon = 0;
};

// Great-circle distance on a sphere of 6,371,000 m, in metres.
double Metres(LatLon a, LatLon b);

// A geodesic on the WGS84 ellipsoid from one point: its length in metres and its azimuth at the
// start, degrees clockwise from north, -180 to 180.
struct Geodesic {
  double metres = 0;
  double azimuth = 0;
};

// The geodesic from `a` to `b` (Vincenty's inverse formula; sub-millimetre for the distances of
// a walk, not meant for nearly antipodal points, where it gives its last iterate).
Geodesic GeodesicBetween(LatLon a, LatLon b);
// The point reached from `a` along `g` (Vincenty's direct formula); longitude -180 to 180.
LatLon GeodesicEnd(LatLon a, Geodesic g);

// A walk: the points of a path with the second at which the player passes each one, along
// straight lines between them.
struct TimedPath {
  std::vector<LatLon> points;
  std::vector<double> at;  // seconds from the start, never decreasing; one per point

  // The path walked at one speed (metres per second, above 0) from its first point.
  static TimedPath AtSpeed(std::vector<LatLon> points, double speed);
  // Where the player is `t` seconds after the start: the first point before it, the last after.
  LatLon Where(double t) const;
  double seconds() const { return at.empty() ? 0 : at.back(); }
};

}  // namespace rada
