#include "platform/ar/ARReferenceImage.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rada {

std::shared_ptr<const ARReferenceImage> ARReferenceImage::FromJpeg(std::string name, std::span<const uint8_t> bytes,
                                                                   float physicalWidth,
                                                                   ARImageOrientation orientation) {
  if (!std::isfinite(physicalWidth) || physicalWidth <= 0) {
    throw std::invalid_argument("reference image \"" + name + "\": physical width must be a positive number of metres");
  }
  if (bytes.empty()) throw std::invalid_argument("reference image \"" + name + "\": no picture bytes");
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) throw std::runtime_error("reference image \"" + name + "\": JPEG decoder unavailable");
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  const int rc = tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                                     &subsampling, &colorspace);
  std::string reason = rc != 0 ? tjGetErrorStr2(tj) : "";
  // A printed marker is a small picture; a header claiming more would ask for gigabytes.
  constexpr int kMaxSide = 16384;
  if (rc == 0 && (width > kMaxSide || height > kMaxSide)) {
    reason = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " + std::to_string(kMaxSide) +
             " a side";
    width = 0;
  }
  // The header alone can look fine for a cut-off file; decoding the pixels proves the picture.
  if (rc == 0 && width > 0 && height > 0) {
    std::vector<uint8_t> gray(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), gray.data(), width, 0, height,
                      TJPF_GRAY, 0) != 0 &&
        tjGetErrorCode(tj) == TJERR_FATAL) {
      reason = tjGetErrorStr2(tj);
      width = 0;
    }
  }
  tjDestroy(tj);
  if (rc != 0 || width <= 0 || height <= 0) {
    throw std::invalid_argument("reference image \"" + name + "\" is not a JPEG picture (" + reason + ")");
  }
  auto image = std::shared_ptr<ARReferenceImage>(new ARReferenceImage());
  image->name_ = std::move(name);
  image->physicalWidth_ = physicalWidth;
  image->pixelWidth_ = width;
  image->pixelHeight_ = height;
  image->orientation_ = orientation;
  return image;
}

bool ARReferenceImageSet::Add(Image image) {
  if (!image || Contains(image)) return false;
  images_.push_back(std::move(image));
  return true;
}

bool ARReferenceImageSet::Remove(const Image& image) {
  auto it = std::find(images_.begin(), images_.end(), image);
  if (it == images_.end()) return false;
  images_.erase(it);
  return true;
}

bool ARReferenceImageSet::Contains(const Image& image) const {
  return std::find(images_.begin(), images_.end(), image) != images_.end();
}

ARReferenceImageSet::Image ARReferenceImageSet::FindByName(const std::string& name) const {
  for (const Image& i : images_) {
    if (i->name() == name) return i;
  }
  return nullptr;
}

}  // namespace rada
