#pragma once
// The device's culture: number reading and writing and the text form of a date and time, in
// the conventions of a locale ("et-EE", "en-US").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rada {

namespace culture {
class DateTimeFormatter;
}

enum class ParseStatus { Ok, NotANumber, OutOfRange };

struct ParsedNumber {
  ParseStatus status = ParseStatus::NotANumber;
  float value = 0;
};

// Local calendar fields; no time zone.
struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
};

class ICulture {
 public:
  virtual ~ICulture() = default;
  // The locale's name, "et-EE".
  virtual std::string name() const = 0;
  // Reads a decimal number in the culture's format: white space around it, a leading sign,
  // ASCII digits, the culture's group separators where the culture puts them ("1 000" but not
  // "10 00" under et-EE), the culture's decimal separator and an exponent ("e" or "E", a sign,
  // ASCII digits) are allowed; the whole text must be the number. "NaN" and infinity are not
  // numbers; a finite value beyond the 32-bit float range is OutOfRange. Allocates nothing for
  // texts of ordinary length.
  virtual ParsedNumber ParseFloat(std::string_view text) const = 0;
  // The shortest text that reads back as the same 32-bit float, with the culture's decimal
  // separator and no group separators ("0,5" under et-EE).
  virtual std::string FormatFloat(float value) const = 0;
  // The same text, appended to `out`; allocates nothing once `out` has room for it.
  virtual void AppendFloat(std::string& out, float value) const = 0;
  // The general date pattern with long time ("23.12.2026 14:05:09" under et-EE,
  // "12/23/2026 2:05:09 PM" under en-US).
  virtual std::string FormatDateTime(const LocalDateTime& t) const = 0;
};

// The culture model over the platform's locale data (ICU on the desktop, Intl in the browser); the
// host sets the locale of the simulated device.
class SimCulture : public ICulture {
 public:
  explicit SimCulture(std::string localeName = "et-EE");
  ~SimCulture() override;
  SimCulture(SimCulture&&) noexcept;
  SimCulture& operator=(SimCulture&&) noexcept;
  void SetLocale(std::string localeName);

  std::string name() const override { return locale_; }
  ParsedNumber ParseFloat(std::string_view text) const override;
  std::string FormatFloat(float value) const override;
  void AppendFloat(std::string& out, float value) const override;
  std::string FormatDateTime(const LocalDateTime& t) const override;

 private:
  // The culture's number format, read once per locale: numbers are read and written every frame
  // (the compass texts, the offset tuning panel).
  struct NumberSymbols {
    std::string decimal = ".";  // UTF-8
    std::string group;          // UTF-8; empty when the culture does not group
    bool blankGroup = false;    // the group separator is a blank of some width
    int primaryGroup = 3;       // digits in the group next to the decimal separator
    int secondaryGroup = 3;     // digits in each group further left
  };
  void ReadSymbols();
  // The locale's date and time formats, made by the first FormatDateTime and kept (making them
  // loads the locale's data; each photo asks). Not for two threads at once.

  std::string locale_;
  NumberSymbols symbols_;
  mutable std::unique_ptr<culture::DateTimeFormatter> dateFormats_;
};

}  // namespace rada
