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

// An exponent: an optional sign and ASCII digits, nothing else. Clamped far beyond any float
// so that a long run of digits cannot overflow the integer.
bool ReadExponent(const icu::UnicodeString& text, int& exponent) {
  int32_t i = 0;
  bool negative = false;
  if (i < text.length() && (text[i] == u'+' || text[i] == u'-' || text[i] == 0x2212)) {
    negative = text[i] != u'+';
    ++i;
  }
  if (i == text.length()) return false;
  int value = 0;
  for (; i < text.length(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    value = std::min(value * 10 + (text[i] - u'0'), 100000);
  }
  exponent = negative ? -value : value;
  return true;
}

}  // namespace

SimCulture::SimCulture(std::string localeName) : locale_(std::move(localeName)) {}

ParsedNumber SimCulture::ParseFloat(std::string_view text) const {
  ParsedNumber result;
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  int32_t begin = 0;
  int32_t end = s.length();
  while (begin < end && u_isUWhiteSpace(s.char32At(begin))) begin = s.moveIndex32(begin, 1);
  while (end > begin && u_isUWhiteSpace(s.char32At(s.moveIndex32(end, -1)))) end = s.moveIndex32(end, -1);
  if (begin == end) return result;
  icu::UnicodeString body = s.tempSubStringBetween(begin, end);
  // A blank typed where the culture groups with a no-break blank is the same separator.
  icu::UnicodeString nbsp(static_cast<UChar32>(0x00A0));
  icu::UnicodeString nnbsp(static_cast<UChar32>(0x202F));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = LocaleOf(locale_);
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !format) return result;
  auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
  if (decimal != nullptr) {
    const icu::DecimalFormatSymbols* symbols = decimal->getDecimalFormatSymbols();
    const icu::UnicodeString group = symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    if (group == nbsp || group == nnbsp) body.findAndReplace(icu::UnicodeString(" "), group);
  }
  // Every culture writes the exponent as "e" or "E" and ASCII digits; ICU knows it only for
  // some (et-EE has none), so the exponent is read here and ICU reads the rest.
  int exponent = 0;
  if (const int32_t e = std::max(body.lastIndexOf(u'e'), body.lastIndexOf(u'E')); e >= 0) {
    if (!ReadExponent(body.tempSubString(e + 1), exponent) || e == 0) return result;
    body.truncate(e);
    // One exponent only: ICU would read a second one ("1e5e5") by itself.
    if (body.indexOf(u'e') >= 0 || body.indexOf(u'E') >= 0) return result;
  }
  // One sign, read here, straight before the digits: ICU's lenient mode would also take "--1"
  // and "- 1".
  bool negative = false;
  if (body[0] == u'+' || body[0] == u'-' || body[0] == 0x2212) {
    negative = body[0] != u'+';
    body.remove(0, 1);
    if (body.isEmpty() || u_isUWhiteSpace(body.char32At(0)) || body[0] == u'+' || body[0] == u'-' ||
        body[0] == 0x2212) {
      return result;
    }
  }
  format->setParseIntegerOnly(false);
  // Lenient, so that the culture's group separator is taken where a person types it (ICU's
  // lenient grouping); the sign and the exponent are read above.
  format->setLenient(true);
  icu::Formattable value;
  icu::ParsePosition pos(0);
  format->parse(body, value, pos);
  // ICU stops at the first character it cannot use and still reports a number; only a parse
  // that used the whole text is one.
  if (pos.getIndex() != body.length() || pos.getErrorIndex() >= 0) return result;
  UErrorCode vs = U_ZERO_ERROR;
  double d = value.getDouble(vs);
  if (U_FAILURE(vs) || !std::isfinite(d)) return result;
  if (d != 0 && exponent != 0) d *= std::pow(10.0, exponent);
  if (negative) d = -d;
  // Halfway between the largest float and the next power of two rounds up to infinity; below
  // it, a number rounds to the largest float ("3.4028235e38" is a float).
  constexpr double kFloatOverflow = 0x1.ffffffp127;
  if (!std::isfinite(d) || std::fabs(d) >= kFloatOverflow) {
    result.status = ParseStatus::OutOfRange;
    return result;
  }
  result.status = ParseStatus::Ok;
  result.value = static_cast<float>(d);
  return result;
}

std::string SimCulture::FormatFloat(float value) const {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc() ? ptr : buf);
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(LocaleOf(locale_), status);
  if (U_FAILURE(status)) return text;
  const std::string separator = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

std::string SimCulture::FormatDateTime(const LocalDateTime& t) const {
  const icu::Locale locale = LocaleOf(locale_);
  std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  auto* sdate = dynamic_cast<icu::SimpleDateFormat*>(date.get());
  auto* stime = dynamic_cast<icu::SimpleDateFormat*>(time.get());
  if (sdate == nullptr || stime == nullptr) return "";
  // The general pattern writes the year in full.
  icu::UnicodeString datePattern;
  sdate->toPattern(datePattern);
  datePattern.findAndReplace("yyyy", "y");
  datePattern.findAndReplace("yy", "y");
  sdate->applyPattern(datePattern);
  // The fields are local already: format them in a zone without offset.
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), locale, status);
  if (U_FAILURE(status)) return "";
  calendar.clear();
  calendar.set(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
  const UDate when = calendar.getTime(status);
  if (U_FAILURE(status)) return "";
  sdate->setTimeZone(*icu::TimeZone::getGMT());
  stime->setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString out;
  sdate->format(when, out);
  out.append(" ");
  stime->format(when, out);
  return ToUtf8(PlainBlanks(out));
}

}  // namespace rada
