// Our number text against the standard library's, where it has std::to_chars for floats: the
// desktop's output must stay exactly what it was.
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

#include "platform/Compat.h"

namespace rada {
namespace {

template <class T>
void ExpectSameText(T v) {
  // In the fixed layout a double can run past 300 characters, as the largest one has 309 digits,
  // so 400 leaves room for the sign too.
  char ours[400];
  char theirs[400];
  const auto a = ToChars(ours, ours + sizeof ours, v);
  const auto b = std::to_chars(theirs, theirs + sizeof theirs, v);
  ASSERT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr));
  const auto c = ToChars(ours, ours + sizeof ours, v, NumberLayout::Scientific);
  const auto d = std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::scientific);
  ASSERT_EQ(std::string(ours, c.ptr), std::string(theirs, d.ptr));
  const auto e = ToChars(ours, ours + sizeof ours, v, NumberLayout::Fixed);
  const auto f = std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::fixed);
  // The fixed texts are compared where the library managed to write one; after an error there is
  // no text to compare with.
  if (f.ec == std::errc()) {
    ASSERT_EQ(std::string(ours, e.ptr), std::string(theirs, f.ptr));
  }

  T read = 0;
  T stdRead = 0;
  // Both readers get the same characters, so they must agree on the error and on where they stop.
  const auto g = FromChars(ours, a.ptr, read);
  const auto h = std::from_chars(ours, a.ptr, stdRead);
  ASSERT_EQ(g.ec, h.ec);
  ASSERT_EQ(g.ptr, h.ptr);
  // A NaN differs from itself, so read == read leaves it out; ASSERT_EQ would fail on two NaNs.
  if (g.ec == std::errc() && read == read) {
    ASSERT_EQ(read, stdRead);
  }
}

TEST(NumberTextStd, WritesAndReadsAsStdToCharsAndFromChars) {
  // The fixed seed gives the same numbers in each run, so a failure can be repeated.
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 50000; ++i) {
    // Random bits rather than random values make small and large exponents equally likely, and let
    // subnormals, infinities and NaNs come up.
    ExpectSameText(BitCast<float>(static_cast<uint32_t>(random())));
    ExpectSameText(BitCast<double>(static_cast<uint64_t>(random())));
  }
  for (const float v : {0.0f, -0.0f, 1.0f, 0.1f, 1e-45f, 16777216.0f, 0.0001f, 1e20f, 123456.79f}) ExpectSameText(v);
}

}  // namespace
}  // namespace rada
