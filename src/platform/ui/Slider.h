#pragma once
// A slider of the UI toolkit.

#include "platform/scene/Component.h"

namespace rada {

// A bar filled from minValue to maxValue. Use SetValue from code: it keeps the value in range.
class Slider : public Component {
  RADA_COMPONENT(Slider)

 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;

  template <class Visit>
  void Fields(Visit& v) {
    v("minValue", minValue, kPublic);
    v("maxValue", maxValue, kPublic);
    v("value", value, kPublic);
  }

  // Clamps into [minValue, maxValue]; a NaN leaves the value as it was.
  void SetValue(float v);
  // The fill of the bar, 0..1 (0 when the range is empty).
  float normalizedValue() const;
  // A designer value out of range is brought into it when the slider comes alive.
  void Awake() override { SetValue(value); }
};

}  // namespace rada
