/*
 * Passes picture and sound requests on to the host's own decoders, and words the refusal of a
 * picture whose size is out of bounds.
 */
#include "host/loader/AssetDecoder.h"

#include "host/loader/ImageDecoder.h"

namespace rada {

namespace {

class NativeAssetDecoder final : public AssetDecoder {
 public:
  bool DecodePicture(std::span<const uint8_t> bytes, Sprite& out, std::string& error) const override {
    return ImageDecoder::Decode(bytes, out, error);
  }
  bool ReadSoundLength(const std::filesystem::path& path, SoundCheck check, float& seconds, std::string& error,
                       SoundFault& fault) const override {
    return SoundFile::ReadLength(path, check, seconds, error, fault);
  }
};

}  // namespace

std::string PictureSizeError(const char* format, uint64_t width, uint64_t height) {
  const std::string size = std::string("a ") + format + " of " + std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return size + " pixels is outside 1.." + std::to_string(kMaxPictureSide);
  }
  // The sides are bounded first because this product can wrap: 2^32 x 2^32 gives 0 in 64 bits and
  // would pass here.
  if (width * height > kMaxPicturePixels) {
    return size + " pixels is more than the " + std::to_string(kMaxPicturePixels) + " pixels a picture may have";
  }
  return "";
}

const AssetDecoder& AssetDecoder::Native() {
  // Made on the first call and kept until the program ends, so callers may hold the reference but
  // must not delete it.
  static const NativeAssetDecoder decoder;
  return decoder;
}

}  // namespace rada
