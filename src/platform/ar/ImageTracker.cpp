/*
 * Folds each camera frame's sightings into a lasting list of pictures. Update marks in seen_,
 * index for index with images_, what the frame showed, then hands the rest to Unseen, which ages
 * them toward Lost.
 */
#include "platform/ar/ImageTracker.h"

#include <algorithm>

namespace rada {

ARTrackingState ImageTracker::Image::trackingState() const {
  switch (sight) {
    case Sight::Found:
    case Sight::Tracking:
      return ARTrackingState::Tracking;
    case Sight::Unseen:
      return ARTrackingState::Limited;
    case Sight::Lost:
      return ARTrackingState::None;
  }
  return ARTrackingState::None;
}

ImageTracker::ImageTracker(int lostAfterFrames) : lostAfterFrames_(std::max(1, lostAfterFrames)) {}

void ImageTracker::Unseen(Image& image) {
  switch (image.sight) {
    case Sight::Found:
    case Sight::Tracking:
    case Sight::Unseen:
      ++image.framesUnseen;
      // With lostAfterFrames_ at 3, the first two misses in a row give Unseen and the third gives
      // Lost; at 1, the first miss already loses the picture.
      image.sight = image.framesUnseen >= lostAfterFrames_ ? Sight::Lost : Sight::Unseen;
      return;
    case Sight::Lost:
      ++image.framesUnseen;
      return;
  }
}

void ImageTracker::Update(const std::vector<Sighting>& sightings) {
  seen_.assign(images_.size(), 0);
  for (const Sighting& s : sightings) {
    auto it = std::find_if(images_.begin(), images_.end(), [&](const Image& i) { return i.name == s.name; });
    if (it == images_.end()) {
      images_.push_back(Image{s.name, s.pose, Sight::Found, 0});
      // Grows in step with images_, so the loop below does not count the new picture unseen and a
      // repeat of its name is ignored.
      seen_.push_back(1);
      continue;
    }
    char& seen = seen_[static_cast<size_t>(it - images_.begin())];
    if (seen != 0) continue;
    seen = 1;
    it->pose = s.pose;
    it->framesUnseen = 0;
    it->sight = Sight::Tracking;
  }
  for (size_t i = 0; i < images_.size(); ++i) {
    if (seen_[i] == 0) Unseen(images_[i]);
  }
}

}  // namespace rada
