#pragma once
// render/draw owns the draw list: what one frame of the phone's screen shows, as a plain list of
// drawing commands that the desktop's Cairo painter and the page's canvas (web/src/draw.js) both
// draw, and the one walk over the scene that fills it. It needs neither Cairo nor Pango.
//
// The list is one little-endian byte buffer, every field 4 bytes (u32, i32 or f32), so the page
// reads it straight out of the WebAssembly memory and a file holds it unchanged:
//
//   header      DrawListHeader, 48 bytes, at offset 0
//   commands    commandCount commands, each a u32 word (op in the low 8 bits, the command's
//               length in 4-byte words, this word included, in the high 24) followed by the
//               op's struct below and, for Text and Lines, its items
//   strings     UTF-8 bytes; a string is an offset into this table and a length, no terminator
//   images      imageCount ImageEntry records; a command names an image by its index
//
// Coordinates are list pixels: x to the right and y down from the screen's top-left corner, the
// screen `width` x `height` of them (a backend scales them to its canvas by the pixel ratio).
// A command's Affine maps its own local coordinates into list pixels. Colours are straight
// (not premultiplied) red, green, blue, alpha, each 0..1, the canvas groups' opacity already
// multiplied into alpha. Commands are drawn in order, each over the ones before it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/Assets.h"

namespace rada {

inline constexpr uint32_t kDrawListMagic = 0x314C4452;  // "RDL1"
inline constexpr uint32_t kDrawListVersion = 1;
inline constexpr uint32_t kNoImage = 0xFFFFFFFFu;

enum class DrawOp : uint32_t {
  // The simulated camera's picture of sky and ground; on a phone the camera video lies there.
  CameraBackdrop = 1,
  // A flat picture in the world seen in perspective: a printed picture, a piece of AR content.
  Quad = 2,
  Rect = 3,  // a filled and/or stroked rectangle, corners rounded by a radius
  Ellipse = 4,
  Lines = 5,  // straight segments stroked in one colour
  Image = 6,
  Text = 7,      // lines of text already broken and placed
  ClipPush = 8,  // later commands show only inside this rectangle (and any clip before it)
  ClipPop = 9,   // ends the last ClipPush
};

struct DrawListHeader {
  uint32_t magic = kDrawListMagic;
  uint32_t version = kDrawListVersion;
  float width = 0;  // list pixels
  float height = 0;
  uint32_t commandsOffset = 0;  // bytes from the list's start
  uint32_t commandsSize = 0;    // bytes
  uint32_t stringsOffset = 0;
  uint32_t stringsSize = 0;
  uint32_t imagesOffset = 0;
  uint32_t imageCount = 0;
  uint32_t commandCount = 0;
  uint32_t reserved = 0;
};

// A picture the commands draw. The page loads `path` once (relative to the tour's folder);
// `pixels` is, in the WebAssembly build, the address of its straight RGBA rows in the module's
// memory (for a picture made at run time, without a file), and 0 elsewhere.
struct ImageEntry {
  uint32_t width = 0;  // pixels
  uint32_t height = 0;
  uint32_t path = 0;  // string offset
  uint32_t pathLength = 0;
  uint32_t pixels = 0;
  uint32_t reserved = 0;
};

// x' = a x + c y + e, y' = b x + d y + f: the order of Cairo's matrices and canvas setTransform.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

struct DrawColour {
  float r = 0, g = 0, b = 0, a = 0;
};

// CameraBackdrop: the world height of the camera's ray of unit depth through a list point,
// up = up0 + upX x + upY y; sky above 0, ground below, as the desktop's camera paints it.
struct BackdropCmd {
  float up0 = 0, upX = 0, upY = 0;
};

// Quad: a picture on a flat rectangle in the world. toTexture maps a list point (x, y, 1) to
// (U, V, W) (row-major 3 x 3): the picture's point is u = U / W (0 left .. 1 right) and
// v = V / W (0 top .. 1 bottom), its depth 1 / W metres; points where W <= 0 or W >= maxW lie
// behind the camera or nearer than the near bound, and show nothing. toScreen maps (u, v, 1) to
// (X, Y, Z): the list point (X / Z, Y / Z) at depth Z metres. Only rows rowFrom <= y < rowTo can
// show the quad. Without an image the quad is filled with colour.
struct QuadCmd {
  uint32_t image = kNoImage;
  DrawColour colour;
  float toTexture[9] = {};
  float toScreen[9] = {};
  float maxW = 0;
  int32_t rowFrom = 0;
  int32_t rowTo = 0;
};

// Rect: the local rectangle x, y, width, height. Filled when fill.a > 0, then its outline
// stroked when stroke.a > 0 and lineWidth > 0 (local units, centred on the edge).
struct RectCmd {
  Affine m;
  float x = 0, y = 0, width = 0, height = 0;
  float radius = 0;
  DrawColour fill;
  DrawColour stroke;
  float lineWidth = 0;
};

struct EllipseCmd {
  Affine m;
  float cx = 0, cy = 0, rx = 0, ry = 0;
  DrawColour fill;
  DrawColour stroke;
  float lineWidth = 0;
};

// Lines: `count` LineSegment items follow, stroked with butt ends.
struct LinesCmd {
  Affine m;
  DrawColour colour;
  float lineWidth = 0;
  uint32_t count = 0;
};
struct LineSegment {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Image: the source rectangle sx, sy, sw, sh of the image (its pixels, row 0 on top) drawn into
// the local box 0, 0, width, height, smoothly scaled. Each colour channel is multiplied by tint's
// (r, g, b), the whole by tint.a.
struct ImageCmd {
  Affine m;
  float width = 0, height = 0;
  uint32_t image = kNoImage;
  float sx = 0, sy = 0, sw = 0, sh = 0;
  DrawColour tint;
};

enum class DrawFont : uint32_t { Regular = 0, Bold = 1 };

// Text: `lineCount` TextRun items follow, each one line of the text drawn with its left end at
// local x and its baseline at local y, in the font's `size` (pixels, the em box). The lines were
// broken and measured when the list was made, so every backend shows the same lines.
struct TextCmd {
  Affine m;
  float size = 0;
  DrawFont font = DrawFont::Regular;
  DrawColour colour;
  uint32_t lineCount = 0;
};
struct TextRun {
  uint32_t text = 0;  // string offset
  uint32_t length = 0;
  float x = 0;
  float baseline = 0;
};

struct ClipCmd {
  Affine m;
  float x = 0, y = 0, width = 0, height = 0;
};

static_assert(sizeof(DrawListHeader) == 48 && sizeof(ImageEntry) == 24);
static_assert(sizeof(QuadCmd) == 4 * 26 && sizeof(RectCmd) == 4 * 20 && sizeof(EllipseCmd) == 4 * 19);
static_assert(sizeof(LinesCmd) == 4 * 12 && sizeof(ImageCmd) == 4 * 17 && sizeof(TextCmd) == 4 * 13);
static_assert(sizeof(TextRun) == 16 && sizeof(LineSegment) == 16 && sizeof(ClipCmd) == 4 * 10);

// The list of one frame. Its buffers are kept from frame to frame: once they have grown to a
// frame's size, making the next frame's list allocates nothing.
class DrawList {
 public:
  // Starts a new, empty list for a screen of width x height list pixels.
  void Clear(float width, float height);

