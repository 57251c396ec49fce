#include "platform/device/Culture.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace rada {
namespace {

icu::Locale LocaleOf(const std::string& name) {
  // ICU takes "et_EE"; the device names cultures "et-EE".
  std::string id = name;
  for (char& c : id) {
    if (c == '-') c = '_';
  }
  return icu::Locale(id.c_str());
}

std::string ToUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Blanks of other widths (no-break, narrow no-break) become plain blanks, so the text reads as
// the device shows it and callers can split on ' '.
icu::UnicodeString PlainBlanks(icu::UnicodeString s) {
  s.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x00A0)), icu::UnicodeString(" "));
  s.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(" "));
  return s;
}

constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr char32_t kNarrowNoBreakSpace = 0x202F;
constexpr char32_t kMinusSign = 0x2212;
constexpr char32_t kRightSingleQuote = 0x2019;

// One code point of UTF-8 text at `i`, moving `i` past it; a broken sequence reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  UChar32 c = 0;
  int32_t at = static_cast<int32_t>(i);
  U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), c);
  i = static_cast<size_t>(at);
  return static_cast<char32_t>(c);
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

}  // namespace

struct SimCulture::DateFormats {
  std::unique_ptr<icu::DateFormat> date;
  std::unique_ptr<icu::DateFormat> time;
  std::unique_ptr<icu::Calendar> calendar;
};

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
  symbols_ = NumberSymbols{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(LocaleOf(locale_), status));
  auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
  if (U_FAILURE(status) || decimal == nullptr) return;
  const icu::DecimalFormatSymbols* symbols = decimal->getDecimalFormatSymbols();
  symbols_.decimal = ToUtf8(symbols->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  if (decimal->isGroupingUsed() && decimal->getGroupingSize() > 0) {
    const icu::UnicodeString group = symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    symbols_.group = ToUtf8(group);
    symbols_.blankGroup = group == icu::UnicodeString(static_cast<UChar32>(kNoBreakSpace)) ||
                          group == icu::UnicodeString(static_cast<UChar32>(kNarrowNoBreakSpace)) ||
                          group == icu::UnicodeString(" ");
    symbols_.primaryGroup = decimal->getGroupingSize();
    symbols_.secondaryGroup =
        decimal->getSecondaryGroupingSize() > 0 ? decimal->getSecondaryGroupingSize() : symbols_.primaryGroup;
  }
}

ParsedNumber SimCulture::ParseFloat(std::string_view text) const {
  const ParsedNumber notANumber;
  const NumberSymbols& sym = symbols_;
  size_t begin = 0;
  size_t end = text.size();
  // White space around the number, of any kind.
  for (size_t i = begin; i < end; begin = i) {
    if (!u_isUWhiteSpace(static_cast<UChar32>(NextCodePoint(text, i)))) break;
  }
  while (end > begin) {
    int32_t at = static_cast<int32_t>(end);
    UChar32 c = 0;
    U8_PREV_OR_FFFD(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(begin), at, c);
    if (!u_isUWhiteSpace(c)) break;
    end = static_cast<size_t>(at);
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
  const auto [ptr, ec] = std::from_chars(ascii.begin(), ascii.end(), value, std::chars_format::general);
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
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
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

const SimCulture::DateFormats* SimCulture::Formats() const {
  if (dateFormats_) return dateFormats_->calendar ? dateFormats_.get() : nullptr;
  // Kept even when ICU cannot make them, so a culture without them does not ask again.
  dateFormats_ = std::make_unique<DateFormats>();
  const icu::Locale locale = LocaleOf(locale_);
  std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  auto* sdate = dynamic_cast<icu::SimpleDateFormat*>(date.get());
  auto* stime = dynamic_cast<icu::SimpleDateFormat*>(time.get());
  if (sdate == nullptr || stime == nullptr) return nullptr;
  // The general pattern writes the year in full.
  icu::UnicodeString datePattern;
  sdate->toPattern(datePattern);
  datePattern.findAndReplace("yyyy", "y");
  datePattern.findAndReplace("yy", "y");
  sdate->applyPattern(datePattern);
  // The fields are local already: format them in a zone without offset.
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), locale, status);
  if (U_FAILURE(status)) return nullptr;
  sdate->setTimeZone(*icu::TimeZone::getGMT());
  stime->setTimeZone(*icu::TimeZone::getGMT());
  dateFormats_->date = std::move(date);
  dateFormats_->time = std::move(time);
  dateFormats_->calendar = std::move(calendar);
  return dateFormats_.get();
}

std::string SimCulture::FormatDateTime(const LocalDateTime& t) const {
  const DateFormats* formats = Formats();
  if (formats == nullptr) return "";
  icu::Calendar& calendar = *formats->calendar;
  UErrorCode status = U_ZERO_ERROR;
  calendar.clear();
  calendar.set(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
  const UDate when = calendar.getTime(status);
  if (U_FAILURE(status)) return "";
  icu::UnicodeString out;
  formats->date->format(when, out);
  out.append(" ");
  formats->time->format(when, out);
  return ToUtf8(PlainBlanks(out));
}

}  // namespace rada
