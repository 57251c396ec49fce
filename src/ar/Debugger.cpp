/*
 * Turns the six text fields of the tuning panel into the two offset vectors, once per frame.
 * Update passes each field to ReadField with its own slot of _readings, and Parse runs only when
 * the text or the culture differs from what the slot holds. A slot must stay tied to one field,
 * since two fields sharing it would overwrite each other's reading.
 */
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

float Debugger::ReadField(const Ref<Text>& field, std::string_view fieldName, float previous, FieldReading& reading) {
  const Text* t = field.get();
  const std::string_view text = t != nullptr ? std::string_view(t->text) : std::string_view();
  const ICulture* culture = scene().services().culture;
  // The culture counts because the same text can be another number in another format. The parsed
  // flag makes sure an empty text is read the first time; otherwise it would match the fresh slot,
  // whose missing value means out of range.
  if (!reading.parsed || reading.culture != culture || reading.text != text) {
    reading.parsed = true;
    reading.culture = culture;
    reading.text.assign(text);
    reading.value = Parse(text, culture);
    if (!reading.value) {
      Debug().Warning("Offset " + std::string(fieldName) + " \"" + reading.text +
                      "\" is beyond the range of a 32-bit float; the offset keeps its value");
    }
  }
  return reading.value.value_or(previous);
}

void Debugger::Update() {
  positionOffset = Vec3(ReadField(_xPosOffset, "_xPosOffset", positionOffset.x, _readings[0]),
                        ReadField(_yPosOffset, "_yPosOffset", positionOffset.y, _readings[1]),
                        ReadField(_zPosOffset, "_zPosOffset", positionOffset.z, _readings[2]));
  rotationOffset = Vec3(ReadField(_xRotOffset, "_xRotOffset", rotationOffset.x, _readings[3]),
                        ReadField(_yRotOffset, "_yRotOffset", rotationOffset.y, _readings[4]),
                        ReadField(_zRotOffset, "_zRotOffset", rotationOffset.z, _readings[5]));
}

void Debugger::Reset() {
  positionOffset = Vec3(0);
  rotationOffset = Vec3(0);
}

}  // namespace rada
