/*
 * Turns picture bytes into immutable reference images and keeps sets of them. FromPicture checks
 * the physical width, has ReadPictureSize choose a header parser by the file's leading bytes, and
 * makes the object once everything has passed. The parsers report failure as a reason string,
 * which FromPicture turns into an exception.
 */
#include "platform/ar/ARReferenceImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace rada {

namespace {

// Reads without a bounds check, so callers make sure that at + count lies within the bytes; more
// than 4 bytes would not fit the result. The bytes 0x01 0x2C give 1 * 256 + 44 = 300.
uint32_t BigEndian(std::span<const uint8_t> b, size_t at, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// The size in a PNG's IHDR chunk, which the format puts first. Empty on success.
std::string PngSize(std::span<const uint8_t> b, uint32_t& width, uint32_t& height) {
  // The 24 bytes are the signature (8), chunk length (4), chunk type (4), width (4) and height
  // (4); the type at offset 12 must spell IHDR.
  if (b.size() < 24 || BigEndian(b, 12, 4) != 0x49484452u) return "a PNG file without its header chunk";
  width = BigEndian(b, 16, 4);
  height = BigEndian(b, 20, 4);
  return "";
}

// The size in a JPEG's start-of-frame segment, found by walking the segments after SOI.
std::string JpegSize(std::span<const uint8_t> b, uint32_t& width, uint32_t& height) {
  size_t at = 2;
  // Here `at` stands on a segment's 0xFF, with the marker one byte on and the length two bytes on,
  // so four bytes must remain.
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return "a JPEG file with damaged segments";
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const uint32_t length = BigEndian(b, at + 2, 2);
    // SOF0..SOF15, less DHT (C4), JPG (C8) and DAC (CC): precision, height, width.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Height and width end 9 bytes after the segment's start, so both the declared length and
      // the bytes present must reach that far.
      if (length < 8 || at + 9 > b.size()) break;
      height = BigEndian(b, at + 5, 2);
      width = BigEndian(b, at + 7, 2);
      return "";
    }
    if (marker == 0xDA || marker == 0xD9 || length < 2) break;  // pixels or end before any frame
    // The length counts its own two bytes but not the two of the marker: a segment at 2 with
    // length 16 is followed by one at 20.
    at += 2 + length;
  }
  return "a JPEG file without a frame header";
}

}  // namespace

std::string ARReferenceImage::ReadPictureSize(std::span<const uint8_t> bytes, int& width, int& height) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint32_t w = 0;
  uint32_t h = 0;
  std::string reason = "neither PNG nor JPEG bytes";
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) {
    reason = PngSize(bytes, w, h);
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    reason = JpegSize(bytes, w, h);
  }
  // A printed marker is a small picture; a header claiming more would ask for gigabytes.
  constexpr uint32_t kMaxSide = 16384;
  // Checked while still unsigned, since a PNG header can hold values too large for the int
  // results.
  if (reason.empty() && (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)) {
    reason =
        std::to_string(w) + " x " + std::to_string(h) + " pixels, outside 1.." + std::to_string(kMaxSide) + " a side";
  }
  // A failure leaves the caller's width and height untouched.
  if (!reason.empty()) return reason;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return "";
}

std::shared_ptr<const ARReferenceImage> ARReferenceImage::FromPicture(std::string name, std::span<const uint8_t> bytes,
                                                                      float physicalWidth,
                                                                      ARImageOrientation orientation) {
  // NaN compares false with everything and would pass `<= 0` alone, hence the isfinite test.
  if (!std::isfinite(physicalWidth) || physicalWidth <= 0) {
    throw std::invalid_argument("reference image \"" + name + "\": physical width must be a positive number of metres");
  }
  if (bytes.empty()) throw std::invalid_argument("reference image \"" + name + "\": no picture bytes");
  int width = 0;
  int height = 0;
  if (std::string reason = ReadPictureSize(bytes, width, height); !reason.empty()) {
    throw std::invalid_argument("reference image \"" + name + "\" is not a PNG or JPEG picture (" + reason + ")");
  }
  // The constructor is private, out of make_shared's reach, so the object is made with new here.
  auto image = std::shared_ptr<ARReferenceImage>(new ARReferenceImage());
  image->name_ = std::move(name);
  image->physicalWidth_ = physicalWidth;
  image->pixelWidth_ = width;
  image->pixelHeight_ = height;
  image->orientation_ = orientation;
  return image;
}

bool ARReferenceImageSet::Add(Image image) {
  // Null is refused too, which lets FindByName dereference every member.
  if (!image || Contains(image)) return false;
  images_.push_back(std::move(image));
  return true;
}

bool ARReferenceImageSet::Remove(const Image& image) {
  auto it = std::find(images_.begin(), images_.end(), image);
  if (it == images_.end()) return false;
  // Erasing keeps the others in the order they were added, on which FindByName's choice among
  // equal names rests.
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
