#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/device/Culture.h"
#include "platform/device/CultureData.h"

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
      // Only the culture's own decimal separator: under et-EE a point is no number at all.
      {"et-EE", "0.25", ParseStatus::NotANumber, 0},
      {"et-EE", "2.50", ParseStatus::NotANumber, 0},
      {"et-EE", "1.000", ParseStatus::NotANumber, 0},
      {"et-EE", "0.5", ParseStatus::NotANumber, 0},
      {"et-EE", "1'000", ParseStatus::NotANumber, 0},
      {"en-US", "1'000", ParseStatus::NotANumber, 0},
      // Group separators only where the culture puts them; a typed blank is the no-break one.
      {"et-EE", "1 000", ParseStatus::Ok, 1000.0f},
      {"et-EE",
       "1\xC2\xA0"
       "000,5",
       ParseStatus::Ok, 1000.5f},
      {"et-EE", "12 345 678", ParseStatus::Ok, 12345678.0f},
      {"et-EE", "10 00", ParseStatus::NotANumber, 0},
      {"et-EE", "1 0000", ParseStatus::NotANumber, 0},
      {"et-EE", "1000 000", ParseStatus::NotANumber, 0},
      {"et-EE", "1  000", ParseStatus::NotANumber, 0},
      {"et-EE", "0,000 5", ParseStatus::NotANumber, 0},
      {"en-US", "1,000.5", ParseStatus::Ok, 1000.5f},
      {"en-US", "12,34.5", ParseStatus::NotANumber, 0},
      {"en-US", ",5", ParseStatus::NotANumber, 0},
      {"en-US", "5,", ParseStatus::NotANumber, 0},
      {"en-US", ".5", ParseStatus::Ok, 0.5f},
      {"en-US", "5.", ParseStatus::Ok, 5.0f},
      {"en-US", ".", ParseStatus::NotANumber, 0},
      {"de-DE", "1.000,5", ParseStatus::Ok, 1000.5f},
      {"de-DE", "0.5", ParseStatus::NotANumber, 0},
      // A quarter and a grouped number as each culture writes them, and as the others do not.
      {"et-EE", "0,25", ParseStatus::Ok, 0.25f},
      {"de-DE", "0,25", ParseStatus::Ok, 0.25f},
      {"en-US", "0,25", ParseStatus::NotANumber, 0},
      {"en-US", "0.25", ParseStatus::Ok, 0.25f},
      {"et-EE", "1 234,5", ParseStatus::Ok, 1234.5f},
      {"de-DE", "1 234,5", ParseStatus::NotANumber, 0},
      {"en-US", "1 234,5", ParseStatus::NotANumber, 0},
      {"de-DE", "1.234,5", ParseStatus::Ok, 1234.5f},
      {"en-US", "1,234.5", ParseStatus::Ok, 1234.5f},
      // ASCII digits only: Arabic-Indic and full-width digits are not read.
      {"en-US", "\xD9\xA1\xD9\xA2", ParseStatus::NotANumber, 0},
      {"et-EE", "\xEF\xBC\x91\xEF\xBC\x92", ParseStatus::NotANumber, 0},
      {"en-US", "1e\xEF\xBC\x92", ParseStatus::NotANumber, 0},
      // The whole number is rounded once: no second rounding for the exponent.
      {"en-US", "162e8", ParseStatus::Ok, 1.62e10f},
      {"en-US", "1e-40", ParseStatus::Ok, 1e-40f},
  };
  for (const Case& c : cases) {
    const ParsedNumber n = SimCulture(c.culture).ParseFloat(c.text);
    EXPECT_EQ(n.status, c.status) << c.culture << " \"" << c.text << "\"";
    EXPECT_FLOAT_EQ(n.value, c.value) << c.culture << " \"" << c.text << "\"";
  }
}

TEST(CultureTest, FormattedNumbersReadBackExactly) {
  const float values[] = {0.1f,     1.62e10f, 16200000000.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, -58.68345f,
                          26.5839f, 0.3f,     123456.789f,    7e22f,         -2.5e-7f,        1.0f};
  for (const char* name : {"et-EE", "en-US", "de-DE"}) {
    const SimCulture culture(name);
    for (const float v : values) {
      const std::string text = culture.FormatFloat(v);
      const ParsedNumber n = culture.ParseFloat(text);
      EXPECT_EQ(n.status, ParseStatus::Ok) << name << " \"" << text << "\"";
      EXPECT_EQ(n.value, v) << name << " \"" << text << "\"";
    }
  }
}

