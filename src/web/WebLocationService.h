#pragma once
// web owns the browser host's C++ side: the browser's device services behind the platform
// interfaces, the page's game loop and the bindings the page calls.
//
// The location service over the browser's geolocation: the page hands over each fix with its
// accuracy, and the permission state. A denied or switched-off location reads as not enabled
// by the user, as a phone's settings do.

#include <cstdint>
#include <optional>

#include "platform/device/LocationService.h"

namespace rada {

// What the browser says of location: its answers to watchPosition.
enum class WebLocationState : int32_t {
  On = 0,       // fixes come, or may come
  Denied = 1,   // the player refused the permission
  Off = 2,      // no position can be had (location switched off, no geolocation)
  Waiting = 3,  // not asked yet, or no answer yet
};

class WebLocationService final : public ILocationService {
 public:
  bool isEnabledByUser() const override;
  void Start(float desiredAccuracyMeters, float updateDistanceMeters) override;
  void Stop() override;
  LocationServiceStatus status() const override { return status_; }
  LocationFix lastData() const override { return last_; }

  // ---- From the page ----
  void SetState(WebLocationState state);
  // A fix: degrees (latitude -90..90, longitude -180..180), accuracy in metres, timestamp in
  // seconds. False for one the browser cannot have meant (not a number, out of range): it is
  // dropped, the last good one stays.
  bool SetFix(double latitude, double longitude, double accuracyMeters, double timestamp);

  WebLocationState state() const { return state_; }
  // Metres of the last fix reported to the game; none before the first.
  std::optional<double> lastAccuracy() const { return lastAccuracy_; }

 private:
  struct Fix {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    double timestamp = 0;
  };
  // Reports the newest fix once it has moved the update distance from the last one reported.
  void Report();

  WebLocationState state_ = WebLocationState::Waiting;
  LocationServiceStatus status_ = LocationServiceStatus::Stopped;
  float updateDistance_ = 0;
  std::optional<Fix> newest_;
  std::optional<Fix> reported_;
  std::optional<double> lastAccuracy_;
  LocationFix last_;
};

}  // namespace rada
