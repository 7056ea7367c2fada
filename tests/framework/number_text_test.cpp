/*
 * Pins down, by tables of cases, how the text of a control becomes an int or a double and how a
 * double becomes text again. The parsers report success through their return value and write
 * through the pointer on success only, so a failed exchange leaves its member as it was.
 * Formatting goes the other way, with at most 15 significant digits.
 */
#include "platform/framework/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrameworkNumberText, IntegersTakeBlanksAndSignButNothingElse) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  static constexpr Case kCases[] = {
      {"12", true, 12},          {" -3 ", true, -3},         {"+7", true, 7},
      {"\t5\t", true, 5},        {"0", true, 0},             {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},                {"2147483648", false, 0},
      {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
      {"", false, 0},            {"  ", false, 0},           {"-", false, 0},
      {"1 2", false, 0},         {"12a", false, 0},          {"abc", false, 0},
      {"0x10", false, 0},        {"--1", false, 0},          {"- 1", false, 0},
      {"1.0", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // No accepted row has this value, so finding it afterwards shows that nothing was written.
    // "2147483648", one above the largest int, fails and leaves -99 instead of wrapping round.
    int value = -99;
    EXPECT_EQ(framework::ParseExchangeInt(c.text, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -99);
  }
}

TEST(FrameworkNumberText, DoublesAreDecimalAndFinite) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // The two ends of the range differ: "1e-400" is too small for a double and is accepted as 0,
  // while "1e999" is too large and is refused, as the text "inf" is.
  static constexpr Case kCases[] = {
      {"12.5", true, 12.5}, {" -0.5 ", true, -0.5}, {".5", true, 0.5},   {"5.", true, 5.0},
      {"1e3", true, 1000},  {"1E-2", true, 0.01},   {"+3", true, 3},     {"-180", true, -180},
      {"1e-400", true, 0},  {"", false, 0},         {"abc", false, 0},   {"1e", false, 0},
      {"1.2.3", false, 0},  {"inf", false, 0},      {"nan", false, 0},   {"0x10", false, 0},
      {"1e999", false, 0},  {"1,5", false, 0},      {".", false, 0},     {"1 0", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    double value = -99;
    EXPECT_EQ(framework::ParseExchangeDouble(c.text, &value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99);
  }
}

TEST(FrameworkNumberText, DoublesShowWithFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // 123456789012345678 has 18 digits; keeping 15 rounds 1.23456789012345678 up to
  // 1.23456789012346. For 0.1 the binary error lies beyond the 15th digit and trailing zeros are
  // dropped, which leaves "0.1".
  static const Case kCases[] = {
      {0.0, "0"},     {12.5, "12.5"},   {-180.0, "-180"},          {0.1, "0.1"},
      {1e20, "1e+20"}, {1.0 / 3, "0.333333333333333"}, {123456789012345678.0, "1.23456789012346e+17"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(framework::FormatExchangeDouble(c.value), c.text);
  }
}

}  // namespace
