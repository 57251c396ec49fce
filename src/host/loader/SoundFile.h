#pragma once
// Reads what the scene needs of a sound file (WAV, FLAC or Ogg Vorbis): its length.

#include <filesystem>
#include <string>

namespace rada {

// How much of a sound file is decoded to prove it whole.
enum class SoundCheck {
  // The length comes from the header (Ogg: from its last page) and is proven by decoding the
  // last tenth of a second: a file cut short fails there, at little cost per clip.
  Ends,
  // Every frame is decoded, so damage in the middle is found too (`rada check`).
  Whole,
};

class SoundFile {
 public:
  // A voice line lasts seconds, a station's monologue a minute or two; ten minutes leaves room
  // for a long narration and still refuses a music album, or a forged header that would keep
  // a line on screen for hours.
  static constexpr double kMaxSeconds = 600;

  // The file's length in seconds. On failure returns false and says why in `error` ("is larger
  // than 64 MiB, the limit for an asset file", "its header says 261.68 s, but 0.906 s of sound
  // decode", the decoder's own words, ...); `seconds` is then unchanged. The file's size is
  // checked before anything is decoded; a file that holds no sound, or more than kMaxSeconds,
  // is refused as well. `unreadable` tells a file that could not be opened as a file (then
  // `error` is ReadInputFile's reason) from one that did not decode.
  static bool ReadLength(const std::filesystem::path& path, SoundCheck check, float& seconds, std::string& error,
                         bool& unreadable);
};

}  // namespace rada
