#include "platform/Compat.h"

#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// emscripten's isatty says yes for its own standard streams whatever they lead to; node knows.
// clang-format off
EM_JS(int, rada_is_terminal, (int fd), {
  try {
    return require("tty").isatty(fd) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on
#endif

namespace rada {
namespace {

// The shortest decimal digits that read back as a finite, non-zero value: `digits` "15" and
// `exponent` 2 stand for 1.5 × 10^2. No leading or trailing zeros.
struct Shortest {
  char digits[32];
  int count = 0;
  int exponent = 0;
};

// fmt writes the shortest digits as "123.45", "0.0001", "100000" or "1.5e+20"; only the digits and
// the decimal exponent are kept, so the layout below is ours.
template <class T>
Shortest ShortestOf(T magnitude) {
  char text[64];
  const auto written = fmt::format_to_n(text, sizeof text, "{}", magnitude);
  const char* end = written.out;
  Shortest out;
  int beforePoint = 0;
  bool seenPoint = false;
  int leadingZeros = 0;
  const char* p = text;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenPoint) ++beforePoint;
    if (out.count == 0 && *p == '0') {
      ++leadingZeros;
      continue;
    }
    out.digits[out.count++] = *p;
  }
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  int written10 = 0;  // "e+20", "e-05"
  if (p != end) {
    const bool negative = p + 1 != end && p[1] == '-';
    for (p += 2; p < end; ++p) written10 = written10 * 10 + (*p - '0');
    if (negative) written10 = -written10;
  }
  out.exponent = beforePoint - 1 - leadingZeros + written10;
  return out;
}

int DecimalDigits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Lengths without the sign.
int ScientificLength(const Shortest& s) {
  const int exponentDigits = std::max(2, DecimalDigits(std::abs(s.exponent)));
  return s.count + (s.count > 1 ? 1 : 0) + 2 + exponentDigits;
}

int FixedLength(const Shortest& s) {
  if (s.exponent < 0) return s.count + 1 - s.exponent;  // "0.00" + digits
  return s.count > s.exponent + 1 ? s.count + 1 : s.exponent + 1;
}

class Writer {
 public:
  Writer(char* first, char* last) : at_(first), last_(last) {}
  void Put(char c) {
    if (at_ != last_) *at_++ = c;
  }
  void Put(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Repeat(char c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
  char* at() const { return at_; }

 private:
  char* at_;
  char* last_;
};

template <class T>
std::to_chars_result Write(char* first, char* last, T value, NumberLayout layout) {
  const bool negative = std::signbit(value);
  const auto room = static_cast<size_t>(last - first);
  auto whole = [&](const char* text) -> std::to_chars_result {
    const size_t n = std::strlen(text);
    if (n > room) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc()};
  };
  if (std::isnan(value)) return whole(negative ? "-nan" : "nan");
  if (std::isinf(value)) return whole(negative ? "-inf" : "inf");
  if (value == 0) {
    if (layout == NumberLayout::Scientific) return whole(negative ? "-0e+00" : "0e+00");
    return whole(negative ? "-0" : "0");
  }

  const T magnitude = std::abs(value);
  const Shortest s = ShortestOf(magnitude);
  const bool fixed =
      layout == NumberLayout::Fixed || (layout == NumberLayout::Shortest && FixedLength(s) <= ScientificLength(s));
  const int length = (negative ? 1 : 0) + (fixed ? FixedLength(s) : ScientificLength(s));
  if (static_cast<size_t>(length) > room) return {last, std::errc::value_too_large};

  Writer out(first, last);
  if (negative) out.Put('-');
  if (!fixed) {
    out.Put(s.digits[0]);
    if (s.count > 1) {
      out.Put('.');
      out.Put(s.digits + 1, static_cast<size_t>(s.count - 1));
    }
    out.Put('e');
    out.Put(s.exponent < 0 ? '-' : '+');
    char exponent[8];
    const auto e = fmt::format_to_n(exponent, sizeof exponent, "{:02}", std::abs(s.exponent));
    out.Put(exponent, static_cast<size_t>(e.out - exponent));
    return {out.at(), std::errc()};
  }
  if (s.exponent >= s.count - 1) {
    // A whole number past its shortest digits is written exactly ("16199999488" for 1.62e10f),
    // which has as many digits as the padded form.
    if (std::trunc(magnitude) == magnitude) {
      const auto w = fmt::format_to_n(out.at(), static_cast<size_t>(last - out.at()), "{:.0f}", magnitude);
      return {w.out, std::errc()};
    }
    out.Put(s.digits, static_cast<size_t>(s.count));
    out.Repeat('0', s.exponent + 1 - s.count);
    return {out.at(), std::errc()};
  }
  if (s.exponent >= 0) {
    out.Put(s.digits, static_cast<size_t>(s.exponent + 1));
    out.Put('.');
    out.Put(s.digits + s.exponent + 1, static_cast<size_t>(s.count - s.exponent - 1));
    return {out.at(), std::errc()};
  }
  out.Put("0.", 2);
  out.Repeat('0', -s.exponent - 1);
  out.Put(s.digits, static_cast<size_t>(s.count));
  return {out.at(), std::errc()};
}

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
  T parsed{};
  const fast_float::from_chars_result r = fast_float::from_chars(first, last, parsed);
  if (r.ec != std::errc()) return {r.ptr, r.ec};
  if (std::isinf(parsed)) {
    // "inf" and "infinity" are read as such; a finite number that rounds to infinity is out of range.
    const char* p = first != r.ptr && *first == '-' ? first + 1 : first;
    if (p == r.ptr || (*p != 'i' && *p != 'I')) return {r.ptr, std::errc::result_out_of_range};
  }
  if (parsed == 0) {
    for (const char* p = first; p != r.ptr && *p != 'e' && *p != 'E'; ++p) {
      if (*p >= '1' && *p <= '9') return {r.ptr, std::errc::result_out_of_range};
    }
  }
  value = parsed;
  return {r.ptr, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float value, NumberLayout layout) {
  return Write(first, last, value, layout);
}

std::to_chars_result ToChars(char* first, char* last, double value, NumberLayout layout) {
  return Write(first, last, value, layout);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) { return Read(first, last, value); }

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Read(first, last, value);
}

bool IsTerminal(int fd) {
#ifdef __EMSCRIPTEN__
  return rada_is_terminal(fd) != 0;
#else
  return ::isatty(fd) != 0;
#endif
}

int RenameNoReplaceAt(int fromFd, const char* from, int toFd, const char* to) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
  // No such rename (emscripten's libc), and its file systems have no hard links either: a look
  // first, then the rename. Not atomic against a second process; the data folder's lock keeps
  // other runs out.
  struct stat st {};
  if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
#endif
}

}  // namespace rada
