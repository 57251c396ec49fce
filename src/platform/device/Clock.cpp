/*
 * Keeps a simulated local time as one count of seconds from 1970-01-01T00:00:00, with no time zone
 * or daylight saving. Set turns a calendar time into that count, Advance moves it on and Now turns
 * it back. Parse does the range checks that Set leaves out, so text should pass through it first.
 */
#include "platform/device/Clock.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace rada {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Takes plain digits only, no sign or space. On failure out may hold a partial number.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

LocalDateTime SimClock::Now() const {
  // Ten advances of 0.1 from zero sum to 0.9999999999999999; the small addition makes that read as
  // second 1.
  const auto whole = static_cast<int64_t>(std::floor(seconds_ + 1e-9));
  int64_t day = whole / 86400;
  int64_t rest = whole % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 gives day 0, rest -1,
  // which becomes day -1, rest 86399, or 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += 86400;
    --day;
  }
  const year_month_day ymd{sys_days{days{day}}};
  LocalDateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

void SimClock::Set(const LocalDateTime& t) {
  const year_month_day ymd{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                           std::chrono::day{static_cast<unsigned>(t.day)}};
  const int64_t day = sys_days{ymd}.time_since_epoch().count();
  seconds_ = static_cast<double>(day * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
}

void SimClock::Advance(double seconds) {
  // Zero, negative and NaN steps are ignored, so time cannot run backwards here.
  if (seconds > 0) seconds_ += seconds;
}

std::optional<LocalDateTime> SimClock::Parse(std::string_view text, std::string& error) {
  LocalDateTime t;
  // The length is tested first, which keeps the fixed positions after it in range.
  const bool shaped = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
                      text[16] == ':' && ReadDigits(text, 0, 4, t.year) && ReadDigits(text, 5, 2, t.month) &&
                      ReadDigits(text, 8, 2, t.day) && ReadDigits(text, 11, 2, t.hour) &&
                      ReadDigits(text, 14, 2, t.minute) && ReadDigits(text, 17, 2, t.second);
  if (!shaped) {
    error = "expected a local date and time as YYYY-MM-DDTHH:MM:SS, got \"" + std::string(text) + "\"";
    return std::nullopt;
  }
  const year_month_day ymd{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                           std::chrono::day{static_cast<unsigned>(t.day)}};
  // Rejects days such as 2023-02-29, and year 0000, which the calendar type alone would accept.
  if (t.year < 1 || !ymd.ok()) {
    error = "there is no day " + std::string(text.substr(0, 10));
    return std::nullopt;
  }
  // Fields read from digits cannot be negative, so upper bounds are enough; a leap second,
  // 23:59:60, is refused.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) {
    error = "there is no time of day " + std::string(text.substr(11));
    return std::nullopt;
  }
  return t;
}

std::string SimClock::Format(const LocalDateTime& t) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace rada
