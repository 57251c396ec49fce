#include "render/PngEncoder.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <barrier>
#include <cstring>
#include <thread>

namespace rada {

namespace {

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2 };

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Where channel c (red, green, blue, alpha) of a source pixel lies: RGBA as it is; BGRA (Cairo's
// ARGB32 in little-endian memory) with red and blue swapped.
template <bool Bgra>
constexpr int Src(int c) {
  return Bgra && c != 3 ? 2 - c : c;
}

// Filters one row of source pixels (4 bytes each) into out (the filter byte first), keeping
// `Channels` of each pixel's four (3 drops alpha).
template <int Channels, bool Bgra>
void FilterRow(Filter f, const uint8_t* row, const uint8_t* prev, int width, uint8_t* out) {
  *out++ = f;
  switch (f) {
    case kNone:
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < Channels; ++c) out[x * Channels + c] = row[x * 4 + Src<Bgra>(c)];
      }
      return;
    case kSub:
      for (int c = 0; c < Channels; ++c) out[c] = row[Src<Bgra>(c)];
      for (int x = 1; x < width; ++x) {
        for (int c = 0; c < Channels; ++c) {
          out[x * Channels + c] = static_cast<uint8_t>(row[x * 4 + Src<Bgra>(c)] - row[(x - 1) * 4 + Src<Bgra>(c)]);
        }
      }
      return;
    case kUp:
      if (prev == nullptr) {
        FilterRow<Channels, Bgra>(kNone, row, nullptr, width, out - 1);
        out[-1] = kUp;  // up from the row above the picture, which counts as zeros
        return;
      }
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < Channels; ++c) {
          out[x * Channels + c] = static_cast<uint8_t>(row[x * 4 + Src<Bgra>(c)] - prev[x * 4 + Src<Bgra>(c)]);
        }
      }
      return;
  }
}

// The usual estimate of how well a filtered row compresses: the sum of its bytes read as signed
// distances from zero.
uint64_t Cost(const uint8_t* filtered, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const int v = static_cast<int8_t>(filtered[i]);
    sum += static_cast<uint64_t>(v < 0 ? -v : v);
  }
  return sum;
}

}  // namespace

struct PngEncoder::Strip {
  int firstRow = 0;
  int rows = 0;
  std::vector<uint8_t> filtered;
  std::vector<uint8_t> chunk;  // length, "IDAT", the strip's share of the zlib stream, CRC
  size_t chunkSize = 0;        // bytes of chunk in use
  std::vector<uint8_t> levelBuffer;
  uint32_t adler = 1;
  uint32_t crc = 0;
  size_t rawSize = 0;
  bool ok = true;
  bool opaque = true;
};

PngEncoder::PngEncoder(int threads, int level) : level_(std::clamp(level, 0, 3)) {
  if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  threads_ = threads;
}

PngEncoder::~PngEncoder() = default;

namespace {

size_t LevelBufferSize(int level) {
  switch (level) {
    case 0:
      return ISAL_DEF_LVL0_DEFAULT;
    case 1:
      return ISAL_DEF_LVL1_DEFAULT;
    case 2:
      return ISAL_DEF_LVL2_DEFAULT;
    default:
      return ISAL_DEF_LVL3_DEFAULT;
  }
}

bool StripOpaque(const uint8_t* rgba, size_t count) {
  uint32_t all = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    uint32_t px;
    std::memcpy(&px, rgba + i * 4, 4);
    all &= px;
  }
  uint8_t bytes[4];
  std::memcpy(bytes, &all, 4);
  return bytes[3] == 0xFF;
}

