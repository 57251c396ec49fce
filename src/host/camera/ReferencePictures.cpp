/*
 * Collects the reference pictures of a loaded scene and teaches them to a detector in list order.
 */
#include "host/camera/ReferencePictures.h"

#include <algorithm>

#include "ar/ARImageDetectionManager.h"
#include "detect/PictureDetector.h"
#include "platform/scene/Scene.h"

namespace rada {

std::vector<ReferencePictureEntry> ReferencePicturesOf(const Scene& scene) {
  std::vector<ReferencePictureEntry> out;
  for (const auto& o : scene.objects()) {
    const auto* manager = o->GetComponent<ARImageDetectionManager>();
    if (manager == nullptr) continue;
    for (const auto& entry : manager->_images) {
      if (!entry._imageAsBytes || entry._imageAsBytes->bytes.empty()) continue;
      // The first entry that has bytes claims the name; a later one is dropped even if its picture
      // or width differs.
      if (std::any_of(out.begin(), out.end(), [&](const ReferencePictureEntry& e) { return e.name == entry._name; })) {
        continue;
      }
      // Points at the scene's own bytes, so the scene must outlive the list.
      out.push_back({entry._name, &entry._imageAsBytes->bytes, entry._physicalWidth});
    }
  }
  return out;
}

void LearnPictures(detect::PictureDetector& detector, const std::vector<ReferencePictureEntry>& pictures) {
  for (const ReferencePictureEntry& p : pictures) detector.LearnEncoded(p.name, *p.bytes, p.physicalWidth);
}

}  // namespace rada
