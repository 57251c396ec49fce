#pragma once
// Reads a draw list's bytes (DrawList.h gives the layout) command by command, checking every
// offset and length against the buffer first, so a list read from a file cannot send a backend
// outside it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "render/draw/DrawList.h"

namespace rada {

class DrawListReader {
 public:
  // False, with the reason in error, when the bytes are not a whole, well-formed list.
  bool Open(const uint8_t* data, size_t size, std::string& error);

  const DrawListHeader& header() const { return header_; }

  // One command: its op and its words after the op word.
  struct Command {
    DrawOp op = DrawOp::ClipPop;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;  // bytes

    // The op's struct (DrawList.h), copied out.
    template <class Cmd>
    Cmd As() const {
      Cmd c;
      std::memcpy(&c, body, sizeof c);
      return c;
    }
    // The i-th item after the struct (Text's runs, Lines' segments).
    template <class Cmd, class Item>
    Item ItemAt(uint32_t i) const {
      Item item;
      std::memcpy(&item, body + sizeof(Cmd) + static_cast<size_t>(i) * sizeof(Item), sizeof item);
      return item;
    }
  };

  // Steps to the next command; false at the end.
  bool Next(Command& out);

  // A string of the table; empty when it leaves the table.
  std::string_view String(uint32_t offset, uint32_t length) const;
  // An image of the table; false when the index is not in it.
  bool Image(uint32_t index, ImageEntry& out) const;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  DrawListHeader header_;
  size_t cursor_ = 0;
  uint32_t seen_ = 0;
};

}  // namespace rada
