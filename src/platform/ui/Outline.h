#pragma once
// An outline effect of the UI toolkit.

#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

// An outline drawn around an element (puzzle slots mark wrong answers with it).
class Outline : public Component {
  RADA_COMPONENT(Outline)

 public:
  Vec4 effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};  // canvas units

  template <class Visit>
  void Fields(Visit& v) {
    v("effectColor", effectColor, kPublic);
    v("effectDistance", effectDistance, kPublic);
  }
};

}  // namespace rada
