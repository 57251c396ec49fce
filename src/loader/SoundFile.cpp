#include "loader/SoundFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "loader/InputFile.h"
#include "loader/SoundHeader.h"

namespace rada {

namespace {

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
    return SoundTooLong(static_cast<double>(info.frames) / rate);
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
    return SoundCutShort(static_cast<double>(header) / rate, static_cast<double>(decoded) / rate, decoderError);
  }
  if (!decoderError.empty()) return decoderError;
  if (header < 0 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
    // A whole Ogg stream ends in a page that gives its length; without it the file was cut.
    return "the stream's last page is missing (the file is cut short); " +
           SoundSeconds(static_cast<double>(decoded) / rate) + " of sound decode";
  }
  return AcceptSoundFrames(decoded, rate, seconds, fault);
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
  const int64_t declared = ReadWavHeader(fd, size).declaredFrames;
  {
    Decoder decoder(fd);
    fault = SoundFault::Undecodable;
    error = decoder.file() == nullptr ? sf_strerror(nullptr) : Check(decoder, declared, check, seconds, fault);
  }
  close(fd);
  return error.empty();
}

}  // namespace rada
