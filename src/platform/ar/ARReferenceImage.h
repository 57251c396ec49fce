#pragma once
// Reference images: the printed pictures the AR service looks for, built from the bytes of a
// PNG or JPEG file.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rada {

enum class ARImageOrientation : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

class ARReferenceImage {
 public:
  // Reads the picture's size from the PNG or JPEG header of `bytes`; the pixels themselves are
  // the decoder's business (the scene loader proves them at load). Throws std::invalid_argument
  // with a message naming the picture when the bytes are not a PNG or JPEG picture, or the width
  // is not a positive number. Every call makes a new image; sets compare images by identity.
  static std::shared_ptr<const ARReferenceImage> FromPicture(std::string name, std::span<const uint8_t> bytes,
                                                             float physicalWidth,
                                                             ARImageOrientation orientation = ARImageOrientation::Up);

  // The picture's size in pixels from the PNG or JPEG header of `bytes`: empty on success, else
  // why not ("neither PNG nor JPEG bytes", "20000 x 1 pixels, outside 1..16384 a side").
  static std::string ReadPictureSize(std::span<const uint8_t> bytes, int& width, int& height);

  const std::string& name() const { return name_; }
  float physicalWidth() const { return physicalWidth_; }  // metres
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  ARImageOrientation orientation() const { return orientation_; }

 private:
  ARReferenceImage() = default;

  std::string name_;
  float physicalWidth_ = 0;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  ARImageOrientation orientation_ = ARImageOrientation::Up;
};

// A set of reference images with membership by identity: two images of the same name are two
// members.
class ARReferenceImageSet {
 public:
  using Image = std::shared_ptr<const ARReferenceImage>;

  // False when the image is already a member.
  bool Add(Image image);
  // False when the image is not a member.
  bool Remove(const Image& image);
  bool Contains(const Image& image) const;
  // The first member of that name, or null.
  Image FindByName(const std::string& name) const;
  size_t size() const { return images_.size(); }
  bool empty() const { return images_.empty(); }
  const std::vector<Image>& images() const { return images_; }

 private:
  std::vector<Image> images_;
};

}  // namespace rada
