/*
 * Walks a WAV file's chunks for its format, where its samples start and how many frames it
 * declares, and words the reasons for refusing a sound's length. No sample is decoded here. A walk
 * that stops early returns what it has gathered so far, with declaredFrames still -1, so callers
 * must test the fields they need. The functions that word refusals return text, and an empty
 * string means the length was accepted.
 */
#include "loader/SoundHeader.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstring>

#include "loader/SoundFile.h"

namespace rada {

namespace {

uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more would not
  // fit when shifted by 24.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// Loops because pread may return fewer bytes than asked; end of file and a read error both give
// false. The descriptor's own position does not move.
bool ReadAt(int fd, uint64_t at, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(at + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

WavHeader ReadWavHeader(int fd, uint64_t fileSize) {
  WavHeader h;
  uint8_t head[12];
  if (!ReadAt(fd, 0, head, sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0) return h;
  const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
  if (!rf64 && std::memcmp(head, "RIFF", 4) != 0) return h;
  h.wave = true;
  uint64_t dataBytes = 0;
  bool haveData = false;
  uint64_t at = 12;
  // A voice file has a handful of chunks; a forged one with thousands is not walked to its end.
  for (int chunk = 0; chunk < 64 && at + 8 <= fileSize; ++chunk) {
    uint8_t ch[8];
    if (!ReadAt(fd, at, ch, sizeof ch)) return h;
    const uint32_t size = Le32(ch + 4);
    if (std::memcmp(ch, "ds64", 4) == 0 && size >= 16) {
      uint8_t ds[16];
      if (!ReadAt(fd, at + 8, ds, sizeof ds)) return h;
      dataBytes = Le64(ds + 8);
    } else if (std::memcmp(ch, "fmt ", 4) == 0 && size >= 16) {
      uint8_t f[26] = {};
      if (!ReadAt(fd, at + 8, f, 16)) return h;
      if (size >= 26 && !ReadAt(fd, at + 24, f + 16, 10)) return h;
      h.haveFormat = true;
      h.formatTag = Le16(f);
      h.channels = Le16(f + 2);
      h.sampleRate = Le32(f + 4);
      h.blockAlign = Le16(f + 12);
      if (size >= 26) h.subFormatTag = Le16(f + 24);
    } else if (std::memcmp(ch, "data", 4) == 0) {
      // An RF64 size of 0xFFFFFFFF keeps the 64-bit length taken from an earlier ds64 chunk.
      if (!(rf64 && size == 0xFFFFFFFFu)) dataBytes = size;
      haveData = true;
      h.dataOffset = at + 8;
      break;
    }
    at += 8 + size + (size & 1u);
  }
  // 0 and 0xFFFFFFFF are what streaming writers leave when they never come back to the header.
  if (!haveData || h.blockAlign == 0 || dataBytes == 0 || (!rf64 && dataBytes == 0xFFFFFFFFu)) return h;
  // Division drops a partial last frame: 10 bytes at 4 per frame declare 2 frames.
  h.declaredFrames = static_cast<int64_t>(dataBytes / h.blockAlign);
  return h;
}

std::string SoundSeconds(double s) { return fmt::format("{:.3f} s", s); }

std::string SoundTooLong(double s) {
  return "lasts " + SoundSeconds(s) + ", more than the " + fmt::format("{:.0f}", SoundFile::kMaxSeconds) +
         " s a clip may last";
}

// With no frames, `fault` and `seconds` stay untouched, so the caller sets `fault` beforehand.
// Exactly 600 s passes: 28800000 frames at 48000.
std::string AcceptSoundFrames(int64_t frames, double rate, float& seconds, SoundFault& fault) {
  if (frames <= 0) return "it holds no sound";
  if (static_cast<double>(frames) / rate > SoundFile::kMaxSeconds) {
    fault = SoundFault::TooLong;
    return SoundTooLong(static_cast<double>(frames) / rate);
  }
  fault = SoundFault::None;
  seconds = static_cast<float>(static_cast<double>(frames) / rate);
  return "";
}

std::string SoundCutShort(double headerSeconds, double decodedSeconds, const std::string& decoderError) {
  const std::string why = "its header says " + SoundSeconds(headerSeconds) + ", but " + SoundSeconds(decodedSeconds) +
                          " of sound decode (the file is cut short";
  return why + (decoderError.empty() ? ")" : " or damaged: " + decoderError + ")");
}

}  // namespace rada
