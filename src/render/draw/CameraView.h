#pragma once
// What the phone's camera sees of the world, as the device knows it: where the camera is, the
// printed pictures lying about and the surfaces found so far. Placed AR content is read from the
// scene itself.

#include <string>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Math.h"

namespace rada {

// A printed picture: its face looks along the pose's forward axis, its width runs along the
// pose's right axis and its height (from the picture's aspect) along the pose's up axis.
struct WorldPicture {
  std::string name;
  Vec3 position{0, 0, 0};  // metres, the picture's centre
  Quat rotation{1, 0, 0, 0};
  float width = 0.21f;     // metres
  AssetRef<Sprite> image;  // null: a plain sheet with the name on it
};

struct CameraView {
  Vec3 position{0, 1.5f, 0};  // metres
  Quat rotation{1, 0, 0, 0};  // looking along its forward axis (z)
  float fieldOfView = 60;     // vertical, degrees
  std::vector<WorldPicture> pictures;
  std::vector<float> surfaces;  // heights (metres) of the detected horizontal surfaces
};

}  // namespace rada
