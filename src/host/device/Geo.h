#pragma once
// Geographic points in double precision and the distance between them, for the host's own
// walks, checks and reports (the game measures in 32-bit floats itself).

namespace rada {

// Decimal degrees: latitude -90 to 90, longitude -180 to 180.
struct LatLon {
  double lat = 0;
  double lon = 0;
};

// Great-circle distance on a sphere of 6,371,000 m, in metres.
double Metres(LatLon a, LatLon b);

}  // namespace rada
