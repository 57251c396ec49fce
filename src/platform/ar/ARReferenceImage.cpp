#include "platform/ar/ARReferenceImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#ifdef RADA_HAVE_TURBOJPEG
#include <turbojpeg.h>
#else
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#endif

namespace rada {
namespace {

// A printed marker is a small picture; a header claiming more would ask for gigabytes.
constexpr int kMaxSide = 16384;

// Reads the picture's size and decodes its pixels, which proves a file whose header alone looks
// fine; false with the decoder's reason otherwise. libturbojpeg on the desktop; the WebAssembly
// build has stb_image.
bool DecodeGray(std::span<const uint8_t> bytes, int& width, int& height, std::string& reason) {
#ifdef RADA_HAVE_TURBOJPEG
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) {
    reason = "JPEG decoder unavailable";
    return false;
  }
  int subsampling = 0;
  int colorspace = 0;
  const int rc = tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                                     &subsampling, &colorspace);
  bool ok = rc == 0;
  if (!ok) reason = tjGetErrorStr2(tj);
  if (ok && (width > kMaxSide || height > kMaxSide)) {
    reason = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " + std::to_string(kMaxSide) +
             " a side";
    ok = false;
  }
  if (ok && width > 0 && height > 0) {
    std::vector<uint8_t> gray(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), gray.data(), width, 0, height,
                      TJPF_GRAY, 0) != 0 &&
        tjGetErrorCode(tj) == TJERR_FATAL) {
      reason = tjGetErrorStr2(tj);
      ok = false;
    }
  }
  tjDestroy(tj);
  return ok;
#else
  const auto size = static_cast<int>(std::min<size_t>(bytes.size(), 0x7fffffff));
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0) {
    reason = stbi_failure_reason();
    return false;
  }
  if (width > kMaxSide || height > kMaxSide) {
    reason = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " + std::to_string(kMaxSide) +
             " a side";
    return false;
  }
  stbi_uc* gray = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 1);
  if (gray == nullptr) {
    reason = stbi_failure_reason();
    return false;
  }
  stbi_image_free(gray);
  return true;
#endif
}

}  // namespace

std::shared_ptr<const ARReferenceImage> ARReferenceImage::FromJpeg(std::string name, std::span<const uint8_t> bytes,
                                                                   float physicalWidth,
                                                                   ARImageOrientation orientation) {
  if (!std::isfinite(physicalWidth) || physicalWidth <= 0) {
    throw std::invalid_argument("reference image \"" + name + "\": physical width must be a positive number of metres");
  }
  if (bytes.empty()) throw std::invalid_argument("reference image \"" + name + "\": no picture bytes");
  int width = 0;
  int height = 0;
  std::string reason;
  const bool decoded = DecodeGray(bytes, width, height, reason);
  if (!decoded || width <= 0 || height <= 0) {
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
