/*
 * Turns the page's fixes and permission answers into the status and position the game reads.
 * SetFix keeps the newest valid fix in every status, and Report passes it on only while the
 * service is Initializing or Running, so a fix that came before Start is reported as soon as Start
 * runs. Stop and a refusal leave the last reported position readable.
 */
#include "web/WebLocationService.h"

#include <cmath>

namespace rada {

// Waiting counts as enabled, so a Start before the player has answered goes to Initializing, not
// Failed.
bool WebLocationService::isEnabledByUser() const {
  return state_ != WebLocationState::Denied && state_ != WebLocationState::Off;
}

void WebLocationService::Start(float /*desiredAccuracyMeters*/, float updateDistanceMeters) {
  updateDistance_ = updateDistanceMeters > 0 ? updateDistanceMeters : 0;
  if (status_ == LocationServiceStatus::Running || status_ == LocationServiceStatus::Initializing) return;
  // With no earlier report to measure from, the first fix after a restart passes at any distance.
  reported_.reset();
  if (!isEnabledByUser()) {
    status_ = LocationServiceStatus::Failed;
    return;
  }
  status_ = LocationServiceStatus::Initializing;
  Report();
}

void WebLocationService::Stop() { status_ = LocationServiceStatus::Stopped; }

void WebLocationService::SetState(WebLocationState state) {
  state_ = state;
  if (!isEnabledByUser() && status_ != LocationServiceStatus::Stopped) status_ = LocationServiceStatus::Failed;
}

bool WebLocationService::SetFix(double latitude, double longitude, double accuracyMeters, double timestamp) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180) {
    return false;
  }
  // A fix is the browser's word that location works, whatever it said before.
  state_ = WebLocationState::On;
  if (status_ == LocationServiceStatus::Failed) status_ = LocationServiceStatus::Initializing;
  newest_ = Fix{latitude, longitude, std::isfinite(accuracyMeters) && accuracyMeters >= 0 ? accuracyMeters : 0,
                std::isfinite(timestamp) ? timestamp : 0};
  Report();
  return true;
}

void WebLocationService::Report() {
  if (!newest_) return;
  if (status_ != LocationServiceStatus::Initializing && status_ != LocationServiceStatus::Running) return;
  status_ = LocationServiceStatus::Running;
  // With an update distance of 10, a fix 6 m from the last report is held back; a later one 12 m
  // from that same report passes.
  if (reported_ && GroundDistanceMeters(reported_->latitude, reported_->longitude, newest_->latitude,
                                        newest_->longitude) < updateDistance_) {
    return;
  }
  reported_ = newest_;
  lastAccuracy_ = newest_->accuracy;
  last_.latitude = static_cast<float>(newest_->latitude);
  last_.longitude = static_cast<float>(newest_->longitude);
  last_.timestamp = newest_->timestamp;
}

}  // namespace rada
