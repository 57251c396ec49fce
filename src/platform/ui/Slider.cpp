#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace rada {

RADA_COMPONENT_IMPL(Slider)

void Slider::SetValue(float v) {
  if (std::isnan(v)) return;
  // A range given upside down still bounds the value, as the display draws it.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  value = std::clamp(v, lo, hi);
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (range == 0) return 0;
  return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

}  // namespace rada