TEST(CultureTest, FormatsInTheCulture) {
  struct Case {
    const char* culture;
    float value;
    const char* text;
  };
  const Case numbers[] = {
      {"et-EE", 0.5f, "0,5"},
      {"en-US", 58.68f, "58.68"},
      {"de-DE", 0.25f, "0,25"},
      {"et-EE", 1234.5f, "1234,5"},
      {"en-US", -2.5e-7f, "-2.5e-07"},
      {"de-DE", 1e20f, "1e+20"},
      {"et-EE", 16777216.0f, "16777216"},
  };
  for (const Case& c : numbers) EXPECT_EQ(SimCulture(c.culture).FormatFloat(c.value), c.text) << c.culture;

  // The general date pattern with long time: what names the photos.
  struct DateCase {
    const char* culture;
    LocalDateTime t;
    const char* text;
  };
  const DateCase dates[] = {
      {"et-EE", {2026, 12, 23, 14, 5, 9}, "23.12.2026 14:05:09"},
      {"en-US", {2026, 12, 23, 14, 5, 9}, "12/23/2026 2:05:09 PM"},
      {"de-DE", {2026, 12, 23, 14, 5, 9}, "23.12.2026 14:05:09"},
      {"et-EE", {2027, 1, 2, 0, 0, 59}, "02.01.2027 00:00:59"},
      {"en-US", {2027, 1, 2, 0, 0, 59}, "1/2/2027 12:00:59 AM"},
      {"de-DE", {2027, 1, 2, 0, 0, 59}, "02.01.2027 00:00:59"},
  };
  for (const DateCase& c : dates) EXPECT_EQ(SimCulture(c.culture).FormatDateTime(c.t), c.text) << c.culture;
}

TEST(CultureTest, DateTextFollowsEachTimeAndALaterChangeOfLocale) {
  SimCulture culture("et-EE");
  EXPECT_EQ(culture.FormatDateTime({2026, 12, 23, 14, 5, 9}), "23.12.2026 14:05:09");
  EXPECT_EQ(culture.FormatDateTime({2027, 11, 12, 3, 4, 5}), "12.11.2027 03:04:05");
  culture.SetLocale("en-US");
  EXPECT_EQ(culture.FormatDateTime({2026, 12, 23, 14, 5, 9}), "12/23/2026 2:05:09 PM");
}

// `--culture` takes only a culture of this list, in both builds: the ones the tours are played
// under must be on it, and a made-up one must not.
TEST(CultureTest, KnownCulturesNameTheCommonOnes) {
  const std::vector<std::string> known = culture::KnownCultures();
  for (const char* name : {"et-EE", "en-US", "de-DE", "de", "et"}) {
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
  }
  for (const char* name : {"xx-YY", "", "et_EE"}) {
    EXPECT_EQ(std::find(known.begin(), known.end(), name), known.end()) << name;
  }
}

// The quick check `--culture` makes says what the list says, "_" taken for "-".
TEST(CultureTest, TheQuickCheckAgreesWithTheList) {
  const std::vector<std::string> known = culture::KnownCultures();
  for (const std::string& name : known) EXPECT_TRUE(culture::IsKnownCulture(name)) << name;
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {{"et-EE", true},  {"et_EE", true},    {"de", true},   {"en-US", true},
                        {"xx-YY", false}, {"", false},        {"et-", false}, {"ET-EE", false},
                        {"et-ee", false}, {"et-EE-x", false}, {"-EE", false}, {"e", false}};
  for (const Case& c : cases) {
    std::string dashed = c.name;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    EXPECT_EQ(std::find(known.begin(), known.end(), dashed) != known.end(), c.known) << c.name;
    EXPECT_EQ(culture::IsKnownCulture(c.name), c.known) << c.name;
  }
}

}  // namespace
}  // namespace rada
