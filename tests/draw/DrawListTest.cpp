// The draw list's bytes: what a backend reads back is what was added, and a damaged list is
// refused before anything is drawn from it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/draw/DrawList.h"
#include "render/draw/DrawListReader.h"

namespace rada {
namespace {

// The pixel buffer is sized to match the dimensions at four bytes a pixel: 4 x 2 gives 32 bytes of
// 255. The path set here is the sprite's own, not the name the list records: b has
// "/tour/markers/b.jpg" in the first test, yet its entry reads back as "markers/b.jpg", the name
// handed to AddImage.
AssetRef<Sprite> Picture(int w, int h, std::string path) {
  auto s = std::make_shared<Sprite>();
  s->width = w, s->height = h;
  s->pixels.assign(static_cast<size_t>(w) * h * 4, 255);
  s->path = std::move(path);
  return s;
}

// A list of one of each kind of command.
void Fill(DrawList& list, const AssetRef<Sprite>& a, const AssetRef<Sprite>& b) {
  // Clear starts the frame and sets the size the header reports, and Finish ends it, so callers
  // read data() only after this function returns.
  list.Clear(1080, 2340);
  RectCmd rect;
  rect.x = 10, rect.width = 200, rect.radius = 18;
  rect.fill = DrawColour{1, 0, 0, 0.5f};
  list.AddRect(rect);
  ImageCmd image;
  image.image = list.AddImage(a, "pictures/a.png");
  image.m = Affine{0, 1, -1, 0, 500, 600};  // a quarter turn
  list.AddImageCmd(image);
  ClipCmd clip;
  clip.width = 300;
  list.AddClip(clip);
  // Lengths count bytes, not letters: "Järgmine" has 8 letters but 9 bytes, because ä takes two in
  // UTF-8. A length of 8 would lose the final e.
  const TextRun runs[2] = {{list.AddString("Järgmine"), 9, 4, 30}, {list.AddString("sihtpunkt"), 9, 6, 70}};
  TextCmd text;
  text.size = 36;
  text.font = DrawFont::Bold;
  list.AddText(text, runs, 2);
  list.PopClip();
  const LineSegment segments[1] = {{1, 2, 3, 4}};
  list.AddLines(LinesCmd{}, segments, 1);
  QuadCmd quad;
  quad.image = list.AddImage(b, "markers/b.jpg");
  quad.rowTo = 2340;
  list.AddQuad(quad);
  // This returns index 0 again rather than a new index 2, so both Image commands share an entry.
  // The command is reused with its quarter turn still set, which lets the reading loop check every
  // Image command the same way.
  image.image = list.AddImage(a, "pictures/a.png");  // the same picture again
  list.AddImageCmd(image);
  list.Finish();
}

TEST(DrawList, ReadsBackCommandsStringsAndOneImageEntryPerPicture) {
  const AssetRef<Sprite> a = Picture(4, 2, "/tour/pictures/a.png"), b = Picture(8, 8, "/tour/markers/b.jpg");
  DrawList list;
  Fill(list, a, b);
  DrawListReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(list.data(), list.size(), error)) << error;
  EXPECT_EQ(reader.header().width, 1080);
  EXPECT_EQ(reader.header().commandCount, 8u);
  EXPECT_EQ(reader.header().imageCount, 2u);
  EXPECT_EQ(reader.header().imagesOffset % 4, 0u);

  std::vector<DrawOp> ops;
  DrawListReader::Command c;
  while (reader.Next(c)) {
    ops.push_back(c.op);
    if (c.op == DrawOp::Rect) {
      EXPECT_EQ(c.As<RectCmd>().radius, 18);
      EXPECT_EQ(c.As<RectCmd>().fill.a, 0.5f);
    } else if (c.op == DrawOp::Image) {
      EXPECT_EQ(c.As<ImageCmd>().image, 0u) << "the picture added twice is one entry";
      EXPECT_EQ(c.As<ImageCmd>().m.c, -1);
    } else if (c.op == DrawOp::Text) {
      const TextCmd t = c.As<TextCmd>();
      // An ASSERT, because the runs below are fetched by index and both must exist.
      ASSERT_EQ(t.lineCount, 2u);
      EXPECT_EQ(t.font, DrawFont::Bold);
      // Reading the second run before the first shows that items are found by index, not by the
      // order of the calls.
      const TextRun second = c.ItemAt<TextCmd, TextRun>(1);
      EXPECT_EQ(reader.String(second.text, second.length), "sihtpunkt");
      EXPECT_EQ(second.baseline, 70);
      const TextRun first = c.ItemAt<TextCmd, TextRun>(0);
      EXPECT_EQ(reader.String(first.text, first.length), "Järgmine");
    } else if (c.op == DrawOp::Lines) {
      EXPECT_EQ(c.As<LinesCmd>().count, 1u);
      // The extra parentheses keep the comma between the template arguments from splitting the
      // macro's argument in two.
      EXPECT_EQ((c.ItemAt<LinesCmd, LineSegment>(0).y1), 4);
    } else if (c.op == DrawOp::Quad) {
      EXPECT_EQ(c.As<QuadCmd>().image, 1u);
    }
  }
  const std::vector<DrawOp> expected = {DrawOp::Rect,    DrawOp::Image, DrawOp::ClipPush, DrawOp::Text,
                                        DrawOp::ClipPop, DrawOp::Lines, DrawOp::Quad,     DrawOp::Image};
  EXPECT_EQ(ops, expected);

