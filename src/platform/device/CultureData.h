#pragma once
// Where a culture's conventions come from: ICU on the desktop, the JavaScript Intl API in the
// WebAssembly build; the build compiles one of CultureIcu.cpp and CultureIntl.cpp.

#include <memory>
#include <string>
#include <vector>

#include "platform/device/Culture.h"

namespace rada::culture {

// A culture's number format. Unknown cultures get the invariant one.
struct NumberSymbols {
  std::string decimal = ".";  // UTF-8
  std::string group;          // UTF-8; empty when the culture does not group
  int primaryGroup = 3;       // digits in the group next to the decimal separator
  int secondaryGroup = 3;     // digits in each group further left
};

NumberSymbols ReadNumberSymbols(const std::string& locale);

// The cultures the data knows, named as the device names them ("et-EE", "de").
std::vector<std::string> KnownCultures();
// Whether KnownCultures() names this culture, "_" taken for "-" ("et_EE"); far cheaper than the
// list where Intl has to be asked for every language.
bool IsKnownCulture(const std::string& name);

// A culture's date and time formats, made once: making them loads the locale's data. Not for two
// threads at once (ICU's formatters are not).
class DateTimeFormatter {
 public:
  explicit DateTimeFormatter(const std::string& locale);
  ~DateTimeFormatter();
  DateTimeFormatter(const DateTimeFormatter&) = delete;
  DateTimeFormatter& operator=(const DateTimeFormatter&) = delete;

  // The short date with the year in full, a blank, and the medium time ("23.12.2026 14:05:09",
  // "12/23/2026 2:05:09 PM"), blanks of any width as the culture writes them; "" when the culture
  // cannot format dates.
  std::string Format(const LocalDateTime& t) const;

 private:
  struct Formats;
  std::unique_ptr<Formats> formats_;  // null when the culture has none
};

}  // namespace rada::culture
