#include "platform/device/Culture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/Compat.h"
#include "platform/device/CultureData.h"

namespace rada {
namespace {

constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr char32_t kNarrowNoBreakSpace = 0x202F;
constexpr char32_t kMinusSign = 0x2212;

// One code point of UTF-8 text at `i`, moving `i` past it; a broken sequence reads as U+FFFD and
// `i` moves past its longest well-formed start (at least one byte).
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t c = 0;
  uint8_t low = 0x80;  // the range of the second byte, narrower after some leads
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0xFFFD;
  }
  for (int k = 1; k < length; ++k) {
    if (i >= text.size()) return 0xFFFD;
    const uint8_t next = byte(i);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
    ++i;
  }
  return c;
}

// The Unicode White_Space property.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The ASCII form of a number that the reader has checked ("-1234.5e-3"), kept on the stack for
// any text a person types; only a text of more than a few hundred digits needs the heap.
class AsciiNumber {
 public:
  void Push(char c) {
    if (size_ < sizeof small_) {
      small_[size_++] = c;
      return;
    }
    if (large_.empty()) large_.assign(small_, size_);
    large_.push_back(c);
    ++size_;
  }
  const char* begin() const { return large_.empty() ? small_ : large_.data(); }
  const char* end() const { return begin() + size_; }

 private:
  char small_[256];
  size_t size_ = 0;
  std::string large_;
};

// Blanks of other widths (no-break, narrow no-break) become plain blanks, so the text reads as
// the device shows it and callers can split on ' '.
std::string PlainBlanks(std::string s) {
  for (const std::string_view wide : {"\u00A0", "\u202F"}) {
    for (size_t at = s.find(wide); at != std::string::npos; at = s.find(wide, at + 1)) s.replace(at, wide.size(), " ");
  }
  return s;
}

}  // namespace

SimCulture::SimCulture(std::string localeName) : locale_(std::move(localeName)) { ReadSymbols(); }
SimCulture::~SimCulture() = default;
SimCulture::SimCulture(SimCulture&&) noexcept = default;
SimCulture& SimCulture::operator=(SimCulture&&) noexcept = default;

void SimCulture::SetLocale(std::string localeName) {
  locale_ = std::move(localeName);
  dateFormats_.reset();
  ReadSymbols();
}

void SimCulture::ReadSymbols() {
  const culture::NumberSymbols read = culture::ReadNumberSymbols(locale_);
  symbols_ = NumberSymbols{};
  symbols_.decimal = read.decimal;
  symbols_.group = read.group;
  symbols_.blankGroup = read.group == "\u00A0" || read.group == "\u202F" || read.group == " ";
  symbols_.primaryGroup = read.primaryGroup;
  symbols_.secondaryGroup = read.secondaryGroup;
}

