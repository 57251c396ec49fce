#pragma once
// Turns the designer's pictures into reference images and puts them into every world-tracking
// run configuration while its image-detection feature is switched on.

#include <memory>
#include <string>
#include <vector>

#include "platform/ar/ARService.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"

namespace rada {

class ARImageDetectionManager : public ARConfigurationContributor {
  RADA_COMPONENT(ARImageDetectionManager)

 public:
  // One designer entry per picture.
  struct InspectorImage {
    AssetRef<TextAsset> _imageAsBytes;  // the raw bytes of a PNG or JPEG file
    std::string _name;                  // "init" marks the start marker
    float _physicalWidth = 0;           // metres

    template <class Visit>
    void Fields(Visit& v) {
      v("_imageAsBytes", _imageAsBytes, kPublic);
      v("_name", _name, kPublic);
      v("_physicalWidth", _physicalWidth, kPublic);
    }
  };

  std::vector<InspectorImage> _images;

  template <class Visit>
  void Fields(Visit& v) {
    v("_followComponentLifecycle", _followComponentLifecycle, kPublic);
    v("_images", _images, kPublic);
  }

  ARImageDetectionManager();
  // Each copy has a set of its own (sets are compared by identity, so copies never share one).
  ARImageDetectionManager(const ARImageDetectionManager& o);

  // None before initialization.
  std::shared_ptr<const ARReferenceImageSet> RuntimeImages() const { return _readOnlyRuntimeImages; }
  void AddImage(std::shared_ptr<const ARReferenceImage> newImage);
  void RemoveImage(const std::shared_ptr<const ARReferenceImage>& badImage);
  void UpdateImages(std::vector<InspectorImage> images);

  void AmendConfiguration(ARConfiguration& config) override;
  // Each picture must decode.
  void CheckSceneData(SceneCheck& check) const override;

 protected:
  void OnInitialized() override;
  void OnFeatureEnabled() override { RequestConfigurationChange(); }
  void OnFeatureDisabled() override { RequestConfigurationChange(); }

 private:
  // A reference image for an entry, or null (with an error line naming the picture) when its
  // bytes are missing or no picture.
  std::shared_ptr<const ARReferenceImage> Build(const InspectorImage& entry);

  std::shared_ptr<ARReferenceImageSet> _runtimeImages;
  std::shared_ptr<const ARReferenceImageSet> _readOnlyRuntimeImages;
};

}  // namespace rada
