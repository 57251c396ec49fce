#pragma once
// A label of the UI toolkit.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Math.h"

namespace rada {

// Where a label's lines sit in its rectangle.
enum class TextAnchor : int32_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAnchor> {
  static std::span<const std::string_view> Get();
};

// A label.
class Text : public Component {
  RADA_COMPONENT(Text)

 public:
  std::string text;
  int32_t fontSize = 14;
  // Red, green, blue, alpha; the display clamps each to 0..1, the field keeps what was set.
  Vec4 color{0, 0, 0, 1};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Long lines break at word ends to fit the rectangle's width; off, they run past it.
  bool wrap = true;

  template <class Visit>
  void Fields(Visit& v) {
    v("text", text, kPublic);
    v("fontSize", fontSize, kPublic);
    v("color", color, kPublic);
    v("alignment", alignment, kPublic);
    v("wrap", wrap, kPublic);
  }
};

}  // namespace rada
