#pragma once
// Steps from the phone's motion: the page hands over each devicemotion sample (acceleration
// including gravity, m/s², in the device's axes, and the sample's interval). A step is one rise
// and fall of the acceleration's strength above its slow average, as a walker's heel strike
// makes it; jolts (the phone knocked or shaken) and rises quicker than a brisk walk's cadence
// are not steps.

namespace rada {

class StepDetector {
 public:
  // m/s² above the slow average: a heel strike of a phone held in the hand rises 2 to 4.
  static constexpr double kRise = 1.2;
  static constexpr double kFall = 0.2;
  // A rise whose peak goes above this is a jolt, not a step (m/s²).
  static constexpr double kJolt = 12.0;
  // Seconds: a brisk walk is at most about 3 steps a second; rises closer together (a phone
  // shaken) are none of them steps.
  static constexpr double kMinStepInterval = 0.3;

  // One sample; true when it ends a step. Samples that are not numbers are dropped, an interval
  // that is not a positive number of milliseconds up to a second reads as 1/60 s.
  bool Sample(double x, double y, double z, double intervalMs);
  int steps() const { return steps_; }

 private:
  enum class Phase { Settling, Below, Above };

  Phase phase_ = Phase::Settling;
  double time_ = 0;       // seconds of samples so far
  double average_ = 0;    // the slow average of the strength (gravity, about 9.81)
  double smooth_ = 0;     // the strength with the hand's tremor smoothed away
  double peak_ = 0;       // the highest rise of the current step, raw or smoothed
  double lastRise_ = -1;  // seconds, the end of the last rise, step or not; below 0 before one
  int steps_ = 0;
};

}  // namespace rada
