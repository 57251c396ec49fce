#include "web/StepDetector.h"

#include <algorithm>
#include <cmath>

namespace rada {

namespace {

constexpr double kAverageSeconds = 1.0;  // the slow average follows a held phone's gravity
constexpr double kSmoothSeconds = 0.05;  // shorter than a step's rise (about 0.15 s)
constexpr double kSettleSeconds = 0.5;   // the average settles before anything counts

double Blend(double seconds, double dt) { return dt / (seconds + dt); }

}  // namespace

bool StepDetector::Sample(double x, double y, double z, double intervalMs) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  const double dt = std::isfinite(intervalMs) && intervalMs > 0 && intervalMs <= 1000 ? intervalMs / 1000 : 1.0 / 60;
  const double strength = std::sqrt(x * x + y * y + z * z);
  if (time_ == 0) average_ = smooth_ = strength;
  time_ += dt;
  average_ += (strength - average_) * Blend(kAverageSeconds, dt);
  smooth_ += (strength - smooth_) * Blend(kSmoothSeconds, dt);
  const double rise = smooth_ - average_;
  // A knock is too short for the smoothed strength to show how hard it was: the raw one does.
  const double raw = strength - average_;
  switch (phase_) {
    case Phase::Settling:
      if (time_ >= kSettleSeconds) phase_ = Phase::Below;
      return false;
    case Phase::Below:
      if (rise > kRise) {
        phase_ = Phase::Above;
        peak_ = std::max(rise, raw);
      }
      return false;
    case Phase::Above: {
      peak_ = std::max({peak_, rise, raw});
      if (rise >= kFall) return false;
      phase_ = Phase::Below;
      const bool paced = lastRise_ < 0 || time_ - lastRise_ >= kMinStepInterval;
      lastRise_ = time_;
      if (peak_ > kJolt || !paced) return false;
      ++steps_;
      return true;
    }
  }
  return false;
}

}  // namespace rada
