#pragma once
// The device's compass, and the in-process model that the simulated device and the tests drive.

namespace rada {

class ICompassService {
 public:
  virtual ~ICompassService() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
  // Degrees clockwise from magnetic north, 0 to under 360; 0 while switched off.
  virtual float magneticHeading() const = 0;
  // Degrees of uncertainty of the heading; 0 while switched off.
  virtual float headingAccuracy() const = 0;
};

class SimCompassService final : public ICompassService {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool enabled() const override { return enabled_; }
  float magneticHeading() const override { return enabled_ ? heading_ : 0.0f; }
  float headingAccuracy() const override { return enabled_ ? accuracy_ : 0.0f; }

  // ---- Driven by the world ----
  void SetHeading(float degrees) { heading_ = degrees; }
  void SetAccuracy(float degrees) { accuracy_ = degrees; }
  float heading() const { return heading_; }
  float accuracy() const { return accuracy_; }

 private:
  bool enabled_ = false;
  float heading_ = 0;
  float accuracy_ = 10;
};

}  // namespace rada
