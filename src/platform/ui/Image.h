#pragma once
// A picture of the UI toolkit.

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Math.h"

namespace rada {

// A picture.
class Image : public Component {
  RADA_COMPONENT(Image)

 public:
  AssetRef<Sprite> sprite;
  Vec4 color{1, 1, 1, 1};

  template <class Visit>
  void Fields(Visit& v) {
    v("sprite", sprite, kPublic);
    v("color", color, kPublic);
  }
};

}  // namespace rada
