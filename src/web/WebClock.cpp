#include "web/WebClock.h"

#include <string>

namespace rada {

bool WebClock::Set(const LocalDateTime& t) {
  std::string error;
  // The one check of a calendar date the desktop's --clock has.
  if (!SimClock::Parse(SimClock::Format(t), error)) return false;
  now_ = t;
  return true;
}

}  // namespace rada