ParsedNumber SimCulture::ParseFloat(std::string_view text) const {
  const ParsedNumber notANumber;
  const NumberSymbols& sym = symbols_;
  size_t begin = 0;
  size_t end = text.size();
  // White space around the number, of any kind: the body ends after its last other code point.
  for (size_t i = begin; i < end; begin = i) {
    if (!IsWhiteSpace(NextCodePoint(text, i))) break;
  }
  end = begin;
  for (size_t i = begin; i < text.size();) {
    if (!IsWhiteSpace(NextCodePoint(text, i))) end = i;
  }
  const std::string_view body = text.substr(begin, end - begin);
  size_t i = 0;
  AsciiNumber ascii;

  // A sign: "+", "-" or the minus sign U+2212 that several cultures write.
  auto readSign = [&] {
    if (i >= body.size()) return;
    size_t next = i;
    const char32_t c = NextCodePoint(body, next);
    if (c == U'+' || c == U'-' || c == kMinusSign) {
      if (c != U'+') ascii.Push('-');
      i = next;
    }
  };
  // The culture's group separator at `i`; a blank of any width stands for a blank separator,
  // and an ASCII apostrophe for the typographic one.
  auto groupAt = [&](size_t& length) {
    if (sym.group.empty() || i >= body.size()) return false;
    if (body.substr(i).starts_with(sym.group)) {
      length = sym.group.size();
      return true;
    }
    size_t next = i;
    const char32_t c = NextCodePoint(body, next);
    const bool blank = c == U' ' || c == kNoBreakSpace || c == kNarrowNoBreakSpace;
    const bool apostrophe = c == U'\'' && sym.group == "\u2019";
    if ((sym.blankGroup && blank) || apostrophe) {
      length = next - i;
      return true;
    }
    return false;
  };

  readSign();
  // Leading zeros and where the first significant digit stands, to tell an overflow from an
  // underflow when the value is beyond the float range.
  long long significantExponent = 0;
  bool seenSignificant = false;
  auto pushDigit = [&](char c, bool integerPart) {
    if (c != '0') seenSignificant = true;
    if (integerPart && seenSignificant) ++significantExponent;
    if (!integerPart && !seenSignificant) --significantExponent;
    ascii.Push(c);
  };

  // The integer part: digits, in groups where the culture groups them. The leftmost group has
  // 1 up to the secondary size; inner groups the secondary size; the last the primary size.
  size_t digits = 0;
  size_t groupDigits = 0;
  int groups = 0;
  for (;;) {
    if (i < body.size() && IsAsciiDigit(body[i])) {
      pushDigit(body[i], true);
      ++i;
      ++digits;
      ++groupDigits;
      continue;
    }
    size_t length = 0;
    if (groupAt(length)) {
      const auto wanted = static_cast<size_t>(sym.secondaryGroup);
      if (groupDigits == 0 || (groups == 0 ? groupDigits > wanted : groupDigits != wanted)) return notANumber;
      ++groups;
      groupDigits = 0;
      i += length;
      continue;
    }
    break;
  }
  if (groups > 0 && groupDigits != static_cast<size_t>(sym.primaryGroup)) return notANumber;

  // The fraction, after the culture's own decimal separator.
  size_t fractionDigits = 0;
  if (body.substr(i).starts_with(sym.decimal)) {
    i += sym.decimal.size();
    while (i < body.size() && IsAsciiDigit(body[i])) {
      if (fractionDigits == 0) ascii.Push('.');
      pushDigit(body[i], false);
      ++i;
      ++fractionDigits;
    }
  }
  if (digits + fractionDigits == 0) return notANumber;

  // The exponent.
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    ascii.Push('e');
    size_t signAt = i;
    readSign();
    const bool negative = i != signAt && body[signAt] != '+';
    size_t exponentDigits = 0;
    long long exponent = 0;
    while (i < body.size() && IsAsciiDigit(body[i])) {
      ascii.Push(body[i]);
      exponent = std::min(exponent * 10 + (body[i] - '0'), 1'000'000'000LL);
      ++i;
      ++exponentDigits;
    }
    if (exponentDigits == 0) return notANumber;
    significantExponent += negative ? -exponent : exponent;
  }
  if (i != body.size()) return notANumber;

  // The whole number is rounded once, to the nearest float.
  float value = 0;
  const auto [ptr, ec] = FromChars(ascii.begin(), ascii.end(), value);
  if (ptr != ascii.end()) return notANumber;
  ParsedNumber result;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range one way or the other: too large is an error, too small is zero.
    if (significantExponent > 0) {
      result.status = ParseStatus::OutOfRange;
      return result;
    }
    value = ascii.begin()[0] == '-' ? -0.0f : 0.0f;
  } else if (ec != std::errc()) {
    return notANumber;
  }
  if (!std::isfinite(value)) {
    result.status = ParseStatus::OutOfRange;
    return result;
  }
  result.status = ParseStatus::Ok;
  result.value = value;
  return result;
}

std::string SimCulture::FormatFloat(float value) const {
  std::string text;
  AppendFloat(text, value);
  return text;
}

void SimCulture::AppendFloat(std::string& out, float value) const {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "∞" : "-∞";
    return;
  }
  char buf[64];
  const auto [ptr, ec] = ToChars(buf, buf + sizeof buf, value);
  const std::string_view text(buf, ec == std::errc() ? static_cast<size_t>(ptr - buf) : 0);
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    out += text;
    return;
  }
  out += text.substr(0, dot);
  out += symbols_.decimal;
  out += text.substr(dot + 1);
}

std::string SimCulture::FormatDateTime(const LocalDateTime& t) const {
  if (!dateFormats_) dateFormats_ = std::make_unique<culture::DateTimeFormatter>(locale_);
  return PlainBlanks(dateFormats_->Format(t));
}

}  // namespace rada
