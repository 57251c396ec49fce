#include <gtest/gtest.h>

#include <limits>

#include "platform/device/Culture.h"

namespace rada {
namespace {

TEST(CultureTest, ParseStatusAndValue) {
  struct Case {
    const char* culture;
    const char* text;
    ParseStatus status;
    float value;
  };
  const Case cases[] = {
      {"et-EE", "\t1,5 ", ParseStatus::Ok, 1.5f},
      {"et-EE",
       "\xE2\x88\x92"
       "2",
       ParseStatus::Ok, -2.0f},
      {"et-EE", "3e40", ParseStatus::OutOfRange, 0},
      {"et-EE", "1,5 kg", ParseStatus::NotANumber, 0},
      {"en-US", "-3.5E-1", ParseStatus::Ok, -0.35f},
      {"en-US", "NaN", ParseStatus::NotANumber, 0},
      {"en-US", "3.4e38", ParseStatus::Ok, 3.4e38f},
      {"en-US", "1e-50", ParseStatus::Ok, 0.0f},
      // One exponent, one sign straight before the digits.
      {"en-US", "1e5e5", ParseStatus::NotANumber, 0},
      {"en-US", "1e5E5", ParseStatus::NotANumber, 0},
      {"en-US", "--1", ParseStatus::NotANumber, 0},
      {"et-EE", "+-1", ParseStatus::NotANumber, 0},
      {"en-US", "- 1", ParseStatus::NotANumber, 0},
      {"en-US", "-", ParseStatus::NotANumber, 0},
      {"en-US", "+1.5", ParseStatus::Ok, 1.5f},
      {"et-EE", "-0,5e1", ParseStatus::Ok, -5.0f},
      // The largest float as it is usually printed is a float; past the rounding edge it is not.
      {"en-US", "3.4028235e38", ParseStatus::Ok, std::numeric_limits<float>::max()},
      {"en-US", "3.4028236e38", ParseStatus::OutOfRange, 0},
  };
  for (const Case& c : cases) {
    const ParsedNumber n = SimCulture(c.culture).ParseFloat(c.text);
    EXPECT_EQ(n.status, c.status) << c.culture << " \"" << c.text << "\"";
    EXPECT_FLOAT_EQ(n.value, c.value) << c.culture << " \"" << c.text << "\"";
  }
}

TEST(CultureTest, FormatsInTheCulture) {
  EXPECT_EQ(SimCulture("et-EE").FormatFloat(0.5f), "0,5");
  EXPECT_EQ(SimCulture("en-US").FormatFloat(58.68f), "58.68");
  const LocalDateTime t{2026, 12, 23, 14, 5, 9};
  EXPECT_EQ(SimCulture("et-EE").FormatDateTime(t), "23.12.2026 14:05:09");
  EXPECT_EQ(SimCulture("en-US").FormatDateTime(t), "12/23/2026 2:05:09 PM");
}

}  // namespace
}  // namespace rada
