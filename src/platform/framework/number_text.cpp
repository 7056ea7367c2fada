/*
 * Reads and writes numbers as edit text, independent of the user's locale. Both parsers trim
 * blanks, check the entire remaining text and store a value only on success, so the caller's old
 * value survives bad input.
 */
#include "platform/framework/number_text.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace framework {
namespace {

// A fixed set, unlike isspace, which depends on the locale and is undefined for most negative char
// values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text between leading and trailing blanks.
std::string_view Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  // The view points into `text`, which must outlive it. Text of blanks alone gives an empty view.
  return std::string_view(text).substr(begin, end - begin);
}

}  // namespace

bool ParseExchangeInt(const std::string& text, int* value) {
  std::string_view body = Trimmed(text);
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return false;
  std::int64_t magnitude = 0;
  for (const char c : body) {
    if (!IsDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
    // The extra one lets 2147483648 through so that -2147483648 can be read; without the minus it
    // is refused below. Stopping here also keeps long digit strings from overflowing the 64-bit
    // value.
    if (magnitude > static_cast<std::int64_t>(INT_MAX) + 1) return false;
  }
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result > INT_MAX || result < INT_MIN) return false;
  *value = static_cast<int>(result);
  return true;
}

bool ParseExchangeDouble(const std::string& text, double* value) {
  const std::string_view body = Trimmed(text);
  // Check the shape first: from_chars alone would take "inf", "nan" and hexadecimal forms.
  std::size_t i = 0;
  if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < body.size() && IsDigit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && IsDigit(body[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass but "." does not.
  if (digits == 0) return false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < body.size() && IsDigit(body[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != body.size()) return false;
  // Read in the C locale, so that the point is "." whatever the user's locale says.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // strtod_l needs a terminating zero, which a view does not guarantee.
  const std::string copy(body);
  char* end = nullptr;
  const double parsed = strtod_l(copy.c_str(), &end, c_locale);
  if (end != copy.c_str() + copy.size()) return false;
  // 1e999 has a valid shape but overflows to infinity.
  if (!std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

std::string FormatExchangeDouble(double value) {
  char buffer[64];
  // Fifteen digits hide binary rounding: the sum 0.1 + 0.2 shows as 0.3. A long result such as
  // -1.23456789012345e-308 takes 22 characters, well within the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                    std::chars_format::general, 15);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

}  // namespace framework
