#pragma once
// host/camera owns the camera of `rada play --camera` (a video or a folder of pictures seen by
// the picture detector) and the designer's check of the reference pictures. Desktop only.
//
// The reference pictures a loaded scene asks the AR service to look for.

#include <cstdint>
#include <string>
#include <vector>

namespace rada {

class Scene;

namespace detect {
class PictureDetector;
}

struct ReferencePictureEntry {
  std::string name;
  const std::vector<uint8_t>* bytes = nullptr;  // the PNG or JPEG file's bytes, owned by the scene
  float physicalWidth = 0;                      // metres
};

// Every entry of every image-detection manager of the scene, in scene order; a name listed twice
// counts once (the first). Entries without bytes are left out.
std::vector<ReferencePictureEntry> ReferencePicturesOf(const Scene& scene);

// Learns each picture into the detector; throws std::invalid_argument naming a picture that
// cannot be learned.
void LearnPictures(detect::PictureDetector& detector, const std::vector<ReferencePictureEntry>& pictures);

}  // namespace rada
