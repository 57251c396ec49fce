#pragma once
// The phone's own date and time, as the page reads it from the browser before each frame.

#include "platform/device/Clock.h"

namespace rada {

class WebClock final : public IClock {
 public:
  LocalDateTime Now() const override { return now_; }
  // False for a date or time that does not exist (the last good one stays).
  bool Set(const LocalDateTime& t);

 private:
  LocalDateTime now_ = SimClock::kDefaultStart;
};

}  // namespace rada
