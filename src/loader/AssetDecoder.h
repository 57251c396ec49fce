#pragma once
// The decoders behind the scene loader: pictures into RGBA8 pixels, sound files into their
// length. The native build puts libpng, libjpeg-turbo and libsndfile behind it; the WebAssembly
// build the header-only stb_image and stb_vorbis. The limits below hold whichever does the work.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "loader/SoundFile.h"
#include "platform/scene/Assets.h"

namespace rada {

// Pictures larger than this on a side are refused: a phone texture is far smaller, and a
// forged header must not make us allocate gigabytes. Pixels.
inline constexpr int kMaxPictureSide = 16384;
// Nor more pixels than a few phone screens' worth (a 2400 x 1080 screen is 2.6 million): the
// header is checked before the pixels are allocated, so a tiny file claiming a huge picture
// costs nothing. 4096 x 4096, 64 MiB of RGBA.
inline constexpr uint64_t kMaxPicturePixels = 4096ull * 4096ull;

// Why a picture of this size is refused ("a PNG of 20000x1 pixels is outside 1..16384"), or
// empty when it is not. `format` is "PNG" or "JPEG".
std::string PictureSizeError(const char* format, uint64_t width, uint64_t height);

class AssetDecoder {
 public:
  virtual ~AssetDecoder() = default;

  // A PNG or JPEG file into RGBA8 pixels; false with the reason in `error` (ImageDecoder::Decode
  // gives the words), `out` unchanged.
  virtual bool DecodePicture(std::span<const uint8_t> bytes, Sprite& out, std::string& error) const = 0;
  // A sound file's length in seconds, as SoundFile::ReadLength gives it, limits included: an
  // implementation opens the file with OpenInputFile (the asset size limit, regular files only)
  // and refuses more than SoundFile::kMaxSeconds before decoding where the header tells.
  virtual bool ReadSoundLength(const std::filesystem::path& path, SoundCheck check, float& seconds, std::string& error,
                               SoundFault& fault) const = 0;

  // A library holds the one it was built with (RADA_ASSET_DECODER); the tests hold both.
  // libpng, libjpeg-turbo and libsndfile.
  static const AssetDecoder& Native();
  // stb_image and stb_vorbis, WAV lengths from the header; FLAC is refused (StbDecoder.h).
  static const AssetDecoder& Stb();
  // The one this build decodes with (RADA_ASSET_DECODER: native or stb).
  static const AssetDecoder& Default();
};

}  // namespace rada
