// AssetDecoder::Native(): libpng, libjpeg-turbo and libsndfile.

#include "loader/AssetDecoder.h"
#include "loader/ImageDecoder.h"

namespace rada {

namespace {

// Holds no state of its own: each call goes straight to the matching reader and hands back its
// result, error text and fault unchanged.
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

// The one decoder is made on the first call and lasts until the program ends, so callers may keep
// the reference.
const AssetDecoder& AssetDecoder::Native() {
  static const NativeAssetDecoder decoder;
  return decoder;
}

}  // namespace rada
