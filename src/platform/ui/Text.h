#pragma once
// A label of the UI toolkit.

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

// A label.
class Text : public Component {
  RADA_COMPONENT(Text)

 public:
  std::string text;
  int32_t fontSize = 14;
  // Red, green, blue, alpha; the display clamps each to 0..1, the field keeps what was set.
  Vec4 color{0, 0, 0, 1};

  template <class Visit>
  void Fields(Visit& v) {
    v("text", text, kPublic);
    v("fontSize", fontSize, kPublic);
    v("color", color, kPublic);
  }
};

}  // namespace rada
