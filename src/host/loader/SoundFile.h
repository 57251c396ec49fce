#pragma once
// Reads what the scene needs of a sound file (WAV, FLAC or Ogg Vorbis): its length.

#include <filesystem>
#include <string>

namespace rada {

class SoundFile {
 public:
  // The file's length in seconds. On failure returns false and says why in `error` (the
  // decoder's own words: "File contains data in an unknown format.", ...); `seconds` is then
  // unchanged. A file that opens but holds no sound is refused as well.
  static bool ReadLength(const std::filesystem::path& path, float& seconds, std::string& error);
};

}  // namespace rada
