#include "host/loader/SoundFile.h"

#include <fmt/format.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/loader/InputFile.h"

namespace rada {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

bool ReadAt(int fd, uint64_t at, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(at + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The frames a WAV (or RF64) file's header declares in its data chunk, or -1 when it declares
// none (a stream written without knowing its length) or is no such file. The decoder trims
// the length to the bytes present, so a file cut short is told only by comparing the two.
int64_t DeclaredWavFrames(int fd, uint64_t fileSize) {
  uint8_t head[12];
  if (!ReadAt(fd, 0, head, sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
  const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
  if (!rf64 && std::memcmp(head, "RIFF", 4) != 0) return -1;
  uint64_t dataBytes = 0;
  uint32_t blockAlign = 0;
  bool haveData = false;
  uint64_t at = 12;
  // A voice file has a handful of chunks; a forged one with thousands is not walked to its end.
  for (int chunk = 0; chunk < 64 && at + 8 <= fileSize; ++chunk) {
    uint8_t ch[8];
    if (!ReadAt(fd, at, ch, sizeof ch)) return -1;
    const uint32_t size = Le32(ch + 4);
    if (std::memcmp(ch, "ds64", 4) == 0 && size >= 16) {
      uint8_t ds[16];
      if (!ReadAt(fd, at + 8, ds, sizeof ds)) return -1;
      dataBytes = Le64(ds + 8);
    } else if (std::memcmp(ch, "fmt ", 4) == 0 && size >= 16) {
      uint8_t f[16];
      if (!ReadAt(fd, at + 8, f, sizeof f)) return -1;
      blockAlign = static_cast<uint32_t>(f[12]) | static_cast<uint32_t>(f[13]) << 8;
    } else if (std::memcmp(ch, "data", 4) == 0) {
      if (!(rf64 && size == 0xFFFFFFFFu)) dataBytes = size;
      haveData = true;
      break;
    }
    at += 8 + size + (size & 1u);
  }
  // 0 and 0xFFFFFFFF are what streaming writers leave when they never come back to the header.
  if (!haveData || blockAlign == 0 || dataBytes == 0 || (!rf64 && dataBytes == 0xFFFFFFFFu)) return -1;
  return static_cast<int64_t>(dataBytes / blockAlign);
}

// Decodes from the current position to the end, or until more than `limit` frames came;
// false when the decoder fails on the way.
bool DecodeToEnd(SNDFILE* file, int channels, sf_count_t limit, sf_count_t& decoded) {
  std::vector<float> buffer(static_cast<size_t>(channels) * 4096);
  decoded = 0;
  while (decoded <= limit) {
    const sf_count_t n = sf_readf_float(file, buffer.data(), 4096);
    if (n <= 0) break;
    decoded += n;
  }
  return sf_error(file) == SF_ERR_NO_ERROR;
}

std::string Seconds(double s) { return fmt::format("{:.3f} s", s); }

std::string TooLong(double s) {
  return "lasts " + Seconds(s) + ", more than the " + fmt::format("{:.0f}", SoundFile::kMaxSeconds) +
         " s a clip may last";
}

// An open sound file; a decoder that failed on a seek may not come back to the start, so a
// second pass opens the file afresh.
class Decoder {
 public:
  explicit Decoder(int fd) : fd_(fd) { Open(); }
  ~Decoder() {
    if (file_ != nullptr) sf_close(file_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool Open() {
    if (file_ != nullptr) sf_close(file_);
    info_ = SF_INFO{};
    file_ = lseek(fd_, 0, SEEK_SET) == 0 ? sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE) : nullptr;
    return file_ != nullptr;
  }
  SNDFILE* file() const { return file_; }
  const SF_INFO& info() const { return info_; }

 private:
  int fd_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
};

std::string Check(Decoder& d, int64_t declared, SoundCheck check, float& seconds, SoundFault& fault) {
  fault = SoundFault::Undecodable;
  const SF_INFO info = d.info();
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0) return "it holds no sound";
  const double rate = info.samplerate;
  const bool known = info.frames != std::numeric_limits<sf_count_t>::max();
  // A header that claims too long a clip is refused before anything is decoded.
  if (known && static_cast<double>(info.frames) / rate > SoundFile::kMaxSeconds) {
    fault = SoundFault::TooLong;
    return TooLong(static_cast<double>(info.frames) / rate);
  }
  const int64_t header = declared >= 0 ? declared : (known ? info.frames : -1);
  // A stream that does not say its length is decoded no further than a clip may last.
  const sf_count_t limit = static_cast<sf_count_t>(SoundFile::kMaxSeconds * rate) + 1;
  bool whole = check == SoundCheck::Whole || header < 0;
  sf_count_t decoded = 0;
  if (!whole) {
    const sf_count_t tail = std::max<sf_count_t>(1, info.samplerate / 10);
    const sf_count_t from = std::max<sf_count_t>(0, info.frames - tail);
    sf_count_t rest = 0;
    const bool ok = sf_seek(d.file(), from, SEEK_SET) == from && DecodeToEnd(d.file(), info.channels, limit, rest);
    decoded = from + rest;
    // A failed seek or a short end: decode from the start to tell how much of it is sound.
    whole = !ok || decoded != header;
    if (whole && !d.Open()) return sf_strerror(nullptr);
  }
  std::string decoderError;
  if (whole && !DecodeToEnd(d.file(), info.channels, limit, decoded)) decoderError = sf_strerror(d.file());
  if (header >= 0 && std::abs(static_cast<double>(decoded - header)) > 1) {
    const std::string why = "its header says " + Seconds(static_cast<double>(header) / rate) + ", but " +
                            Seconds(static_cast<double>(decoded) / rate) + " of sound decode (the file is cut short";
    return why + (decoderError.empty() ? ")" : " or damaged: " + decoderError + ")");
  }
  if (!decoderError.empty()) return decoderError;
  if (header < 0 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
    // A whole Ogg stream ends in a page that gives its length; without it the file was cut.
    return "the stream's last page is missing (the file is cut short); " +
           Seconds(static_cast<double>(decoded) / rate) + " of sound decode";
  }
  if (decoded <= 0) return "it holds no sound";
  if (static_cast<double>(decoded) / rate > SoundFile::kMaxSeconds) {
    fault = SoundFault::TooLong;
    return TooLong(static_cast<double>(decoded) / rate);
  }
  fault = SoundFault::None;
  seconds = static_cast<float>(static_cast<double>(decoded) / rate);
  return "";
}

}  // namespace

bool SoundFile::ReadLength(const std::filesystem::path& path, SoundCheck check, float& seconds, std::string& error,
                           SoundFault& fault) {
  int fd = -1;
  uint64_t size = 0;
  std::string refused = OpenInputFile(path, kAssetFileLimit, fd, size);
  if (!refused.empty()) {
    fault = SoundFault::Unreadable;
    error = std::move(refused);
    return false;
  }
  const int64_t declared = DeclaredWavFrames(fd, size);
  {
    Decoder decoder(fd);
    fault = SoundFault::Undecodable;
    error = decoder.file() == nullptr ? sf_strerror(nullptr) : Check(decoder, declared, check, seconds, fault);
  }
  close(fd);
  return error.empty();
}

}  // namespace rada
