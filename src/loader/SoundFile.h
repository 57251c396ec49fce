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

// Why a sound file was refused, for the words around the reason.
enum class SoundFault {
  None,
  Unreadable,   // not opened as a file: missing, a folder, over the asset size limit
  Undecodable,  // no sound, damaged, or cut short
  TooLong,      // longer than SoundFile::kMaxSeconds
};

class SoundFile {
 public:
  // A voice line lasts seconds, a station's monologue a minute or two; ten minutes leaves room
  // for a long narration and still refuses a music album, or a forged header that would keep
  // a line on screen for hours.
  static constexpr double kMaxSeconds = 600;

  // The file's length in seconds. On failure returns false, says why in `error` and which kind
  // of fault in `fault`; `seconds` is then unchanged. Unreadable: ReadInputFile's reason ("is
  // larger than 64 MiB, the limit for an asset file"), checked before anything is decoded.
  // Undecodable: "it holds no sound", "its header says 261.680 s, but 0.906 s of sound decode
  // (the file is cut short)", the decoder's own words. TooLong: "lasts 601.000 s, more than the
  // 600 s a clip may last".
  static bool ReadLength(const std::filesystem::path& path, SoundCheck check, float& seconds, std::string& error,
                         SoundFault& fault);
};

}  // namespace rada
