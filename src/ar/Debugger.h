#pragma once
// The global tuning offsets added to every placed instance, read every frame from the six text
// fields of the offset tuning panel in the device's number format.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/ui/UI.h"

namespace rada {

class ICulture;

class Debugger : public Component {
  RADA_COMPONENT(Debugger)

 public:
  Vec3 positionOffset{0, 0, 0};  // metres
  Vec3 rotationOffset{0, 0, 0};  // degrees
  Ref<Text> _xPosOffset;
  Ref<Text> _yPosOffset;
  Ref<Text> _zPosOffset;
  Ref<Text> _xRotOffset;
  Ref<Text> _yRotOffset;
  Ref<Text> _zRotOffset;

  template <class Visit>
  void Fields(Visit& v) {
    v("positionOffset", positionOffset, kPublic);
    v("rotationOffset", rotationOffset, kPublic);
    v("_xPosOffset", _xPosOffset, kPublic);
    v("_yPosOffset", _yPosOffset, kPublic);
    v("_zPosOffset", _zPosOffset, kPublic);
    v("_xRotOffset", _xRotOffset, kPublic);
    v("_yRotOffset", _yRotOffset, kPublic);
    v("_zRotOffset", _zRotOffset, kPublic);
  }

  void Update() override;
  // Both offsets to (0, 0, 0); the next frame reads the texts again.
  void Reset();

  // The number in `input` in the culture's format; 0 when it is no number (the empty text
  // included); none when it is a number beyond the 32-bit float range. A null culture reads
  // the invariant format.
  static std::optional<float> Parse(std::string_view input, const ICulture* culture);

 private:
  // What one text field held when it was last parsed, and what it read as.
  struct FieldReading {
    bool parsed = false;
    std::string text;
    const ICulture* culture = nullptr;
    std::optional<float> value;  // none: beyond the float range
  };

  // The field's number; `previous` when it is beyond the float range (with a warning when that
  // text is new). A text is parsed only when it differs from the one parsed last time.
  float ReadField(const Ref<Text>& field, std::string_view fieldName, float previous, FieldReading& reading);

  // The six fields, in the order x, y, z of the position, then x, y, z of the rotation.
  std::array<FieldReading, 6> _readings;
};

}  // namespace rada
