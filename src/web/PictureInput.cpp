/*
 * Turns the detector's homographies into printed pictures that the AR service is told are seen or
 * lost. Load gathers the scene's usable reference pictures; Frame then matches finds to them by
 * name, works out a pose for each and feeds the tracker, whose verdicts decide the calls to the
 * service. FrameJson is the checked way into Frame for the page's text. The tracker is made by the
 * first Frame after a load or a change of the loss limit.
 */
#include "web/PictureInput.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ar/ARImageDetectionManager.h"
#include "platform/ar/ARReferenceImage.h"
#include "platform/scene/Scene.h"
#include "web/WebAR.h"

namespace rada {

CameraIntrinsics PictureInput::Camera(int width, int height) {
  constexpr double kDegrees = 3.14159265358979323846 / 180;
  // Half the long side over the tangent of half its angle, in pixels. For 1280 x 720 that is 640 /
  // tan 32.5° = about 1005, and the vertical field of view comes out at 39.4°; held upright, 720 x
  // 1280, the focal length is the same and the vertical angle is 65°.
  const double focal = std::max(width, height) / 2.0 / std::tan(kLongSideDegrees / 2 * kDegrees);
  return CameraIntrinsics::FromVerticalFov(width, height, 2 * std::atan(height / 2.0 / focal) / kDegrees);
}

void PictureInput::Load(const Scene& scene) {
  pictures_.clear();
  // The tracker's counts belong to the pictures of the scene before; the next Frame starts a new
  // one.
  tracker_.reset();
  for (const auto& object : scene.objects()) {
    const ARImageDetectionManager* manager = object->GetComponent<ARImageDetectionManager>();
    if (manager == nullptr) continue;
    for (const ARImageDetectionManager::InspectorImage& entry : manager->_images) {
      // Written as a negated comparison so that a width that is not a number is passed over too;
      // the pose needs a real printed width for its scale.
      if (!entry._imageAsBytes || !(entry._physicalWidth > 0)) continue;
      Picture picture{entry._name, entry._physicalWidth, 0, 0, entry._imageAsBytes};
      // A picture that does not decode is the scene check's to report; the detector skips it.
      if (!ARReferenceImage::ReadPictureSize(picture.file->bytes, picture.pixelWidth, picture.pixelHeight).empty()) {
        continue;
      }
      pictures_.push_back(std::move(picture));
    }
  }
}

std::string PictureInput::PicturesJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (const Picture& p : pictures_) {
    // Metres to the micrometre, so 0.21 reads 0.21 and not its float's 0.2099999934.
    const double width = std::round(static_cast<double>(p.physicalWidth) * 1e6) / 1e6;
    out.push_back({{"name", p.name}, {"width", width}, {"pixelWidth", p.pixelWidth}, {"pixelHeight", p.pixelHeight}});
  }
  // With the replace handler a name that is not valid UTF-8 gets replacement characters; the
  // default handler would throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PictureInput::SetLostAfterFrames(int frames) {
  // The tracker is given the limit when it is made, so a new limit needs a new tracker. Zero and
  // negative limits count as 1.
  lostAfterFrames_ = std::max(1, frames);
  tracker_.reset();
}

const PictureInput::Picture* PictureInput::Find(const std::string& name) const {
  // The first of several pictures with one name wins. The pointer is into pictures_ and lasts only
  // until the next Load.
  auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& p) { return p.name == name; });
  return it == pictures_.end() ? nullptr : &*it;
}

void PictureInput::Frame(int width, int height, const std::vector<Found>& found) {
  if (!tracker_) tracker_.emplace(lostAfterFrames_);
  sightings_.clear();
  // A frame without a size gives no sightings but still reaches the tracker below, as a frame in
  // which nothing was found.
  if (width > 0 && height > 0) {
    const CameraIntrinsics camera = Camera(width, height);
    for (const Found& f : found) {
      const Picture* picture = Find(f.name);
      if (picture == nullptr) continue;
      const std::optional<Mat4> pose = PoseFromHomography(
          f.homography, camera, PictureSize{picture->pixelWidth, picture->pixelHeight, picture->physicalWidth});
      if (pose) sightings_.push_back(ImageTracker::Sighting{f.name, *pose});
    }
  }
  tracker_->Update(sightings_);
  for (const ImageTracker::Image& image : tracker_->images()) {
    switch (image.sight) {
      case ImageTracker::Sight::Found:
      case ImageTracker::Sight::Tracking:
        ar_.SetPictureSeen(image.name, CameraRelativePose{PosePosition(image.pose), PoseRotation(image.pose)});
        break;
      case ImageTracker::Sight::Unseen:
        // Stays where it was last seen, in the world, as a tracked picture does for a moment.
        break;
      case ImageTracker::Sight::Lost:
        // Equality reports the loss once, on the frame where the count reaches the limit (the
        // tenth by default), and not again as the count goes on.
        if (image.framesUnseen == lostAfterFrames_) ar_.SetPictureLost(image.name);
        break;
    }
  }
}

std::string PictureInput::FrameJson(std::string_view json) {
  // The last argument turns exceptions off: malformed text comes back as a discarded value.
  const nlohmann::json frame = nlohmann::json::parse(json, nullptr, false);
  if (frame.is_discarded() || !frame.is_object()) return "a detector frame that is no JSON object";
  // The key is looked for first because operator[] on a const object must not be given a missing
  // one.
  const auto number = [&](const char* key) { return frame.contains(key) && frame[key].is_number(); };
  if (!number("width") || !number("height")) return "a detector frame without its width and height";
  const double w = frame["width"].get<double>(), h = frame["height"].get<double>();
  // Checked while still doubles, since converting a number too large for int is undefined.
  // Fractions are cut off later: 640.9 is taken as 640.
  if (!(w >= 1 && w <= 16384 && h >= 1 && h <= 16384)) return "a detector frame of other than 1 to 16384 pixels a side";
  std::vector<Found> found;
  if (frame.contains("found") && frame["found"].is_array()) {
    for (const nlohmann::json& f : frame["found"]) {
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("homography") ||
          !f["homography"].is_array() || f["homography"].size() != 9) {
        return "a found picture without its name and 9 homography numbers";
      }
      Found one{f["name"].get<std::string>(), {}};
      for (size_t i = 0; i < 9; ++i) {
        if (!f["homography"][i].is_number()) return "a homography of other things than numbers";
        one.homography[i] = f["homography"][i].get<double>();
        if (!std::isfinite(one.homography[i])) return "a homography of other things than numbers";
      }
      found.push_back(std::move(one));
    }
  }
  // Reached only when every entry has passed: one bad entry refuses the whole frame, and the
  // tracker then counts it neither for nor against any picture.
  Frame(static_cast<int>(w), static_cast<int>(h), found);
  return "";
}

}  // namespace rada