template <int Channels, bool Bgra>
void FilterStrip(const uint8_t* rgba, int width, int firstRow, int rows, std::vector<uint8_t>& out) {
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t line = 1 + static_cast<size_t>(width) * Channels;
  out.resize(line * static_cast<size_t>(rows));
  // Choose the filter on every sixteenth row of the strip.
  uint64_t cost[3] = {0, 0, 0};
  uint8_t* probe = out.data();  // scratch: overwritten below
  for (int r = 0; r < rows; r += 16) {
    const int y = firstRow + r;
    const uint8_t* row = rgba + stride * static_cast<size_t>(y);
    const uint8_t* prev = y > 0 ? row - stride : nullptr;
    for (int f = 0; f < 3; ++f) {
      FilterRow<Channels, Bgra>(static_cast<Filter>(f), row, prev, width, probe);
      cost[f] += Cost(probe + 1, line - 1);
    }
  }
  Filter best = kSub;
  if (cost[kUp] < cost[best]) best = kUp;
  if (cost[kNone] < cost[best]) best = kNone;
  for (int r = 0; r < rows; ++r) {
    const int y = firstRow + r;
    const uint8_t* row = rgba + stride * static_cast<size_t>(y);
    FilterRow<Channels, Bgra>(best, row, y > 0 ? row - stride : nullptr, width,
                              out.data() + line * static_cast<size_t>(r));
  }
}

}  // namespace

