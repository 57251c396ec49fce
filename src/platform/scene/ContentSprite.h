#pragma once
// How a piece of AR content looks in the camera view: an upright picture that faces the camera.

#include <string>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"

namespace rada {

// The picture of a character or a thing placed in the camera view. The object's position is
// the bottom middle of the picture (where a character stands); the picture keeps its aspect
// and turns about the vertical axis to face the camera. Without a sprite the camera view shows
// a plain placeholder with `label` (or the object's name) on it.
class ContentSprite : public Component {
  RADA_COMPONENT(ContentSprite)

 public:
  AssetRef<Sprite> sprite;
  float height = 1.6f;  // metres
  std::string label;

  template <class Visit>
  void Fields(Visit& v) {
    v("sprite", sprite, kPublic);
    v("height", height, kPublic);
    v("label", label, kPublic);
  }
};

}  // namespace rada
