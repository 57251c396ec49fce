#pragma once
// The few C++20 library pieces that not every standard library of ours has: coroutines (the
// WebAssembly toolchain's libc++ has them only as <experimental/coroutine>), bit casts, and
// floating-point text. Numbers are written with fmt's shortest round-trip digits and read with
// fast_float in every build, so the desktop and the browser print and read them alike.

#include <charconv>
#include <system_error>

#if __has_include(<coroutine>) && defined(__cpp_impl_coroutine)
#include <coroutine>
namespace rada::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rada::coro
#else
#include <experimental/coroutine>
namespace rada::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rada::coro
#endif

namespace rada {

// The object representation of `from` as a `To` of the same size, as std::bit_cast.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
  return __builtin_bit_cast(To, from);
}

// How ToChars lays out a number's shortest digits: Shortest as std::to_chars(first, last, value)
// does, the shorter of fixed ("0.25", "123456792") and scientific ("1e+20", "1e-05"), fixed
// when both are as long; Fixed never with an exponent ("0.00001"); Scientific always with one.
enum class NumberLayout { Shortest, Fixed, Scientific };

// The shortest text that reads back as the same value, as std::to_chars writes it. A whole number
// past its shortest digits is written exactly in fixed layout ("16199999488" for 1.62e10f).
// Infinities and NaN are "inf", "-inf", "nan". Allocates nothing; value_too_large when
// [first, last) cannot hold the text.
std::to_chars_result ToChars(char* first, char* last, float value, NumberLayout layout = NumberLayout::Shortest);
std::to_chars_result ToChars(char* first, char* last, double value, NumberLayout layout = NumberLayout::Shortest);

// Reads a decimal number ("-1.5", "2e-3") from the start of [first, last) as std::from_chars does:
// no leading "+" or blanks; invalid_argument when no number starts there; result_out_of_range,
// `value` unchanged, when the number is finite but rounds to an infinity or, being non-zero, to
// zero. Otherwise `value` is the nearest float or double.
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// Whether the descriptor (0, 1 or 2 in the WebAssembly build) is a terminal, as isatty: under
// node the real stream is asked, not the runtime's own.
bool IsTerminal(int fd);

// Renames `from` in the folder `fromFd` to `to` in `toFd` unless `to` exists (renameat2 with
// RENAME_NOREPLACE): 0 or an errno value (EEXIST when `to` exists; EINVAL on a file system
// without it). Where the libc has no such rename (WebAssembly) a look for `to` comes first.
int RenameNoReplaceAt(int fromFd, const char* from, int toFd, const char* to);

}  // namespace rada