  ImageEntry e;
  ASSERT_TRUE(reader.Image(1, e));
  EXPECT_EQ(e.width, 8u);
  EXPECT_EQ(reader.String(e.path, e.pathLength), "markers/b.jpg");
  // Two pictures take indexes 0 and 1, so 2 is the first index past the end and must be refused
  // rather than read.
  EXPECT_FALSE(reader.Image(2, e));
  EXPECT_EQ(list.sprite(1), b);
  EXPECT_EQ(list.sprite(7), nullptr);
}

TEST(DrawList, ANewFrameStartsEmptyAndNamesItsOwnPictures) {
  const AssetRef<Sprite> a = Picture(4, 2, "a.png"), b = Picture(8, 8, "b.jpg");
  DrawList list;
  Fill(list, a, b);
  // The same list is reused without being rebuilt. In the old frame b had index 1 behind a; now it
  // must get index 0, and the width tells them apart: 8 for b, 4 for a.
  list.Clear(390, 844);
  list.AddImage(b, "b.jpg");
  list.Finish();
  DrawListReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(list.data(), list.size(), error)) << error;
  // An added image is a table entry, not a command, so the count stays 0 and Next has nothing to
  // return.
  EXPECT_EQ(reader.header().commandCount, 0u);
  EXPECT_EQ(reader.header().width, 390);
  ImageEntry e;
  ASSERT_TRUE(reader.Image(0, e));
  EXPECT_EQ(e.width, 8u) << "last frame's first picture is not this frame's";
  DrawListReader::Command c;
  EXPECT_FALSE(reader.Next(c));
}

TEST(DrawList, ADamagedListIsRefusedOrReadOnlyAsFarAsItIsWhole) {
  const AssetRef<Sprite> a = Picture(4, 2, "a.png"), b = Picture(8, 8, "b.jpg");
  DrawList list;
  Fill(list, a, b);
  const std::vector<uint8_t> whole(list.data(), list.data() + list.size());
  // Each call damages a fresh copy, so every case has just one fault. The offset is in bytes and
  // is not checked here: four bytes from it must lie inside the list. memcpy lets it fall at any
  // alignment.
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = whole;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // A part of the reader's message rather than the whole of it, so the test holds if the rest is
    // reworded.
    const char* error;  // empty: opens, and reads `commands` commands
    int commands;
  };
  // The commands start right after the header, so a word patched here replaces the first command's
  // op and size: the op in the low byte, the size from bit 8 up. With the first command broken
  // nothing after it can be reached, hence 0 commands in those cases. The last case only raises
  // the count to 100, and reading still ends after the 8 that exist.
  const size_t firstCommand = sizeof(DrawListHeader);
  const Case cases[] = {
      {"shorter than the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 40), "shorter", 0},
      {"another file", patched(0, 0x474E5089), "not a draw list", 0},
      {"a later version", patched(4, 2), "version 2", 0},
      {"commands past the end", patched(20, static_cast<uint32_t>(whole.size())), "runs past", 0},
      {"images past the end", patched(36, 1000), "runs past", 0},
      {"a command longer than the list", patched(firstCommand, 3 | (0xFFFFu << 8)), "", 0},
      {"a command shorter than its op", patched(firstCommand, 3 | (2u << 8)), "", 0},
      {"an unknown op", patched(firstCommand, 77 | (21u << 8)), "", 0},
      {"more commands said than there are", patched(40, 100), "", 8},
  };
  for (const Case& c : cases) {
    DrawListReader reader;
    std::string error;
    const bool opened = reader.Open(c.bytes.data(), c.bytes.size(), error);
    if (*c.error != '\0') {
      EXPECT_FALSE(opened) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
      continue;
    }
    // The damage in these cases lies in the commands or their count, which Open accepts; it is
    // Next that has to stop.
    ASSERT_TRUE(opened) << c.what << ": " << error;
    int n = 0;
    DrawListReader::Command command;
    while (reader.Next(command)) ++n;
    EXPECT_EQ(n, c.commands) << c.what;
  }
}

}  // namespace
}  // namespace rada
