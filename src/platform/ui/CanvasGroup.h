#pragma once
// A canvas group of the UI toolkit.

#include "platform/scene/Component.h"

namespace rada {

// The opacity of an element and everything below it.
class CanvasGroup : public Component {
  RADA_COMPONENT(CanvasGroup)

 public:
  float alpha = 1;  // 0 transparent .. 1 opaque

  template <class Visit>
  void Fields(Visit& v) {
    v("alpha", alpha, kPublic);
  }
};

}  // namespace rada
