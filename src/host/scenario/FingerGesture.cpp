/*
 * Plays a touch gesture by setting one frame's touches on the device per Tick call, counting the
 * frames itself.
 */
#include "host/scenario/FingerGesture.h"

#include <algorithm>
#include <cmath>

#include "host/device/Device.h"
#include "host/scenario/ScenarioSteps.h"

namespace rada {

int FingerGesture::FramesFor(const Session& s, double seconds) {
  return std::max(1, static_cast<int>(std::lround(seconds / s.frameTime())));
}

// With frames_ at 2, calls give Began at the start, Moved halfway, Moved at the end and Ended
// there; the fifth call returns true.
bool FingerGesture::Tick(Session& s) {
  if (frame_ > frames_ + 1) return true;
  const float f = frames_ > 0 ? std::min(1.0f, static_cast<float>(frame_) / static_cast<float>(frames_)) : 1.0f;
  const TouchPhase phase = frame_ == 0 ? TouchPhase::Began : (frame_ > frames_ ? TouchPhase::Ended : TouchPhase::Moved);
  std::vector<Touch> touches;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    const Finger& finger = fingers_[i];
    const Vec2 at = frame_ == 0 ? finger.from : finger.from + (finger.to - finger.from) * f;
    touches.push_back(Touch{static_cast<int32_t>(i), at, phase, {}});
  }
  s.device().input.SetTouches(std::move(touches));
  ++frame_;
  return false;
}

}  // namespace rada
