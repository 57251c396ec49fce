#pragma once
// What a pointer event carries.

#include "platform/scene/Math.h"

namespace rada {

// What a pointer event carries: where the pointer is and how far it moved since the last event,
// both in screen pixels.
struct PointerEventData {
  Vec2 position{0, 0};
  Vec2 delta{0, 0};
};

}  // namespace rada
