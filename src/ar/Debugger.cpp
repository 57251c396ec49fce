#include "ar/Debugger.h"

#include <array>

#include "platform/device/Culture.h"
#include "platform/scene/Scene.h"

namespace rada {

RADA_COMPONENT_IMPL(Debugger)

std::optional<float> Debugger::Parse(std::string_view input, const ICulture* culture) {
  static const SimCulture invariant("en-US");
  const ParsedNumber n = (culture != nullptr ? *culture : static_cast<const ICulture&>(invariant)).ParseFloat(input);
  switch (n.status) {
    case ParseStatus::Ok:
      return n.value;
    case ParseStatus::NotANumber:
      return 0.0f;
    case ParseStatus::OutOfRange:
      return std::nullopt;
  }
  return 0.0f;
}

float Debugger::ReadField(const Ref<Text>& field, std::string_view fieldName, float previous) {
  const std::string_view text = field ? std::string_view(field->text) : std::string_view();
  const std::optional<float> value = Parse(text, scene().services().culture);
  if (value) return *value;
  // Warn once per text, not on every frame that it stays in the field.
  std::string& warned = _overflowWarned[std::string(fieldName)];
  if (warned != text) {
    warned = text;
    Debug().Warning("Offset " + std::string(fieldName) + " \"" + warned +
                    "\" is beyond the range of a 32-bit float; the offset keeps its value");
  }
  return previous;
}

void Debugger::Update() {
  positionOffset = Vec3(ReadField(_xPosOffset, "_xPosOffset", positionOffset.x),
                        ReadField(_yPosOffset, "_yPosOffset", positionOffset.y),
                        ReadField(_zPosOffset, "_zPosOffset", positionOffset.z));
  rotationOffset = Vec3(ReadField(_xRotOffset, "_xRotOffset", rotationOffset.x),
                        ReadField(_yRotOffset, "_yRotOffset", rotationOffset.y),
                        ReadField(_zRotOffset, "_zRotOffset", rotationOffset.z));
}

void Debugger::Reset() {
  positionOffset = Vec3(0);
  rotationOffset = Vec3(0);
}

}  // namespace rada
