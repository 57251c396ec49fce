#pragma once
// platform/device owns the phone's services the game calls: location, compass, input, screen,
// storage and culture, each an interface with an in-process model.
//
// The device's location service, and the in-process model that the simulated device and the
// tests drive.

#include <cstdint>
#include <optional>

#include "platform/scene/Math.h"

namespace rada {

enum class LocationServiceStatus : int32_t { Stopped = 0, Initializing = 1, Running = 2, Failed = 3 };

// A position fix: latitude (x) and longitude (y) in degrees, and when it was taken.
struct LocationFix {
  float latitude = 0;
  float longitude = 0;
  double timestamp = 0;  // seconds of device time
};

class ILocationService {
 public:
  virtual ~ILocationService() = default;
  // The user has location switched on in the device settings.
  virtual bool isEnabledByUser() const = 0;
  // Accuracy and update distance in metres: a new fix is reported once the device has moved
  // at least the update distance since the last reported one.
  virtual void Start(float desiredAccuracyMeters, float updateDistanceMeters) = 0;
  virtual void Stop() = 0;
  virtual LocationServiceStatus status() const = 0;
  // The last fix reported; zeros before the first one.
  virtual LocationFix lastData() const = 0;
};

// Model of a phone's GPS. The player's true position is set by the world (a scenario walk);
// Advance(dt) runs the device clock: the service starts up after `startupDelay` seconds (or
// fails), and while running it reports a fix about once a second, once the measured position
// has moved the update distance since the last reported fix.
class SimLocationService final : public ILocationService {
 public:
  bool isEnabledByUser() const override { return userEnabled_; }
  void Start(float desiredAccuracyMeters, float updateDistanceMeters) override;
  void Stop() override;
  LocationServiceStatus status() const override { return status_; }
  LocationFix lastData() const override { return last_; }

  // ---- Driven by the world ----
  // Switching location off while the service runs ends its fixes: the status reads failed.
  void SetUserEnabled(bool enabled);
  // Seconds from Start until the service runs; with `fail` it reports failed instead.
  void SetStartup(float delaySeconds, bool fail);
  // The player's true position, degrees. Noise is added on top when a fix is measured.
  void SetPlayerPosition(Vec2 latLon) { SetPlayerPosition(latLon.x, latLon.y); }
  // Degrees in double precision: a walk moves centimetres per frame, finer than a float holds.
  void SetPlayerPosition(double latitude, double longitude) {
    playerLat_ = latitude;
    playerLon_ = longitude;
  }
  double playerLatitude() const { return playerLat_; }
  double playerLongitude() const { return playerLon_; }
  Vec2 playerPosition() const { return Vec2(static_cast<float>(playerLat_), static_cast<float>(playerLon_)); }
  // Seeded GPS error: a slowly drifting offset of about `meters` (1 sigma); 0 switches it off.
  void SetNoise(float meters, uint64_t seed);
  // Reports a fix of the current (noisy) position at once, if the service runs.
  void DeliverNow();
  // Device time passes: start-up, and the once-a-second fix.
  void Advance(float dt);

  float updateDistance() const { return updateDistance_; }
  float desiredAccuracy() const { return desiredAccuracy_; }
  double now() const { return now_; }
  int fixesDelivered() const { return fixesDelivered_; }

 private:
  struct Point {
    double lat = 0;
    double lon = 0;
  };
  Point Measured();
  void Deliver(Point measured);

  bool userEnabled_ = true;
  LocationServiceStatus status_ = LocationServiceStatus::Stopped;
  float startupDelay_ = 0;
  bool failOnStart_ = false;
  float startupLeft_ = 0;
  float desiredAccuracy_ = 0;
  float updateDistance_ = 0;
  double playerLat_ = 0;
  double playerLon_ = 0;
  LocationFix last_;
  std::optional<Point> lastDelivered_;
  double now_ = 0;
  double sinceFix_ = 0;  // seconds since the last measurement
  int fixesDelivered_ = 0;
  // Noise: an offset in metres (north, east) following a mean-reverting random walk.
  float noiseMeters_ = 0;
  uint64_t noiseState_ = 0;
  Vec2 noiseOffset_{0, 0};
};

// The one great-circle distance: metres between two points (decimal degrees, latitude -90 to
// 90, longitude -180 to 180) on a 6371 km sphere, in double precision.
double GroundDistanceMeters(double lat1, double lon1, double lat2, double lon2);
// The same for points of x = latitude, y = longitude.
double GroundDistanceMeters(Vec2 a, Vec2 b);

}  // namespace rada
