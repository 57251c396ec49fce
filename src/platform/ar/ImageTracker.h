#pragma once
// The bookkeeping between a picture detector and the AR service's image anchors: which pictures
// the camera sees, where, and which it has lost. A picture found is tracking; one not found in
// a frame keeps its last pose with limited tracking; after `lostAfterFrames` frames in a row
// unseen it is lost, until it is found again. The desktop detector and the phone page's feed it
// alike, once a camera frame.

#include <string>
#include <vector>

#include "platform/ar/ARTypes.h"
#include "platform/scene/Math.h"

namespace rada {

class ImageTracker {
 public:
  // A picture found in this frame, its pose relative to the camera (PicturePose.h).
  struct Sighting {
    std::string name;
    Mat4 pose{1.0f};
  };

  enum class Sight { Found, Tracking, Unseen, Lost };

  struct Image {
    std::string name;
    Mat4 pose{1.0f};  // camera-relative, as last found
    Sight sight = Sight::Found;
    int framesUnseen = 0;  // frames in a row without a sighting
    ARTrackingState trackingState() const;
  };

  // lostAfterFrames: 1 or more.
  explicit ImageTracker(int lostAfterFrames);

  // One camera frame's sightings (a name at most once; a repeat is ignored). Every picture
  // known but not among them counts a frame unseen.
  void Update(const std::vector<Sighting>& sightings);
  // Every picture found since the start or the last Reset, in the order first found.
  const std::vector<Image>& images() const { return images_; }
  // The camera has restarted: nothing is known.
  void Reset() { images_.clear(); }

 private:
  void Unseen(Image& image);

  int lostAfterFrames_;
  std::vector<Image> images_;
  std::vector<char> seen_;  // per image this frame; kept between frames
};

}  // namespace rada
