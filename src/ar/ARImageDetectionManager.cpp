/*
 * Keeps one set of reference images and hands it to the AR run configuration. Designer entries
 * pass through Build, which turns each into an image or null, and AddImage, which puts it into the
 * set and asks for a new configuration if the feature is on. AmendConfiguration then places the
 * set in that configuration. The set is held through two pointers, one for changes and a read-only
 * one for callers, which stays null until OnInitialized.
 */
#include "ar/ARImageDetectionManager.h"

#include <stdexcept>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"

namespace rada {

RADA_COMPONENT_IMPL(ARImageDetectionManager)

ARImageDetectionManager::ARImageDetectionManager() : _runtimeImages(std::make_shared<ARReferenceImageSet>()) {}

ARImageDetectionManager::ARImageDetectionManager(const ARImageDetectionManager& o)
    : ARConfigurationContributor(o),
      _images(o._images),
      _runtimeImages(std::make_shared<ARReferenceImageSet>(*o._runtimeImages)) {
  // The read-only pointer must name the copy's own set, not the source's. If the source was not
  // initialized yet, it stays null here too.
  if (o._readOnlyRuntimeImages) _readOnlyRuntimeImages = _runtimeImages;
}

void ARImageDetectionManager::OnInitialized() {
  // Both pointers share one set, so images added later also show through RuntimeImages.
  _readOnlyRuntimeImages = _runtimeImages;
  for (const InspectorImage& entry : _images) {
    if (auto image = Build(entry)) AddImage(std::move(image));
  }
}

// Reports its own failures and returns null, so callers only skip the entry and go on with the
// next one.
std::shared_ptr<const ARReferenceImage> ARImageDetectionManager::Build(const InspectorImage& entry) {
  if (!entry._imageAsBytes) {
    Debug().Error("Reference image \"" + entry._name + "\" has no picture");
    return nullptr;
  }
  if (!entry._imageAsBytes->pictureError.empty()) {
    Debug().Error("Reference image \"" + entry._name + "\": " + entry._imageAsBytes->pictureError);
    return nullptr;
  }
  try {
    return ARReferenceImage::FromPicture(entry._name, entry._imageAsBytes->bytes, entry._physicalWidth);
  } catch (const std::exception& e) {
    // One bad picture must not cost the others their detection.
    Debug().Error(e.what());
    return nullptr;
  }
}

void ARImageDetectionManager::CheckSceneData(SceneCheck& check) const {
  // A picture the AR service cannot look for would only show as a station never found. (A
  // missing width is left to the build, which logs it, as before.)
  for (size_t i = 0; i < _images.size(); ++i) {
    const InspectorImage& entry = _images[i];
    // The index leads the designer to the entry: the second picture is reported at
    // "_images[1]._imageAsBytes".
    const std::string at = "_images[" + std::to_string(i) + "]._imageAsBytes";
    const std::string about = "reference picture \"" + entry._name + "\": ";
    if (!entry._imageAsBytes) continue;  // logged when the images are built, as the AR service would
    const TextAsset& file = *entry._imageAsBytes;
    if (!file.pictureError.empty()) {
      check.Problem(at, about + "cannot decode \"" + file.path + "\": " + file.pictureError);
      // Goes on to the next entry, so one broken file is not reported twice.
      continue;
    }
    int width = 0;
    int height = 0;
    // Only the reason matters, and an empty one means the size could be read; width and height are
    // not used afterwards.
    if (std::string reason = ARReferenceImage::ReadPictureSize(file.bytes, width, height); !reason.empty()) {
      check.Problem(at, about + "\"" + file.path + "\" is not a PNG or JPEG picture (" + reason + ")");
    }
  }
}

void ARImageDetectionManager::AddImage(std::shared_ptr<const ARReferenceImage> newImage) {
  if (!newImage) return;
  _runtimeImages->Add(std::move(newImage));
  // While the feature is off the set still changes, and OnFeatureEnabled requests the
  // configuration that picks it up.
  if (featureEnabled()) RequestConfigurationChange();
}

void ARImageDetectionManager::RemoveImage(const std::shared_ptr<const ARReferenceImage>& badImage) {
  // An image that is not in the set leaves it unchanged, so no new configuration is requested.
  if (!_runtimeImages->Remove(badImage)) {
    Debug().Warning("Attempting to remove an image that isn't there.");
    return;
  }
  if (featureEnabled()) RequestConfigurationChange();
}

void ARImageDetectionManager::UpdateImages(std::vector<InspectorImage> images) {
  _images = std::move(images);
  for (const InspectorImage& entry : _images) {
    if (auto image = Build(entry)) AddImage(std::move(image));
  }
  RequestConfigurationChange();
}

void ARImageDetectionManager::AmendConfiguration(ARConfiguration& config) {
  if (!featureEnabled() || !config.isWorldTracking()) return;
  // Hands over the shared set itself, not a copy; configurations without world tracking are left
  // as they are.
  config.detectionImages = _runtimeImages;
}

}  // namespace rada
