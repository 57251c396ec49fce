#include "loader/StbDecoder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "loader/ImageDecoder.h"
#include "loader/InputFile.h"
#include "loader/SoundHeader.h"

// Each translation unit that decodes with stb keeps its own copy, so they never clash.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace rada {

namespace {

// ---- Pictures ----

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// stb_image's short reasons for a valid file of a kind it does not decode.
bool StbUnsupported(const std::string& reason) {
  return reason == "only 8-bit" || reason == "no header height" || reason == "1/2/4/8/16-bit only" ||
         reason == "unknown image type";
}

// What stb_image would not say in libjpeg's words: the frame's coding process and sample
// precision, and whether the file ends before its end marker. Empty when neither is wrong.
std::string JpegStructureError(std::span<const uint8_t> bytes) {
  size_t i = 2;
  size_t scan = 0;  // where the first scan begins, 0 before it
  while (i + 4 <= bytes.size() && scan == 0) {
    if (bytes[i] != 0xFF) return "";  // damage stb_image names itself
    const uint8_t marker = bytes[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && i + 5 <= bytes.size()) {
      if (marker > 0xC2) return fmt::format("unsupported JPEG: Unsupported JPEG process: SOF type {:#04x}", marker);
      if (bytes[i + 4] != 8) return fmt::format("unsupported JPEG: Unsupported JPEG data precision {}", bytes[i + 4]);
    }
    if (marker == 0xDA) scan = i;
    i += 2 + Be16(&bytes[i + 2]);
  }
  if (scan == 0) return "";
  // In the entropy-coded data every 0xFF byte is followed by 0 or a restart marker, so the
  // end marker cannot be mistaken.
  for (size_t k = scan; k + 1 < bytes.size(); ++k) {
    if (bytes[k] == 0xFF && bytes[k + 1] == 0xD9) return "";
  }
  return "corrupt JPEG data: Premature end of JPEG file";
}

bool DecodeStbPicture(std::span<const uint8_t> bytes, Sprite& out, std::string& error) {
  const bool png = ImageDecoder::IsPng(bytes);
  if (!png && !ImageDecoder::IsJpeg(bytes)) {
    error = "not a PNG or JPEG file";
    return false;
  }
  const char* format = png ? "PNG" : "JPEG";
  // stb_image counts in int; an asset file is at most 64 MiB.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = std::string("a ") + format + " file larger than 2 GiB";
    return false;
  }
  const int size = static_cast<int>(bytes.size());
  auto failed = [&](const char* reason) {
    const std::string text = reason != nullptr ? reason : "the decoder gives no reason";
    if (StbUnsupported(text)) return std::string("unsupported ") + format + ": " + text;
    return std::string("corrupt ") + format + " data: " + text;
  };
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!png) {
    if (std::string wrong = JpegStructureError(bytes); !wrong.empty()) {
      error = std::move(wrong);
      return false;
    }
  }
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0) {
    error = failed(stbi_failure_reason());
    return false;
  }
  if (std::string refused = PictureSizeError(format, static_cast<uint64_t>(std::max(width, 0)),
                                             static_cast<uint64_t>(std::max(height, 0)));
      !refused.empty()) {
    error = std::move(refused);
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    error = failed(stbi_failure_reason());
    return false;
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

// ---- Sounds ----

bool ReadAll(int fd, uint64_t size, std::vector<uint8_t>& out) {
  out.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, out.data() + done, size - done, static_cast<off_t>(done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

std::string WavLength(const WavHeader& h, uint64_t fileSize, float& seconds, SoundFault& fault) {
  fault = SoundFault::Undecodable;
  if (!h.haveFormat || h.dataOffset == 0) return "it holds no sound";
  const uint16_t tag = h.formatTag == 0xFFFE ? h.subFormatTag : h.formatTag;
  if (tag != 1 && tag != 3 && tag != 6 && tag != 7) {
    return fmt::format("its WAV encoding (format {:#06x}) is not decoded in this build; use PCM WAV or Ogg Vorbis",
                       tag);
  }
  if (h.sampleRate == 0 || h.channels == 0 || h.blockAlign == 0) return "it holds no sound";
  const double rate = h.sampleRate;
  const uint64_t present = (fileSize > h.dataOffset ? fileSize - h.dataOffset : 0) / h.blockAlign;
  int64_t frames = static_cast<int64_t>(present);
  if (h.declaredFrames >= 0) {
    // A header that claims too long a clip is refused before its length is trusted.
    if (static_cast<double>(h.declaredFrames) / rate > SoundFile::kMaxSeconds) {
      fault = SoundFault::TooLong;
      return SoundTooLong(static_cast<double>(h.declaredFrames) / rate);
    }
    frames = std::min(frames, h.declaredFrames);
    if (h.declaredFrames - frames > 1) {
      return SoundCutShort(static_cast<double>(h.declaredFrames) / rate, static_cast<double>(frames) / rate, "");
    }
    frames = h.declaredFrames;
  }
  return AcceptSoundFrames(frames, rate, seconds, fault);
}

uint32_t OggCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// Whether the stream's last page is whole and marked as its end. Libraries that read the length
// from the last page take any last page; without the end mark the file was cut.
bool OggEndsWhole(const std::vector<uint8_t>& b) {
  for (size_t at = b.size() >= 27 ? b.size() - 27 + 1 : 0; at-- > 0;) {
    if (std::memcmp(&b[at], "OggS", 4) != 0 || b[at + 4] != 0) continue;
    const size_t segments = b[at + 26];
    if (at + 27 + segments > b.size()) continue;
    size_t length = 27 + segments;
    for (size_t s = 0; s < segments; ++s) length += b[at + 27 + s];
    if (at + length > b.size()) continue;  // a page cut short, or "OggS" inside a packet
    std::vector<uint8_t> page(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + length));
    const uint32_t stored = static_cast<uint32_t>(page[22]) | static_cast<uint32_t>(page[23]) << 8 |
                            static_cast<uint32_t>(page[24]) << 16 | static_cast<uint32_t>(page[25]) << 24;
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    if (OggCrc(page.data(), page.size()) != stored) continue;  // "OggS" inside a packet
    return (b[at + 5] & 0x04) != 0;
  }
  return false;
}

// libsndfile's words where the fault is the same, so both builds say the same of a bad file.
std::string VorbisWords(int code) {
  switch (code) {
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page:
    case VORBIS_invalid_stream_structure_version:
      return "it is not an Ogg Vorbis stream";
    case VORBIS_outofmem:
      return "stb_vorbis ran out of memory";
    default:
      return "Supported file format but file is malformed.";
  }
}

class Vorbis {
 public:
  explicit Vorbis(const std::vector<uint8_t>& bytes) : bytes_(bytes) { Open(); }
  ~Vorbis() { Close(); }
  Vorbis(const Vorbis&) = delete;
  Vorbis& operator=(const Vorbis&) = delete;

  // A decoder that failed on a seek may not come back to the start, so a second pass opens afresh.
  bool Open() {
    Close();
    file_ = stb_vorbis_open_memory(bytes_.data(), static_cast<int>(bytes_.size()), &error_, nullptr);
    return file_ != nullptr;
  }
  stb_vorbis* file() const { return file_; }
  int error() const { return error_; }

 private:
  void Close() {
    if (file_ != nullptr) stb_vorbis_close(file_);
    file_ = nullptr;
  }
  const std::vector<uint8_t>& bytes_;
  stb_vorbis* file_ = nullptr;
  int error_ = 0;
};

// Decodes from the current position to the end, or until more than `limit` frames came.
int64_t VorbisToEnd(stb_vorbis* f, int64_t limit) {
  int64_t decoded = 0;
  while (decoded <= limit) {
    int channels = 0;
    float** output = nullptr;
    const int n = stb_vorbis_get_frame_float(f, &channels, &output);
    if (n <= 0) break;
    decoded += n;
  }
  return decoded;
}

// The first `count` packets of the file's first Ogg stream, joined from its pages' segments; fewer
// where the pages end, are damaged or the packets pass `limit` bytes.
std::vector<std::vector<uint8_t>> FirstOggPackets(const std::vector<uint8_t>& bytes, size_t count, size_t limit) {
  std::vector<std::vector<uint8_t>> packets(1);
  size_t total = 0;
  for (size_t page = 0; page + 27 <= bytes.size() && packets.size() <= count;) {
    if (std::memcmp(&bytes[page], "OggS", 4) != 0) break;
    const size_t segments = bytes[page + 26];
    size_t body = page + 27 + segments;
    if (body > bytes.size()) break;
    for (size_t s = 0; s < segments && packets.size() <= count; ++s) {
      const size_t lace = bytes[page + 27 + s];
      if (body + lace > bytes.size() || (total += lace) > limit) return {};
      packets.back().insert(packets.back().end(), bytes.begin() + body, bytes.begin() + body + lace);
      body += lace;
      if (lace < 255) packets.emplace_back();
    }
    page = body;
  }
  packets.pop_back();
  return packets;
}

// stb_vorbis trusts the comment header's counts and lengths: a forged one makes it allocate
// without bound and, when that fails, free pointers it never set. The comment packet is read
// here first, and a count or length that runs past the packet is refused.
bool CommentsFit(const std::vector<uint8_t>& bytes) {
  const auto packets = FirstOggPackets(bytes, 2, size_t{16} << 20);
  if (packets.size() < 2) return true;  // stb finds the fault itself before the comments
  const std::vector<uint8_t>& p = packets[1];
  if (p.size() < 7 || p[0] != 3 || std::memcmp(&p[1], "vorbis", 6) != 0) return true;
  size_t at = 7;
  const auto u32 = [&](uint64_t& out) {
    if (at + 4 > p.size()) return false;
    out = uint64_t{p[at]} | uint64_t{p[at + 1]} << 8 | uint64_t{p[at + 2]} << 16 | uint64_t{p[at + 3]} << 24;
    at += 4;
    return true;
  };
  uint64_t vendor = 0, comments = 0;
  if (!u32(vendor) || vendor > p.size() - at) return false;
  at += vendor;
  if (!u32(comments) || comments > (p.size() - at) / 4) return false;
  for (uint64_t i = 0; i < comments; ++i) {
    uint64_t length = 0;
    if (!u32(length) || length > p.size() - at) return false;
    at += length;
  }
  return true;
}

std::string OggLength(const std::vector<uint8_t>& bytes, SoundCheck check, float& seconds, SoundFault& fault) {
  fault = SoundFault::Undecodable;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return "the file is larger than 2 GiB";
  if (!CommentsFit(bytes)) return "Supported file format but file is malformed.";
  Vorbis v(bytes);
  if (v.file() == nullptr) return VorbisWords(v.error());
  const stb_vorbis_info info = stb_vorbis_get_info(v.file());
  if (info.sample_rate == 0 || info.channels <= 0) return "it holds no sound";
  const double rate = info.sample_rate;
  int64_t header = -1;
  if (OggEndsWhole(bytes)) {
    const unsigned length = stb_vorbis_stream_length_in_samples(v.file());
    if (length > 0) header = length;
  }
  if (header >= 0 && static_cast<double>(header) / rate > SoundFile::kMaxSeconds) {
    fault = SoundFault::TooLong;
    return SoundTooLong(static_cast<double>(header) / rate);
  }
  // A stream that does not say its length is decoded no further than a clip may last.
  const int64_t limit = static_cast<int64_t>(SoundFile::kMaxSeconds * rate) + 1;
  bool whole = check == SoundCheck::Whole || header < 0;
  int64_t decoded = 0;
  if (!whole) {
    const int64_t from = std::max<int64_t>(0, header - static_cast<int64_t>(info.sample_rate / 10));
    const bool ok = stb_vorbis_seek(v.file(), static_cast<unsigned>(from)) != 0;
    decoded = ok ? from + VorbisToEnd(v.file(), limit) : 0;
    // A failed seek or a short end: decode from the start to tell how much of it is sound.
    whole = !ok || decoded != header;
    if (whole && !v.Open()) return VorbisWords(v.error());
  }
  if (whole) decoded = VorbisToEnd(v.file(), limit);
  const int failure = stb_vorbis_get_error(v.file());
  const std::string decoderError = failure == VORBIS__no_error ? "" : VorbisWords(failure);
  if (header >= 0 && std::abs(static_cast<double>(decoded - header)) > 1) {
    return SoundCutShort(static_cast<double>(header) / rate, static_cast<double>(decoded) / rate, decoderError);
  }
  if (header < 0) {
    // A whole Ogg stream ends in a page that gives its length; without it the file was cut.
    return "the stream's last page is missing (the file is cut short); " +
           SoundSeconds(static_cast<double>(decoded) / rate) + " of sound decode";
  }
  if (decoded <= 0) return "it holds no sound";
  fault = SoundFault::None;
  seconds = static_cast<float>(static_cast<double>(decoded) / rate);
  return "";
}

}  // namespace

bool StbDecoder::DecodePicture(std::span<const uint8_t> bytes, Sprite& out, std::string& error) const {
  return DecodeStbPicture(bytes, out, error);
}

bool StbDecoder::ReadSoundLength(const std::filesystem::path& path, SoundCheck check, float& seconds,
                                 std::string& error, SoundFault& fault) const {
  int fd = -1;
  uint64_t size = 0;
  std::string refused = OpenInputFile(path, kAssetFileLimit, fd, size);
  if (!refused.empty()) {
    fault = SoundFault::Unreadable;
    error = std::move(refused);
    return false;
  }
  fault = SoundFault::Undecodable;
  uint8_t magic[4] = {};
  const bool haveMagic = pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic);
  const WavHeader wav = ReadWavHeader(fd, size);
  if (wav.wave) {
    error = WavLength(wav, size, seconds, fault);
  } else if (haveMagic && std::memcmp(magic, "fLaC", 4) == 0) {
    error = "FLAC sound is not decoded in this build; use WAV or Ogg Vorbis";
  } else if (haveMagic && std::memcmp(magic, "OggS", 4) == 0) {
    std::vector<uint8_t> bytes;
    error = ReadAll(fd, size, bytes) ? OggLength(bytes, check, seconds, fault) : kCannotReadTheFile;
  } else {
    error = "Format not recognised.";  // libsndfile's words
  }
  close(fd);
  return error.empty();
}

const AssetDecoder& AssetDecoder::Stb() {
  static const StbDecoder decoder;
  return decoder;
}

}  // namespace rada
