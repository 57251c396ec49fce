/*
 * Answers touch and wheel queries from the state set before the frame, and ages that state in
 * EndFrame.
 */
#include "platform/device/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace rada {

int32_t SimInput::touchCount() const {
  const auto n = static_cast<int32_t>(touches_.size());
  // With multi-touch off the other touches stay held: three held report 1, and GetTouch(1) throws.
  return multiTouch_ ? n : std::min<int32_t>(n, 1);
}

Touch SimInput::GetTouch(int32_t index) const {
  if (index < 0 || index >= touchCount()) {
    throw std::out_of_range(fmt::format("Touch index {} out of range ({} touches)", index, touchCount()));
  }
  return touches_[static_cast<size_t>(index)];
}

float SimInput::GetAxis(std::string_view axis) const {
  if (axis == kMouseScrollWheel) return scroll_;
  throw std::invalid_argument(fmt::format("Input axis {} is not set up", axis));
}

void SimInput::EndFrame() {
  scroll_ = 0;
  // Lifted touches must go first, or the loop below would turn them into resting fingers.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0, 0);
  }
}

}  // namespace rada
