/*
 * Checks the writing and reading of numbers as text against tables of expected strings, error
 * codes and end positions, without needing the standard library's own float conversion. Writing
 * goes through one helper that turns an error into a word no number can produce, so a table row
 * compares plain strings. Reading calls the parser directly, because the tests also look at where
 * it stopped and at what it left in the output. The last test joins the two directions: it writes
 * a float in the three layouts and expects the same bits back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/Compat.h"

namespace rada {
namespace {

std::string Text(float v, NumberLayout layout = NumberLayout::Shortest) {
  // 64 characters hold a float in the layouts used here: the largest takes 39 digits in the fixed
  // layout, and the smallest ones stay below 50 characters.
  char buf[64];
  const auto [end, ec] = ToChars(buf, buf + sizeof buf, v, layout);
  // The text is built from the returned end, so the writer need not put a terminating zero.
  return ec == std::errc() ? std::string(buf, end) : "error";
}

TEST(NumberText, ShortestDigitsInTheLayoutOfTheStandardLibrary) {
  struct Case {
    float value;
    NumberLayout layout;
    const char* text;
  };
  const float max = std::numeric_limits<float>::max();
  const Case cases[] = {
      {0.25f, NumberLayout::Shortest, "0.25"},
      {-1234.5f, NumberLayout::Shortest, "-1234.5"},
      {0.0001f, NumberLayout::Shortest, "1e-04"},  // as short as "0.0001" would be one more
      {0.001f, NumberLayout::Shortest, "0.001"},
      {1e6f, NumberLayout::Shortest, "1e+06"},
      {123456792.0f, NumberLayout::Shortest, "123456792"},  // a whole number past its digits: exact
      {1.62e10f, NumberLayout::Shortest, "1.62e+10"},
      {1e-45f, NumberLayout::Shortest, "1e-45"},
      {max, NumberLayout::Shortest, "3.4028235e+38"},
      {-0.0f, NumberLayout::Shortest, "-0"},
      {std::numeric_limits<float>::infinity(), NumberLayout::Shortest, "inf"},
      {-std::numeric_limits<float>::infinity(), NumberLayout::Shortest, "-inf"},
      {std::nanf(""), NumberLayout::Shortest, "nan"},
      {1e-5f, NumberLayout::Fixed, "0.00001"},
      {1.62e10f, NumberLayout::Fixed, "16199999488"},
      {max, NumberLayout::Fixed, "340282346638528859811704183484516925440"},
      {12.5f, NumberLayout::Fixed, "12.5"},
      {12.5f, NumberLayout::Scientific, "1.25e+01"},
      {3.0f, NumberLayout::Scientific, "3e+00"},
      {0.0f, NumberLayout::Scientific, "0e+00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.value, c.layout), c.text) << c.text;

  // Too little room is an error, never a cut-off number.
  char small[4];
  // "0.125" needs five characters and the buffer has four; "0.25" fills it exactly, which shows
  // that no room is kept for a terminating zero.
  EXPECT_EQ(ToChars(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
  EXPECT_EQ(ToChars(small, small + sizeof small, 0.25f).ec, std::errc());
}

TEST(NumberText, ReadsAsTheStandardLibraryReads) {
  struct Case {
    const char* text;
    std::errc ec;
    size_t used;  // characters read
    float value;  // when read
  };
  const Case cases[] = {
      {"-1.5", std::errc(), 4, -1.5f},
      {"2e-3x", std::errc(), 4, 0.002f},
      {"3.4028235e38", std::errc(), 12, std::numeric_limits<float>::max()},
      {"1e-40", std::errc(), 5, 1e-40f},  // subnormal, not out of range
      {"0e999", std::errc(), 5, 0.0f},
      {"3.4028236e38", std::errc::result_out_of_range, 12, 0},
      {"1e-50", std::errc::result_out_of_range, 5, 0},
      {"+1", std::errc::invalid_argument, 0, 0},
      {" 1", std::errc::invalid_argument, 0, 0},
      {"", std::errc::invalid_argument, 0, 0},
      {"e5", std::errc::invalid_argument, 0, 0},
  };
  for (const Case& c : cases) {
    float value = 7;  // left alone on an error
    const auto [ptr, ec] = FromChars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(ec, c.ec) << c.text;
    // For text that is no number the table's count of 0 is not compared; the other rows, out of
    // range included, must report the whole number as read. So "2e-3x" stops after 4 characters,
    // before the x.
    if (c.ec != std::errc::invalid_argument) {
      EXPECT_EQ(static_cast<size_t>(ptr - c.text), c.used) << c.text;
    }
    EXPECT_EQ(value, c.ec == std::errc() ? c.value : 7.0f) << c.text;
  }
  double d = 0;
  const char* text = "0.1";
  EXPECT_EQ(FromChars(text, text + 3, d).ec, std::errc());
  // This would fail if the double were read by way of a float, since 0.1f widened to double is not
  // 0.1.
  EXPECT_EQ(d, 0.1);
}

TEST(NumberText, EveryFloatReadsBackExactly) {
  // Bit patterns spread over every exponent; each text reads back to the same float.
  for (uint32_t bits = 1; bits < 0x7f800000u; bits += 0x00012345u) {
    const float v = BitCast<float>(bits);
    for (const NumberLayout layout : {NumberLayout::Shortest, NumberLayout::Fixed, NumberLayout::Scientific}) {
      const std::string text = Text(v, layout);
      float back = 0;
      const auto [ptr, ec] = FromChars(text.data(), text.data() + text.size(), back);
      ASSERT_EQ(ec, std::errc()) << text;
      ASSERT_EQ(ptr, text.data() + text.size()) << text;
      // Comparing the bits demands the very same float, with no tolerance for a neighbouring one.
      ASSERT_EQ(BitCast<uint32_t>(back), bits) << text;
    }
  }
}

}  // namespace
}  // namespace rada
