/*
 * Gathers one frame's commands, strings and images in separate buffers, then joins them into a
 * single byte buffer. A frame runs from Clear through the Add calls to Finish, which alone fills
 * what data() shows. Images and their sprites are appended together, so one index fits both
 * tables.
 */
#include "render/draw/DrawList.h"

#include <cassert>
#include <cstring>
#include <functional>

namespace rada {

void DrawList::Clear(float width, float height) {
  width_ = width;
  height_ = height;
  commandCount_ = 0;
  commands_.clear();
  strings_.clear();
  images_.clear();
  sprites_.clear();
  // The slots are emptied but keep their number, so a later frame with as many images need not
  // grow the table again.
  for (auto& slot : imageSlots_) slot = {nullptr, 0};
  bytes_.clear();
}

uint32_t DrawList::AddString(std::string_view text) {
  const auto offset = static_cast<uint32_t>(strings_.size());
  strings_.insert(strings_.end(), text.begin(), text.end());
  return offset;
}

uint32_t DrawList::AddImage(const AssetRef<Sprite>& sprite, std::string_view path) {
  assert(sprite && "an image needs a sprite");
  // Kept at most half full, so a probe ends at a free slot.
  if (imageSlots_.size() < 2 * (images_.size() + 1)) {
    // Starting at 64 and doubling keeps the size a power of two, which the & (size - 1) masks rely
    // on. 64 slots serve 32 images; the 33rd makes it 128.
    std::vector<std::pair<const Sprite*, uint32_t>> old = std::move(imageSlots_);
    imageSlots_.assign(std::max<size_t>(64, old.size() * 2), {nullptr, 0});
    for (uint32_t i = 0; i < sprites_.size(); ++i) {
      size_t at = std::hash<const Sprite*>{}(sprites_[i].get()) & (imageSlots_.size() - 1);
      while (imageSlots_[at].first != nullptr) at = (at + 1) & (imageSlots_.size() - 1);
      imageSlots_[at] = {sprites_[i].get(), i + 1};
    }
  }
  size_t at = std::hash<const Sprite*>{}(sprite.get()) & (imageSlots_.size() - 1);
  for (; imageSlots_[at].first != nullptr; at = (at + 1) & (imageSlots_.size() - 1)) {
    // Sprites are matched by address, so a known one returns its first index and the path given
    // this time is not used.
    if (imageSlots_[at].first == sprite.get()) return imageSlots_[at].second - 1;
  }
  const auto index = static_cast<uint32_t>(images_.size());
  imageSlots_[at] = {sprite.get(), index + 1};
  ImageEntry e;
  e.width = static_cast<uint32_t>(std::max(0, sprite->width));
  e.height = static_cast<uint32_t>(std::max(0, sprite->height));
  e.pathLength = static_cast<uint32_t>(path.size());
  e.path = AddString(path);
  // Only a 32-bit address space (WebAssembly) can hand the page its pixels' address.
  if constexpr (sizeof(void*) == 4)
    e.pixels = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sprite->pixels.data()));
  images_.push_back(e);
  // Holding the sprite keeps it alive until Clear, so its address cannot come to mean another
  // sprite within this list.
  sprites_.push_back(sprite);
  return index;
}

const AssetRef<Sprite>& DrawList::sprite(uint32_t image) const {
  static const AssetRef<Sprite> kNone;
  // An index outside the table, such as kNoImage, gives a static empty reference, so the result
  // never refers to a temporary.
  return image < sprites_.size() ? sprites_[image] : kNone;
}

void DrawList::PopClip() { PutWords(DrawOp::ClipPop, nullptr, 0, nullptr, 0); }

void DrawList::AddLines(LinesCmd c, const LineSegment* segments, uint32_t count) {
  c.count = count;
  PutWords(DrawOp::Lines, &c, sizeof c, segments, sizeof(LineSegment) * count);
}

void DrawList::AddText(TextCmd c, const TextRun* runs, uint32_t count) {
  c.lineCount = count;
  PutWords(DrawOp::Text, &c, sizeof c, runs, sizeof(TextRun) * count);
}

void DrawList::PutWords(DrawOp op, const void* cmd, size_t cmdBytes, const void* items, size_t itemBytes) {
  // Counts the leading op word too: a RectCmd of 80 bytes takes 1 + 20 = 21 words, and its first
  // word is 3 | 21 << 8 = 5379. Sizes must be multiples of 4, or the division would drop the last
  // bytes.
  const size_t words = 1 + (cmdBytes + itemBytes) / 4;
  assert(words < (1u << 24) && "a command of more than 16 M words");
  const size_t at = commands_.size();
  commands_.resize(at + words);
  commands_[at] = static_cast<uint32_t>(op) | static_cast<uint32_t>(words << 8);
  if (cmdBytes > 0) std::memcpy(&commands_[at + 1], cmd, cmdBytes);
  if (itemBytes > 0) std::memcpy(reinterpret_cast<uint8_t*>(&commands_[at + 1]) + cmdBytes, items, itemBytes);
  ++commandCount_;
}

void DrawList::Finish() {
  DrawListHeader h;
  h.width = width_;
  h.height = height_;
  h.commandCount = commandCount_;
  h.commandsOffset = sizeof(DrawListHeader);
  h.commandsSize = static_cast<uint32_t>(commands_.size() * 4);
  h.stringsOffset = h.commandsOffset + h.commandsSize;
  h.stringsSize = static_cast<uint32_t>(strings_.size());
  // The image table starts on a 4-byte boundary.
  h.imagesOffset = (h.stringsOffset + h.stringsSize + 3) & ~3u;
  h.imageCount = static_cast<uint32_t>(images_.size());
  bytes_.resize(h.imagesOffset + images_.size() * sizeof(ImageEntry));
  std::memcpy(bytes_.data(), &h, sizeof h);
  if (!commands_.empty()) std::memcpy(bytes_.data() + h.commandsOffset, commands_.data(), h.commandsSize);
  if (!strings_.empty()) std::memcpy(bytes_.data() + h.stringsOffset, strings_.data(), h.stringsSize);
  // Zeroes the gap before the image table: strings ending at byte 101 put the images at 104, with
  // three bytes between.
  std::memset(bytes_.data() + h.stringsOffset + h.stringsSize, 0, h.imagesOffset - (h.stringsOffset + h.stringsSize));
  if (!images_.empty()) {
    std::memcpy(bytes_.data() + h.imagesOffset, images_.data(), images_.size() * sizeof(ImageEntry));
  }
}

}  // namespace rada
