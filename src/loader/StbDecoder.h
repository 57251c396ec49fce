#pragma once
// The asset decoder on header-only libraries, for the WebAssembly build (and tested beside the
// native one on the desktop): stb_image for PNG and JPEG, stb_vorbis for Ogg Vorbis, WAV lengths
// from the RIFF header. Its words and limits are the native decoder's where stb can tell the
// same; where it cannot:
// - a JPEG cut inside its pixel data and closed with an end marker decodes, its lost rows blank
//   (libjpeg refuses it as "premature end of data segment"); one cut without the marker fails;
// - its own words for damage ("corrupt PNG data: bad zlib header"), not libpng's; a sound file
//   it cannot read at all gets libsndfile's words ("Format not recognised.");
// - FLAC is refused: "FLAC sound is not decoded in this build; use WAV or Ogg Vorbis";
// - WAV files other than PCM, float, A-law and mu-law are refused by their format tag;
// - 16-bit PNG samples keep their high byte (libpng rounds): one step apart at most.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "loader/AssetDecoder.h"

namespace rada {

class StbDecoder final : public AssetDecoder {
 public:
  bool DecodePicture(std::span<const uint8_t> bytes, Sprite& out, std::string& error) const override;
  bool ReadSoundLength(const std::filesystem::path& path, SoundCheck check, float& seconds, std::string& error,
                       SoundFault& fault) const override;
};

}  // namespace rada