  // The image's index in the table, added once per list. path: where the page finds the file.
  uint32_t AddImage(const AssetRef<Sprite>& sprite, std::string_view path);
  // A string's offset in the table.
  uint32_t AddString(std::string_view text);

  void AddBackdrop(const BackdropCmd& c) { Put(DrawOp::CameraBackdrop, c); }
  void AddQuad(const QuadCmd& c) { Put(DrawOp::Quad, c); }
  void AddRect(const RectCmd& c) { Put(DrawOp::Rect, c); }
  void AddEllipse(const EllipseCmd& c) { Put(DrawOp::Ellipse, c); }
  void AddImageCmd(const ImageCmd& c) { Put(DrawOp::Image, c); }
  void AddClip(const ClipCmd& c) { Put(DrawOp::ClipPush, c); }
  void PopClip();
  // The items follow the command; count and lineCount are set from them.
  void AddLines(LinesCmd c, const LineSegment* segments, uint32_t count);
  void AddText(TextCmd c, const TextRun* runs, uint32_t count);

  // Lays the sections out into the one buffer that data() shows; call once all is added.
  void Finish();

  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  uint32_t commandCount() const { return commandCount_; }
  // The scene's picture behind an image index (the desktop draws its pixels).
  const AssetRef<Sprite>& sprite(uint32_t image) const;

 private:
  template <class Cmd>
  void Put(DrawOp op, const Cmd& c) {
    PutWords(op, &c, sizeof c, nullptr, 0);
  }
  void PutWords(DrawOp op, const void* cmd, size_t cmdBytes, const void* items, size_t itemBytes);

  float width_ = 0;
  float height_ = 0;
  uint32_t commandCount_ = 0;
  std::vector<uint32_t> commands_;
  std::vector<char> strings_;
  std::vector<ImageEntry> images_;
  std::vector<AssetRef<Sprite>> sprites_;
  // Sprite address -> image index + 1 (0 free), open addressing; capacity a power of two.
  std::vector<std::pair<const Sprite*, uint32_t>> imageSlots_;
  std::vector<uint8_t> bytes_;
};

}  // namespace rada
