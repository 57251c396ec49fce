// Photo names as each culture writes the date and time, in every build: the desktop's from ICU,
// the WebAssembly build's from Intl.
#include <gtest/gtest.h>

#include "activities/ScreenshotHandler.h"
#include "platform/device/Culture.h"

namespace rada {
namespace {

TEST(PhotoName, TheCulturesDateAndTimeWithBlanksAndSlashesReplaced) {
  struct Case {
    const char* culture;
    LocalDateTime at;
    const char* name;
  };
  const Case cases[] = {
      {"et-EE", {2026, 12, 23, 15, 20, 0}, "23.12.2026_15:20:00.png"},
      {"en-US", {2026, 12, 23, 15, 20, 0}, "12.23.2026_3:20:00_PM.png"},
      {"de-DE", {2026, 12, 23, 15, 20, 0}, "23.12.2026_15:20:00.png"},
      {"et-EE", {2027, 1, 2, 9, 0, 59}, "02.01.2027_09:00:59.png"},
      {"en-US", {2027, 1, 2, 9, 0, 59}, "1.2.2027_9:00:59_AM.png"},
      {"de-DE", {2027, 1, 2, 9, 0, 59}, "02.01.2027_09:00:59.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenshotHandler::FileNameFor(SimCulture(c.culture).FormatDateTime(c.at)), c.name) << c.culture;
  }
}

}  // namespace
}  // namespace rada
