/*
 * Measures between points in decimal degrees and finds new ones from them. A great circle on a
 * sphere gives the lengths that time a walk's legs; geodesics on the WGS84 ellipsoid are solved by
 * iteration, in both directions. The inverse solution turns two points into a length and an
 * azimuth, the direct one turns a start, a length and an azimuth into the end point. Both use the
 * same constants and series, so a converged result of the first, fed to the second from the same
 * start, leads back to the second point within rounding.
 */
#include "host/device/Geo.h"

#include <algorithm>
#include <utility>

#include "platform/device/LocationService.h"

namespace rada {

double Metres(LatLon a, LatLon b) { return GroundDistanceMeters(a.lat, a.lon, b.lat, b.lon); }

// Each point's time is the sum of the legs before it divided by `speed`: legs of 10 m and 20 m at
// 2 m/s give 0, 5 and 15 seconds.
TimedPath TimedPath::AtSpeed(std::vector<LatLon> points, double speed) {
  TimedPath path;
  double t = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) t += Metres(points[i - 1], points[i]) / speed;
    path.at.push_back(t);
  }
  // Moved only now, because the loop above still measures between the points.
  path.points = std::move(points);
  return path;
}

LatLon TimedPath::Where(double t) const {
  if (points.empty()) return {};
  if (t <= at.front()) return points.front();
  if (t >= at.back()) return points.back();
  // The returns above leave only times strictly inside the walk, so the first later point exists
  // and has one before it. With times 0, 5 and 15 and t = 10, i is 2 and f is 0.5.
  const size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), t) - at.begin());
  const double span = at[i] - at[i - 1];
  const double f = span > 0 ? (t - at[i - 1]) / span : 1;
  return LatLon{points[i - 1].lat + (points[i].lat - points[i - 1].lat) * f,
                points[i - 1].lon + (points[i].lon - points[i - 1].lon) * f};
}

namespace {

constexpr double kDeg = 0.017453292519943295;
// WGS84: semi-major axis in metres and flattening.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
constexpr double kB = kA * (1 - kF);

// Vincenty's series in u^2 for the length along the auxiliary sphere.
void Series(double cos2Alpha, double& A, double& B) {
  // On the equator cos2Alpha is 0, which makes A 1 and B 0: no correction is left.
  const double u2 = cos2Alpha * (kA * kA - kB * kB) / (kB * kB);
  A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
}

// The correction between the arc on the auxiliary sphere and the length on the ellipsoid, in
// radians; the inverse solution subtracts it and the direct one adds it.
double DeltaSigma(double B, double sinSigma, double cosSigma, double cos2SigmaM) {
  const double c2 = cos2SigmaM * cos2SigmaM;
  return B * sinSigma *
         (cos2SigmaM +
          B / 4 * (cosSigma * (-1 + 2 * c2) - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * c2)));
}

// Brings an angle above -180 and up to 180: 190 becomes -170, and 540 first becomes -180, then
// 180.
double Wrap180(double degrees) {
  double d = std::remainder(degrees, 360.0);
  if (d == -180) d = 180;
  return d;
}

}  // namespace

Geodesic GeodesicBetween(LatLon a, LatLon b) {
  // Wrapped so that a pair on either side of the 180th meridian takes the short way: from 179 to
  // -179 is 2 degrees, not -358.
  const double L = Wrap180(b.lon - a.lon) * kDeg;
  const double U1 = std::atan((1 - kF) * std::tan(a.lat * kDeg));
  const double U2 = std::atan((1 - kF) * std::tan(b.lat * kDeg));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L;
  double sinSigma = 0, cosSigma = 1, sigma = 0, cos2Alpha = 1, cos2SigmaM = 0, sinLambda = 0, cosLambda = 1;
  for (int i = 0; i < 200; ++i) {
    sinLambda = std::sin(lambda);
    cosLambda = std::cos(lambda);
    const double x = cosU2 * sinLambda;
    const double y = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(x * x + y * y);
    // Must return before sinAlpha divides by sinSigma.
    if (sinSigma == 0) return Geodesic{0, 0};  // the same point
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cos2Alpha = 1 - sinAlpha * sinAlpha;
    // On the equator cos^2(alpha) is 0 and the term drops out.
    cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
    const double C = kF / 16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha));
    const double previous = lambda;
    lambda = L + (1 - C) * kF * sinAlpha *
                     (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    if (std::abs(lambda - previous) < 1e-12) break;
  }
  double A = 0, B = 0;
  Series(cos2Alpha, A, B);
  const double metres = kB * A * (sigma - DeltaSigma(B, sinSigma, cosSigma, cos2SigmaM));
  const double azimuth = std::atan2(cosU2 * std::sin(lambda), cosU1 * sinU2 - sinU1 * cosU2 * std::cos(lambda));
  return Geodesic{metres, azimuth / kDeg};
}

LatLon GeodesicEnd(LatLon a, Geodesic g) {
  const double alpha1 = g.azimuth * kDeg;
  const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
  const double tanU1 = (1 - kF) * std::tan(a.lat * kDeg);
  const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
  const double sigma1 = std::atan2(tanU1, cosAlpha1);
  const double sinAlpha = cosU1 * sinAlpha1;
  const double cos2Alpha = 1 - sinAlpha * sinAlpha;
  double A = 0, B = 0;
  Series(cos2Alpha, A, B);
  // The first guess leaves the correction out; each round then adds a fresh one to this same base,
  // not to the last sum.
  double sigma = g.metres / (kB * A);
  double sinSigma = 0, cosSigma = 1, cos2SigmaM = 0;
  for (int i = 0; i < 200; ++i) {
    cos2SigmaM = std::cos(2 * sigma1 + sigma);
    sinSigma = std::sin(sigma);
    cosSigma = std::cos(sigma);
    const double previous = sigma;
    sigma = g.metres / (kB * A) + DeltaSigma(B, sinSigma, cosSigma, cos2SigmaM);
    if (std::abs(sigma - previous) < 1e-12) break;
  }
  // The loop changes sigma after taking its sines, so they are taken again for the final value.
  sinSigma = std::sin(sigma);
  cosSigma = std::cos(sigma);
  cos2SigmaM = std::cos(2 * sigma1 + sigma);
  const double x = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
  const double lat =
      std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1, (1 - kF) * std::sqrt(sinAlpha * sinAlpha + x * x));
  const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
  const double C = kF / 16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha));
  const double L =
      lambda - (1 - C) * kF * sinAlpha *
                   (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
  return LatLon{lat / kDeg, Wrap180(a.lon + L / kDeg)};
}

}  // namespace rada
