#pragma once
// The device's clock: the current local date and time, and the model the host drives.

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/Culture.h"

namespace rada {

class IClock {
 public:
  virtual ~IClock() = default;
  // The current local date and time, to the second.
  virtual LocalDateTime Now() const = 0;
};

// A clock that stands still until the host advances it by the frames' simulated time, so a run
// repeats to the second. It starts at kDefaultStart unless set.
class SimClock : public IClock {
 public:
  // 23 December 2026, 15:04:05 local time.
  static constexpr LocalDateTime kDefaultStart{2026, 12, 23, 15, 4, 5};

  SimClock() { Set(kDefaultStart); }

  LocalDateTime Now() const override;

  // Sets the local date and time; the fraction of a second carried so far is dropped.
  void Set(const LocalDateTime& t);
  // Moves on by simulated seconds (0 or more).
  void Advance(double seconds);

  // Reads "2026-12-23T15:04:05"; none with the reason in `error` when the text is not such a
  // date and time, or names a day or time that does not exist.
  static std::optional<LocalDateTime> Parse(std::string_view text, std::string& error);
  // "2026-12-23T15:04:05".
  static std::string Format(const LocalDateTime& t);

 private:
  double seconds_ = 0;  // seconds since 1970-01-01T00:00:00 of the local calendar
};

}  // namespace rada
