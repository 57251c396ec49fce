#pragma once
// What both sound decoders read without decoding: a WAV file's RIFF header, and the words in
// which a length is refused.

#include <cstdint>
#include <string>

#include "loader/SoundFile.h"

namespace rada {

// A WAV (or RF64) file's header as far as its length goes.
struct WavHeader {
  bool wave = false;          // a RIFF or RF64 file of form WAVE
  bool haveFormat = false;    // its fmt chunk was read
  uint16_t formatTag = 0;     // 1 PCM, 3 float, 6 A-law, 7 mu-law, 0xFFFE extensible
  uint16_t subFormatTag = 0;  // of an extensible file: the first two bytes of its subformat
  uint16_t channels = 0;
  uint32_t sampleRate = 0;  // frames per second
  uint32_t blockAlign = 0;  // bytes per frame
  uint64_t dataOffset = 0;  // where the data chunk's samples begin, 0 when there is none
  // The frames the data chunk declares, or -1 when it declares none (a stream written without
  // knowing its length, 0 or 0xFFFFFFFF bytes) or there is no such chunk.
  int64_t declaredFrames = -1;
};

// Reads the header of the open file `fd` of `fileSize` bytes; wave is false when it is no WAV.
// Decoders trim the length to the bytes present, so a file cut short is told only by comparing
// declaredFrames with them.
WavHeader ReadWavHeader(int fd, uint64_t fileSize);

// "5.000 s"
std::string SoundSeconds(double seconds);
// "lasts 601.000 s, more than the 600 s a clip may last"
std::string SoundTooLong(double seconds);
// The last step of every length check: `frames` of sound at `rate` frames a second are no sound,
// too long (SoundFault::TooLong), or the clip's length, put in `seconds` ("" and SoundFault::None).
std::string AcceptSoundFrames(int64_t frames, double rate, float& seconds, SoundFault& fault);
// "its header says 5.000 s, but 1.666 s of sound decode (the file is cut short)", with the
// decoder's words when it also failed: "... (the file is cut short or damaged: WORDS)".
std::string SoundCutShort(double headerSeconds, double decodedSeconds, const std::string& decoderError);

}  // namespace rada
