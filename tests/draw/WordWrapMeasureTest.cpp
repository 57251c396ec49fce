// Line breaking over a measure of runs: where lines break, and where they sit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/FixedMeasure.h"

namespace rada {
namespace {

// Start and length are byte positions in the text that was laid out, so the same text must be
// passed here. Spaces kept at a line's end show up in the result.
std::vector<std::string> Lines(std::string_view text, const TextLayout& layout) {
  std::vector<std::string> out;
  for (const TextLine& l : layout.lines) out.emplace_back(text.substr(l.start, l.length));
  return out;
}

TEST(WordWrapMeasure, BreaksBetweenWordsInsideAWordTooLongAndAtLineBreaks) {
  struct Case {
    const char* what;
    const char* text;
    float wrap;  // pixels; characters are 10 wide
    std::vector<std::string> lines;
  };
  // At size 20 a character is 10 wide. "aa bb " would be 60 with its last space, yet it stays on a
  // line of 50, so the space at a break does not count. "aaaaaaa b" at 30 gives two full pieces of
  // three, and the one letter left still has room for " b".
  const Case cases[] = {
      {"fits", "aa bb", 50, {"aa bb"}},
      {"spaces at a break stay on the line they end", "aa bb cc", 50, {"aa bb ", "cc"}},
      {"a word exactly as wide as the line", "aaaaa bb", 50, {"aaaaa ", "bb"}},
      {"a word wider than a line breaks inside", "aaaaaaa b", 30, {"aaa", "aaa", "a b"}},
      {"Estonian letters are one character each", "õõõõõ", 20, {"õõ", "õõ", "õ"}},
      {"line breaks start lines, wrapping or not", "aa\nbb cc", 0, {"aa", "bb cc"}},
      {"an empty last line", "aa\n", 50, {"aa", ""}},
      {"no wrap width: one long line", "aa bb cc dd", 0, {"aa bb cc dd"}},
      {"narrower than a character: one to a line", "abc", 5, {"a", "b", "c"}},
  };
  // One layout serves all cases, so Layout must replace the lines of the case before, not add to
  // them.
  FixedMeasure measure;
  TextLayout layout;
  for (const Case& c : cases) {
    measure.Layout(c.text, TextStyle{20, false}, c.wrap, TextAlign::Left, layout);
    EXPECT_EQ(Lines(c.text, layout), c.lines) << c.what;
  }
}

TEST(WordWrapMeasure, LinesAreAlignedInTheWrapWidthOrTheWidestLine) {
  struct Case {
    TextAlign align;
    float wrap;
    float xOfShortLine;  // "bb" (20 wide) under "aaaa" (40 wide)
    float layoutX;
    float layoutWidth;
  };
  // In a wrap width of 100, centring puts "bb" at (100 - 20) / 2 = 40 and the block at (100 - 40)
  // / 2 = 30. With no wrap width the widest line, 40, is the room: "bb" moves to 10 or 20 and the
  // block stays at 0.
  const Case cases[] = {
      {TextAlign::Left, 100, 0, 0, 40}, {TextAlign::Center, 100, 40, 30, 40}, {TextAlign::Right, 100, 80, 60, 40},
      {TextAlign::Left, 0, 0, 0, 40},   {TextAlign::Center, 0, 10, 0, 40},    {TextAlign::Right, 0, 20, 0, 40},
  };
  FixedMeasure measure;
  TextLayout layout;
  for (const Case& c : cases) {
    measure.Layout("aaaa\nbb", TextStyle{20, false}, c.wrap, c.align, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[1].x, c.xOfShortLine) << static_cast<int>(c.align) << " in " << c.wrap;
    EXPECT_FLOAT_EQ(layout.x, c.layoutX);
    EXPECT_FLOAT_EQ(layout.width, c.layoutWidth);
  }
  // Baselines step by the line height; the layout is as tall as its lines.
  EXPECT_FLOAT_EQ(layout.lines[0].baseline, 16);
  // A line is 20 * 1.2 = 24 high with its baseline 16 down, so the second sits at 24 + 16 = 40 and
  // two lines make 48.
  EXPECT_FLOAT_EQ(layout.lines[1].baseline, 40);
  EXPECT_FLOAT_EQ(layout.height, 48);
}

}  // namespace
}  // namespace rada
