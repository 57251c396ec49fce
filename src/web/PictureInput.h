#pragma once
// What the page's picture detector (web/src/detector-worker.js) finds in the camera's frames,
// turned into printed pictures seen and lost: a pose from each homography and the picture's
// printed width, and the found / unseen / lost bookkeeping across frames. The one way in is
// WebAR::SetPictureSeen and SetPictureLost, as for the test panel.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ar/ImageTracker.h"
#include "platform/ar/PicturePose.h"
#include "platform/scene/Assets.h"

namespace rada {

class Scene;
class WebAR;

class PictureInput {
 public:
  // Degrees across the long side of the camera frame: a phone's main camera (26 to 28 mm
  // equivalent) sees about this much; the page cannot ask the camera.
  static constexpr double kLongSideDegrees = 65;

  struct Picture {
    std::string name;
    float physicalWidth = 0;  // metres
    int pixelWidth = 0;
    int pixelHeight = 0;
    AssetRef<TextAsset> file;  // the PNG or JPEG bytes the detector learns
  };

  // One picture found in a frame: the homography from the picture's pixels to the frame's.
  struct Found {
    std::string name;
    Homography homography{};
  };

  explicit PictureInput(WebAR& ar) : ar_(ar) {}

  // The camera the detector's frames are taken as seen by: square pixels, the long side
  // spanning kLongSideDegrees, the principal point in the middle.
  static CameraIntrinsics Camera(int width, int height);

  // The scene's reference pictures, every ARImageDetectionManager's entries that decode, in
  // scene order. Call once the scene is loaded; again after a new scene.
  void Load(const Scene& scene);
  const std::vector<Picture>& pictures() const { return pictures_; }
  // [{"name": ..., "width": metres, "pixelWidth": ..., "pixelHeight": ...}], for the page.
  std::string PicturesJson() const;

  // A picture not found this many frames in a row is lost (detector.json's
  // tracking.lostAfterFrames, which the page's detector reads); 1 or more.
  void SetLostAfterFrames(int frames);

  // One frame the detector looked at, `width` x `height` pixels, and what it found there. A name
  // the tour does not have, or a homography that puts no picture in front of the camera, is
  // passed over.
  void Frame(int width, int height, const std::vector<Found>& found);
  // The same from the page's JSON: {"width": W, "height": H, "found": [{"name": N,
  // "homography": [9 numbers, row-major]}]}. Empty when taken, else what is wrong with it.
  std::string FrameJson(std::string_view json);

 private:
  const Picture* Find(const std::string& name) const;

  WebAR& ar_;
  std::vector<Picture> pictures_;
  std::optional<ImageTracker> tracker_;
  int lostAfterFrames_ = 10;
  std::vector<ImageTracker::Sighting> sightings_;  // kept between frames
};

}  // namespace rada
