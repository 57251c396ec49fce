#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/CultureData.h"

// The culture's conventions from the JavaScript Intl API of the browser or of node. Each function
// writes its answer as UTF-8 into the buffer it is given and returns the bytes written (0 when
// Intl does not know the culture). The JavaScript is kept as written: clang-format would break it.
// clang-format off

// "decimal\ngroup\nprimary\nsecondary": the parts of a number with three groups and a fraction.
EM_JS(int, rada_intl_number_symbols, (const char* locale, char* out, int size), {
  let parts;
  try {
    parts = new Intl.NumberFormat(UTF8ToString(locale)).formatToParts(1234567890.5);
  } catch (e) {
    return 0;
  }
  let decimal = ".";
  let group = "";
  const integers = [];
  for (const part of parts) {
    if (part.type === "decimal") decimal = part.value;
    if (part.type === "group") group = part.value;
    if (part.type === "integer") integers.push(part.value.length);
  }
  const primary = integers.length > 1 ? integers[integers.length - 1] : 3;
  const secondary = integers.length > 2 ? integers[integers.length - 2] : primary;
  return stringToUTF8([decimal, group, primary, secondary].join("\n"), out, size);
});

// The short date with its year written in full, a blank, the medium time; in UTC, as the fields
// are local already.
EM_JS(int, rada_intl_date_time,
      (const char* locale, int year, int month, int day, int hour, int minute, int second, char* out, int size), {
  const when = new Date(Date.UTC(2000, month - 1, day, hour, minute, second));
  when.setUTCFullYear(year);
  let text;
  try {
    const name = UTF8ToString(locale);
    const date = new Intl.DateTimeFormat(name, {dateStyle: "short", timeZone: "UTC"});
    const time = new Intl.DateTimeFormat(name, {timeStyle: "medium", timeZone: "UTC"});
    const fullYear = String(when.getUTCFullYear());
    text = date.formatToParts(when).map(p => p.type === "year" ? fullYear : p.value).join("") + " " + time.format(when);
  } catch (e) {
    return 0;
  }
  return stringToUTF8(text, out, size);
});

// "name\nname...": every two-letter language Intl formats numbers for, each once alone and once with
// its likely region ("de", "de-DE"); Intl names no other regions. Returns the bytes the list takes,
// and writes it only when it fits in size.
EM_JS(int, rada_intl_cultures, (char* out, int size), {
  const letters = "abcdefghijklmnopqrstuvwxyz";
  const tags = [];
  for (const a of letters) for (const b of letters) tags.push(a + b);
  const names = [];
  for (const language of Intl.NumberFormat.supportedLocalesOf(tags, {localeMatcher: "lookup"})) {
    names.push(language);
    try {
      const region = new Intl.Locale(language).maximize().region;
      if (region) names.push(language + "-" + region);
    } catch (e) {
    }
  }
  const text = names.join("\n");
  const bytes = lengthBytesUTF8(text);
  if (bytes < size) stringToUTF8(text, out, size);
  return bytes;
});

// 1 when the list above names the culture, 0 when it does not, -1 when only the list can tell:
// a two-letter language is asked alone ("de", "de-DE"); the few that Intl names otherwise
// ("sr-Latn", "fil") are found in the list.
EM_JS(int, rada_intl_is_known, (const char* name), {
  const parts = /^([a-z]{2})(?:-([A-Z]{2}))?$/.exec(UTF8ToString(name).replace(/_/g, "-"));
  if (!parts) return -1;
  try {
    const language = parts[1];
    if (Intl.NumberFormat.supportedLocalesOf([language], {localeMatcher: "lookup"})[0] !== language) return 0;
    if (parts[2] === undefined) return 1;
    return new Intl.Locale(language).maximize().region === parts[2] ? 1 : 0;
  } catch (e) {
    return -1;
  }
});

// clang-format on

namespace rada::culture {
namespace {

std::string Field(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string field(text.substr(0, end));
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return field;
}

}  // namespace

NumberSymbols ReadNumberSymbols(const std::string& locale) {
  NumberSymbols out;
  char buf[128];
  const int n = rada_intl_number_symbols(locale.c_str(), buf, sizeof buf);
  if (n <= 0) return out;
  std::string_view text(buf, static_cast<size_t>(n));
  out.decimal = Field(text);
  out.group = Field(text);
  const int primary = std::stoi(Field(text));
  const int secondary = std::stoi(Field(text));
  if (!out.group.empty() && primary > 0) {
    out.primaryGroup = primary;
    out.secondaryGroup = secondary > 0 ? secondary : primary;
  }
  return out;
}

std::vector<std::string> KnownCultures() {
  std::string buf(4096, '\0');
  int n = rada_intl_cultures(buf.data(), static_cast<int>(buf.size()));
  if (n >= static_cast<int>(buf.size())) {
    buf.assign(static_cast<size_t>(n) + 1, '\0');
    n = rada_intl_cultures(buf.data(), static_cast<int>(buf.size()));
  }
  std::vector<std::string> names;
  std::string_view text(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
  while (!text.empty()) names.push_back(Field(text));
  return names;
}

bool IsKnownCulture(const std::string& name) {
  const int quick = rada_intl_is_known(name.c_str());
  if (quick >= 0) return quick == 1;
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '_', '-');
  const std::vector<std::string> known = KnownCultures();
  return std::find(known.begin(), known.end(), wanted) != known.end();
}

// Intl keeps its own locale data; the formatter keeps only the culture's name.
struct DateTimeFormatter::Formats {
  std::string locale;
};

DateTimeFormatter::DateTimeFormatter(const std::string& locale)
    : formats_(std::make_unique<Formats>(Formats{locale})) {}

DateTimeFormatter::~DateTimeFormatter() = default;

std::string DateTimeFormatter::Format(const LocalDateTime& t) const {
  char buf[256];
  const int n = rada_intl_date_time(formats_->locale.c_str(), t.year, t.month, t.day, t.hour, t.minute, t.second, buf,
                                    sizeof buf);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace rada::culture
