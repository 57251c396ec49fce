#include "render/draw/WordWrapMeasure.h"

#include <algorithm>

namespace rada {

namespace {

// The end of the UTF-8 character that begins at i.
size_t NextChar(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// The run without the spaces it ends with: a line's width leaves them out.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

void WordWrapMeasure::PlaceLine(std::string_view text, uint32_t start, uint32_t end, TextStyle style, TextLayout& out) {
  TextLine line;
  line.start = start;
  line.length = end - start;
  // x holds the line's width until the lines are aligned.
  line.x = Width(Trimmed(text.substr(start, end - start)), style);
  out.lines.push_back(line);
}

void WordWrapMeasure::Layout(std::string_view text, TextStyle style, float wrapWidth, TextAlign align,
                             TextLayout& out) {
  out.lines.clear();
  size_t paragraph = 0;
  while (paragraph <= text.size()) {
    size_t stop = text.find('\n', paragraph);
    if (stop == std::string_view::npos) stop = text.size();
    size_t lineStart = paragraph;
    if (wrapWidth > 0) {
      size_t i = paragraph;
      while (i < stop) {
        // The next word with the spaces after it.
        size_t wordEnd = i;
        while (wordEnd < stop && text[wordEnd] != ' ') ++wordEnd;
        while (wordEnd < stop && text[wordEnd] == ' ') ++wordEnd;
        if (Width(Trimmed(text.substr(lineStart, wordEnd - lineStart)), style) <= wrapWidth) {
          i = wordEnd;
          continue;
        }
        if (i > lineStart) {
          // The word starts the next line.
          PlaceLine(text, static_cast<uint32_t>(lineStart), static_cast<uint32_t>(i), style, out);
          lineStart = i;
          continue;
        }
        // A word wider than a line breaks between characters, at least one to a line.
        size_t cut = NextChar(text, i);
        while (cut < wordEnd) {
          const size_t next = NextChar(text, cut);
          if (Width(Trimmed(text.substr(lineStart, next - lineStart)), style) > wrapWidth) break;
          cut = next;
        }
        if (cut >= wordEnd) {
          i = wordEnd;
          continue;
        }
        PlaceLine(text, static_cast<uint32_t>(lineStart), static_cast<uint32_t>(cut), style, out);
        lineStart = i = cut;
      }
    }
    PlaceLine(text, static_cast<uint32_t>(lineStart), static_cast<uint32_t>(stop), style, out);
    paragraph = stop + 1;
  }
  float widest = 0;
  for (const TextLine& line : out.lines) widest = std::max(widest, line.x);
  const float box = wrapWidth > 0 ? wrapWidth : widest;
  const float ascent = Ascent(style), lineHeight = LineHeight(style);
  out.x = box;
  out.width = 0;
  float right = 0;
  for (size_t n = 0; n < out.lines.size(); ++n) {
    TextLine& line = out.lines[n];
    const float width = line.x;
    line.x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (box - width) / 2 : box - width;
    line.baseline = static_cast<float>(n) * lineHeight + ascent;
    out.x = std::min(out.x, line.x);
    right = std::max(right, line.x + width);
  }
  if (out.lines.empty()) out.x = 0;
  out.width = right - out.x;
  out.height = static_cast<float>(out.lines.size()) * lineHeight;
}

}  // namespace rada