bool PngEncoder::Encode(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                        PixelOrder order) {
  out.clear();
  const bool bgra = order == PixelOrder::kBgraOpaque;
  if (!PngEncodableSize(width, height, error)) return false;

  // Strips of at least 64 rows, so a small picture is not cut in slivers.
  const int stripCount = std::clamp(std::min(threads_, height / 64), 1, threads_);
  while (static_cast<int>(strips_.size()) < stripCount) strips_.push_back(std::make_unique<Strip>());
  const int rowsPer = (height + stripCount - 1) / stripCount;

  // Opaque everywhere: RGB. Each strip ANDs its pixels' bytes; the strips then agree.
  std::barrier agree(stripCount);
  auto work = [&](int index) {
    Strip& s = *strips_[static_cast<size_t>(index)];
    s.firstRow = index * rowsPer;
    s.rows = std::min(rowsPer, height - s.firstRow);
    s.ok = true;
    s.opaque = StripOpaque(rgba + static_cast<size_t>(s.firstRow) * width * 4, static_cast<size_t>(s.rows) * width);
    agree.arrive_and_wait();
    bool opaque = true;
    for (int i = 0; i < stripCount; ++i) opaque = opaque && strips_[static_cast<size_t>(i)]->opaque;
    if (opaque && bgra) {
      FilterStrip<3, true>(rgba, width, s.firstRow, s.rows, s.filtered);
    } else if (opaque) {
      FilterStrip<3, false>(rgba, width, s.firstRow, s.rows, s.filtered);
    } else if (bgra) {
      // Premultiplied colours of see-through pixels would need dividing first: not this path's job.
      s.ok = false;
      return;
    } else {
      FilterStrip<4, false>(rgba, width, s.firstRow, s.rows, s.filtered);
    }
    s.rawSize = s.filtered.size();
    s.adler = isal_adler32(1, s.filtered.data(), s.rawSize);

    const bool first = index == 0;
    const bool last = index == stripCount - 1;
    const size_t head = 8 + (first ? 2 : 0);
    // Incompressible input grows by a few bytes a stored block; leave room for that.
    const size_t room = s.rawSize + s.rawSize / 64 + 1024;
    // Grown, never shrunk: a resize up from a shorter last frame would clear the room again.
    if (s.chunk.size() < head + room + 8) s.chunk.resize(head + room + 8);
    uint8_t* p = s.chunk.data();
    std::memcpy(p + 4, "IDAT", 4);
    if (first) {
      p[8] = 0x78;  // deflate, 32 KiB window
      p[9] = 0x01;  // fastest; the check bits make 0x7801 a multiple of 31
    }
    isal_zstream z;
    isal_deflate_stateless_init(&z);
    z.next_in = s.filtered.data();
    z.avail_in = static_cast<uint32_t>(s.rawSize);
    z.next_out = p + head;
    z.avail_out = static_cast<uint32_t>(room);
    z.level = static_cast<uint32_t>(level_);
    s.levelBuffer.resize(LevelBufferSize(level_));
    z.level_buf = s.levelBuffer.empty() ? nullptr : s.levelBuffer.data();
    z.level_buf_size = static_cast<uint32_t>(s.levelBuffer.size());
    z.gzip_flag = IGZIP_DEFLATE;
    // Every strip but the last ends byte-aligned on a non-final block, so the next strip's
    // blocks follow on.
    z.end_of_stream = last ? 1 : 0;
    z.flush = last ? NO_FLUSH : FULL_FLUSH;
    if (isal_deflate_stateless(&z) != COMP_OK) {
      s.ok = false;
      return;
    }
    size_t size = head + z.total_out;
    if (last) size += 4;  // the Adler-32, written once every strip is done
    s.chunkSize = size + 4;
    PutU32(p, static_cast<uint32_t>(size - 8));
    // The last strip's CRC is finished over the Adler-32 once it is known.
    s.crc = crc32_gzip_refl(0, p + 4, (last ? size - 4 : size) - 4);
  };

  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(stripCount - 1));
  for (int i = 1; i < stripCount; ++i) pool.emplace_back(work, i);
  work(0);
  for (std::thread& t : pool) t.join();

  if (bgra) {
    for (int i = 0; i < stripCount; ++i) {
      if (strips_[static_cast<size_t>(i)]->opaque) continue;
      error = "the BGRA picture has pixels that are not opaque";
      return false;
    }
  }
  uint32_t adler = strips_[0]->adler;
  for (int i = 0; i < stripCount; ++i) {
    const Strip& s = *strips_[static_cast<size_t>(i)];
    if (!s.ok) {
      error = "the deflate encoder refused a strip of the picture";
      return false;
    }
    if (i > 0) adler = static_cast<uint32_t>(adler32_combine(adler, s.adler, static_cast<z_off_t>(s.rawSize)));
  }
  Strip& lastStrip = *strips_[static_cast<size_t>(stripCount - 1)];
  uint8_t* adlerAt = lastStrip.chunk.data() + lastStrip.chunkSize - 8;
  PutU32(adlerAt, adler);
  lastStrip.crc = crc32_gzip_refl(lastStrip.crc, adlerAt, 4);

  // Chunk CRCs cover the type and the data; each strip's chunk is its own IDAT.
  size_t total = 8 + 25 + 12;
  for (int i = 0; i < stripCount; ++i) total += strips_[static_cast<size_t>(i)]->chunkSize;
  out.resize(total);
  uint8_t* o = out.data();
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::memcpy(o, kSignature, 8);
  o += 8;
  PutU32(o, 13);
  std::memcpy(o + 4, "IHDR", 4);
  PutU32(o + 8, static_cast<uint32_t>(width));
  PutU32(o + 12, static_cast<uint32_t>(height));
  o[16] = 8;  // bits per channel
  bool opaque = true;
  for (int i = 0; i < stripCount; ++i) opaque = opaque && strips_[static_cast<size_t>(i)]->opaque;
  o[17] = opaque ? 2 : 6;     // RGB or RGBA
  o[18] = o[19] = o[20] = 0;  // deflate, adaptive filters, no interlace
  PutU32(o + 21, crc32_gzip_refl(0, o + 4, 17));
  o += 25;
  for (int i = 0; i < stripCount; ++i) {
    Strip& s = *strips_[static_cast<size_t>(i)];
    const size_t n = s.chunkSize;
    PutU32(s.chunk.data() + n - 4, s.crc);
    std::memcpy(o, s.chunk.data(), n);
    o += n;
  }
  PutU32(o, 0);
  std::memcpy(o + 4, "IEND", 4);
  PutU32(o + 8, crc32_gzip_refl(0, o + 4, 4));
  return true;
}

}  // namespace rada
