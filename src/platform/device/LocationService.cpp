/*
 * Simulates a positioning service on a clock that moves only through Advance. Start sets the
 * service up, Advance counts the start-up delay down and then takes a measurement about once a
 * second, and a measurement far enough from the last reported one becomes the new fix. Each
 * measurement is the true position plus an optional seeded error, whose state moves on with every
 * draw, so the number and order of measurements decide the later ones.
 */
#include "platform/device/LocationService.h"

#include <algorithm>
#include <cmath>

namespace rada {

namespace {

constexpr double kEarthRadiusMeters = 6371000.0;
constexpr double kDegToRadD = 0.017453292519943295;
// Seconds between two measurements of a running service, as a phone's GPS chip delivers them.
constexpr double kFixInterval = 1.0;
// Seconds over which the GPS error forgets its past: it drifts rather than jumps.
constexpr double kNoiseCorrelationTime = 30.0;

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A standard normal sample (Box-Muller) from the seeded state.
double Gaussian(uint64_t& state) {
  // Adding 1 keeps u1 above zero, where the logarithm would be infinite.
  const double u1 = (static_cast<double>(SplitMix64(state) >> 11) + 1.0) / 9007199254740993.0;
  const double u2 = static_cast<double>(SplitMix64(state) >> 11) / 9007199254740992.0;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.141592653589793 * u2);
}

}  // namespace

double GroundDistanceMeters(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDegToRadD;
  const double p2 = lat2 * kDegToRadD;
  const double dp = p2 - p1;
  const double dl = (lon2 - lon1) * kDegToRadD;
  const double h =
      std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  // Rounding can push h slightly above 1 for points on opposite sides of the sphere, and asin
  // would then return NaN.
  return 2.0 * kEarthRadiusMeters * std::asin(std::sqrt(std::min(1.0, h)));
}

double GroundDistanceMeters(Vec2 a, Vec2 b) { return GroundDistanceMeters(a.x, a.y, b.x, b.y); }

void SimLocationService::Start(float desiredAccuracyMeters, float updateDistanceMeters) {
  desiredAccuracy_ = desiredAccuracyMeters;
  updateDistance_ = updateDistanceMeters;
  // A service already starting or running takes the new accuracy and distance but keeps its
  // start-up countdown and last fix.
  if (status_ == LocationServiceStatus::Running || status_ == LocationServiceStatus::Initializing) return;
  lastDelivered_.reset();
  if (!userEnabled_) {
    status_ = LocationServiceStatus::Failed;
    return;
  }
  status_ = LocationServiceStatus::Initializing;
  startupLeft_ = startupDelay_;
  // Without a delay the start-up finishes inside this call: the status is already Running with a
  // first fix, or Failed.
  if (startupLeft_ <= 0) Advance(0);
}

void SimLocationService::SetUserEnabled(bool enabled) {
  userEnabled_ = enabled;
  // Switching location back on does not revive a failed service; that takes another Start.
  if (!enabled && status_ != LocationServiceStatus::Stopped) status_ = LocationServiceStatus::Failed;
}

void SimLocationService::Stop() { status_ = LocationServiceStatus::Stopped; }

void SimLocationService::SetStartup(float delaySeconds, bool fail) {
  startupDelay_ = delaySeconds;
  failOnStart_ = fail;
}

void SimLocationService::SetNoise(float meters, uint64_t seed) {
  noiseMeters_ = meters > 0 ? meters : 0;
  noiseState_ = seed;
  noiseOffset_ = Vec2(0, 0);
  if (noiseMeters_ > 0) {
    // One draw a statement: the order of a call's arguments is the compiler's choice (GCC and
    // clang differ), and the same seed must give the same offset in every build. East first.
    const float east = static_cast<float>(Gaussian(noiseState_) * noiseMeters_);
    const float north = static_cast<float>(Gaussian(noiseState_) * noiseMeters_);
    noiseOffset_ = Vec2(north, east);
  }
}

SimLocationService::Point SimLocationService::Measured() {
  if (noiseMeters_ <= 0) return Point{playerLat_, playerLon_};
  // Ornstein-Uhlenbeck step of one fix interval: keeps a standard deviation of noiseMeters_.
  const double a = std::exp(-kFixInterval / kNoiseCorrelationTime);
  // The fresh error makes up for what the decay takes away. With 5 m of noise, a is about 0.967
  // and s about 1.27 m, and 0.967² · 5² + 1.27² is again about 5².
  const double s = noiseMeters_ * std::sqrt(1.0 - a * a);
  noiseOffset_.x = static_cast<float>(a * noiseOffset_.x + s * Gaussian(noiseState_));
  noiseOffset_.y = static_cast<float>(a * noiseOffset_.y + s * Gaussian(noiseState_));
  const double metersPerDegree = kEarthRadiusMeters * kDegToRadD;
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees, 10 m east is
  // about 0.00018 degrees, twice as much as at the equator. The floor of 0.01 keeps the division
  // finite at the poles.
  const double cosLat = std::max(0.01, std::cos(playerLat_ * kDegToRadD));
  return Point{playerLat_ + noiseOffset_.x / metersPerDegree, playerLon_ + noiseOffset_.y / (metersPerDegree * cosLat)};
}

void SimLocationService::Deliver(Point measured) {
  last_.latitude = static_cast<float>(measured.lat);
  last_.longitude = static_cast<float>(measured.lon);
  last_.timestamp = now_;
  // Kept in double for the distance check, since the float fix has steps of about 0.4 m at 50
  // degrees of latitude.
  lastDelivered_ = measured;
  ++fixesDelivered_;
}

void SimLocationService::DeliverNow() {
  if (status_ != LocationServiceStatus::Running) return;
  Deliver(Measured());
  sinceFix_ = 0;
}

void SimLocationService::Advance(float dt) {
  now_ += dt;
  switch (status_) {
    case LocationServiceStatus::Stopped:
    case LocationServiceStatus::Failed:
      return;
    case LocationServiceStatus::Initializing:
      startupLeft_ -= dt;
      if (startupLeft_ > 0) return;
      if (failOnStart_) {
        status_ = LocationServiceStatus::Failed;
        return;
      }
      // The status must change first, because DeliverNow does nothing unless the service is
      // running.
      status_ = LocationServiceStatus::Running;
      DeliverNow();
      return;
    case LocationServiceStatus::Running:
      sinceFix_ += dt;
      if (sinceFix_ < kFixInterval) return;
      // Carries the remainder over, so 1.02 s leaves 0.02 s and the rate does not drift. A call
      // measures at most once: a step of 3 s leaves 2 s for the following calls.
      sinceFix_ -= kFixInterval;
      const Point measured = Measured();
      // Compares with the last reported point, not the last measured one, so slow movement adds up
      // until it is reported.
      if (lastDelivered_ && GroundDistanceMeters(measured.lat, measured.lon, lastDelivered_->lat, lastDelivered_->lon) <
                                updateDistance_) {
        return;
      }
      Deliver(measured);
      return;
  }
}

}  // namespace rada
