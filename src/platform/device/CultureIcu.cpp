/*
 * Supplies culture data from ICU: number symbols, the list of known cultures, and date and time
 * text. Names are turned from "et-EE" to ICU's "et_EE" on the way in and back again when listed. A
 * DateTimeFormatter does its loading and pattern editing in the constructor, and each Format call
 * then reuses the two formats and the one calendar kept there. ICU failures surface as default
 * symbols or an empty string, not as exceptions.
 */
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/CultureData.h"

namespace rada::culture {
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

}  // namespace

std::vector<std::string> KnownCultures() {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    std::string name = locales[i].getName();
    for (char& c : name) {
      if (c == '_') c = '-';
    }
    names.push_back(std::move(name));
  }
  return names;
}

// Builds the whole list on each call and compares exactly, so letter case counts: "et_EE" matches
// "et-EE", "et-ee" does not.
bool IsKnownCulture(const std::string& name) {
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '_', '-');
  const std::vector<std::string> known = KnownCultures();
  return std::find(known.begin(), known.end(), wanted) != known.end();
}

NumberSymbols ReadNumberSymbols(const std::string& locale) {
  NumberSymbols out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(LocaleOf(locale), status));
  auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
  if (U_FAILURE(status) || decimal == nullptr) return out;
  const icu::DecimalFormatSymbols* symbols = decimal->getDecimalFormatSymbols();
  out.decimal = ToUtf8(symbols->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  // Without grouping the separator stays empty and both sizes keep their default of 3.
  if (decimal->isGroupingUsed() && decimal->getGroupingSize() > 0) {
    out.group = ToUtf8(symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    out.primaryGroup = decimal->getGroupingSize();
    // ICU gives no positive secondary size when all groups are alike, so the primary one stands
    // in; sizes 3 and 2 group as 12,34,567.
    out.secondaryGroup =
        decimal->getSecondaryGroupingSize() > 0 ? decimal->getSecondaryGroupingSize() : out.primaryGroup;
  }
  return out;
}

struct DateTimeFormatter::Formats {
  std::unique_ptr<icu::DateFormat> date;
  std::unique_ptr<icu::DateFormat> time;
  std::unique_ptr<icu::Calendar> calendar;
};

DateTimeFormatter::DateTimeFormatter(const std::string& localeName) {
  const icu::Locale locale = LocaleOf(localeName);
  std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  auto* sdate = dynamic_cast<icu::SimpleDateFormat*>(date.get());
  auto* stime = dynamic_cast<icu::SimpleDateFormat*>(time.get());
  // Returning early leaves formats_ null, which Format answers with "".
  if (sdate == nullptr || stime == nullptr) return;
  // The general pattern writes the year in full.
  icu::UnicodeString datePattern;
  sdate->toPattern(datePattern);
  // The longer run must go first: replacing "yy" first would turn "yyyy" into "yy", a two-digit
  // year. "dd.MM.yy" becomes "dd.MM.y", which writes 2026 in full.
  datePattern.findAndReplace("yyyy", "y");
  datePattern.findAndReplace("yy", "y");
  sdate->applyPattern(datePattern);
  // The fields are local already: format them in a zone without offset.
  UErrorCode status = U_ZERO_ERROR;
  // Calendar and both formats must share one zone, or the hours written would shift from the
  // fields given.
  auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), locale, status);
  if (U_FAILURE(status)) return;
  sdate->setTimeZone(*icu::TimeZone::getGMT());
  stime->setTimeZone(*icu::TimeZone::getGMT());
  formats_ = std::make_unique<Formats>();
  formats_->date = std::move(date);
  formats_->time = std::move(time);
  formats_->calendar = std::move(calendar);
}

DateTimeFormatter::~DateTimeFormatter() = default;

std::string DateTimeFormatter::Format(const LocalDateTime& t) const {
  if (!formats_) return "";
  icu::Calendar& calendar = *formats_->calendar;
  UErrorCode status = U_ZERO_ERROR;
  // The calendar is reused, and set() below leaves milliseconds alone, so old fields are cleared
  // first.
  calendar.clear();
  // ICU counts months from 0: December, 12 here, goes in as 11.
  calendar.set(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
  const UDate when = calendar.getTime(status);
  if (U_FAILURE(status)) return "";
  icu::UnicodeString out;
  // format() appends to `out`, so date, blank and time build up in order.
  formats_->date->format(when, out);
  out.append(" ");
  formats_->time->format(when, out);
  return ToUtf8(out);
}

}  // namespace rada::culture
