/*
 * Walks a serialized draw list in place, without copying it. Open checks the header and the bounds
 * of the command, string and image sections; after that Next yields one command per call, while
 * strings and images are looked up by the numbers a command carries. Command bodies and string
 * views point into the buffer given to Open, so it must outlive them and the reader's use. After a
 * failed Open data_ stays null, and the other calls return false or an empty view.
 */
#include "render/draw/DrawListReader.h"

namespace rada {

namespace {

// The smallest body each op has; Text and Lines add their items on top.
size_t BodySize(DrawOp op) {
  switch (op) {
    case DrawOp::CameraBackdrop:
      return sizeof(BackdropCmd);
    case DrawOp::Quad:
      return sizeof(QuadCmd);
    case DrawOp::Rect:
      return sizeof(RectCmd);
    case DrawOp::Ellipse:
      return sizeof(EllipseCmd);
    case DrawOp::Lines:
      return sizeof(LinesCmd);
    case DrawOp::Image:
      return sizeof(ImageCmd);
    case DrawOp::Text:
      return sizeof(TextCmd);
    case DrawOp::ClipPush:
      return sizeof(ClipCmd);
    case DrawOp::ClipPop:
      return 0;
  }
  // Zero cannot mark an unknown op, because ClipPop has an empty body.
  return SIZE_MAX;
}

// Subtracts instead of adding, so a huge offset plus size cannot wrap round: offset 90 and size 20
// in 100 bytes compares 20 with 10 and fails.
bool Within(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

}  // namespace

bool DrawListReader::Open(const uint8_t* data, size_t size, std::string& error) {
  data_ = nullptr;
  size_ = 0;
  cursor_ = 0;
  seen_ = 0;
  if (size < sizeof(DrawListHeader)) {
    error = "the " + std::to_string(size) + " bytes are shorter than a draw list's header";
    return false;
  }
  std::memcpy(&header_, data, sizeof header_);
  if (header_.magic != kDrawListMagic) {
    error = "not a draw list (it does not begin with RDL1)";
    return false;
  }
  if (header_.version != kDrawListVersion) {
    error = "a draw list of version " + std::to_string(header_.version) + ", not " + std::to_string(kDrawListVersion);
    return false;
  }
  if (!Within(header_.commandsOffset, header_.commandsSize, size) || header_.commandsOffset % 4 != 0 ||
      header_.commandsSize % 4 != 0 || !Within(header_.stringsOffset, header_.stringsSize, size) ||
      header_.imagesOffset % 4 != 0 ||
      !Within(header_.imagesOffset, static_cast<uint64_t>(header_.imageCount) * sizeof(ImageEntry), size)) {
    error = "a section of the draw list runs past its " + std::to_string(size) + " bytes";
    return false;
  }
  data_ = data;
  size_ = size;
  // Counted from the start of the buffer, not of the section.
  cursor_ = header_.commandsOffset;
  return true;
}

bool DrawListReader::Next(Command& out) {
  if (data_ == nullptr || seen_ >= header_.commandCount) return false;
  const size_t end = header_.commandsOffset + header_.commandsSize;
  if (end - cursor_ < 4) return false;
  uint32_t word = 0;
  std::memcpy(&word, data_ + cursor_, 4);
  // The low byte is the op, the upper 24 bits the command's length in 4-byte words, op word
  // included: 0x502 is op 2 with 5 words, so 20 bytes and a 16-byte body.
  const auto op = static_cast<DrawOp>(word & 0xFF);
  const size_t bytes = static_cast<size_t>(word >> 8) * 4;
  const size_t need = BodySize(op);
  // A command of an unknown op, or shorter than its op's struct, ends the reading.
  if (need == SIZE_MAX || bytes < 4 + need || bytes > end - cursor_) return false;
  out.op = op;
  out.body = data_ + cursor_ + 4;
  out.bodySize = bytes - 4;
  size_t items = 0, itemSize = 0;
  if (op == DrawOp::Text) {
    items = out.As<TextCmd>().lineCount, itemSize = sizeof(TextRun);
  } else if (op == DrawOp::Lines) {
    items = out.As<LinesCmd>().count, itemSize = sizeof(LineSegment);
  }
  // Dividing avoids overflow from a huge count: 40 spare bytes hold two 16-byte items, so a count
  // of 3 fails. Ops without items pass with 0.
  if (items > (out.bodySize - need) / (itemSize == 0 ? 1 : itemSize)) return false;
  // Moves on only after the checks, so a rejected command is rejected again on the next call,
  // though out may already be filled.
  cursor_ += bytes;
  ++seen_;
  return true;
}

std::string_view DrawListReader::String(uint32_t offset, uint32_t length) const {
  if (data_ == nullptr || !Within(offset, length, header_.stringsSize)) return {};
  return std::string_view(reinterpret_cast<const char*>(data_ + header_.stringsOffset + offset), length);
}

bool DrawListReader::Image(uint32_t index, ImageEntry& out) const {
  if (data_ == nullptr || index >= header_.imageCount) return false;
  std::memcpy(&out, data_ + header_.imagesOffset + static_cast<size_t>(index) * sizeof(ImageEntry), sizeof out);
  return true;
}

}  // namespace rada
