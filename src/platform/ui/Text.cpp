/*
 * Registers the label component and lists its alignment names.
 */
#include "platform/ui/Text.h"

#include <array>

namespace rada {

RADA_COMPONENT_IMPL(Text)

std::span<const std::string_view> EnumNames<TextAnchor>::Get() {
  // In enumerator order, so a name's index equals its value: MiddleCenter is 4 in both.
  static constexpr std::array<std::string_view, 9> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                            "LowerLeft",  "LowerCenter",  "LowerRight"};
  return names;
}

}  // namespace rada
