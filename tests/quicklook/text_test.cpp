/*
 * Checks the text helpers: UTF-8 repair, removal of control characters, trimming and strict
 * decimal parsing.
 */
#include "quicklook/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ql = app_lib::quicklook;

namespace {

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
  // The last two rows are a value above U+10FFFF and an overlong form; each of their bytes becomes
  // its own replacement character.
  const std::pair<std::string, std::string> cases[] = {
      {"plain \u00E9\U0001F600", "plain \u00E9\U0001F600"},
      {"\xff", "\uFFFD"},
      {"a\xc3", "a\uFFFD"},
      {"\xe2\x82x", "\uFFFDx"},                // one maximal part, one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xc0\xaf", "\uFFFD\uFFFD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ql::to_text(in), out);
}

TEST(Text, StripControls) {
  // The literal is split after \x7f because c is a hex digit and would join the escape. Its length
  // is passed explicitly below, since the embedded zero would otherwise end the string.
  const char raw[] =
      "a\0b\x01\t\n\r\x1f\x7f"
      "c\u0085\u009f\u00a0d";
  EXPECT_EQ(ql::strip_controls(std::string(raw, sizeof raw - 1)), "ab\t\n\rc\u00a0d");
}

TEST(Text, TrimIsUnicodeAware) {
  EXPECT_EQ(ql::trim("\u00A0 \t x y \u3000\u2028"), "x y");
  EXPECT_EQ(ql::trim("   "), "");
  EXPECT_EQ(ql::trim_end(" x \u0085"), " x");
  EXPECT_EQ(ql::trim("\u00E9"), "\u00E9");
}

TEST(Text, ParseDecimal) {
  // The whole string must be a number; exponents too large give infinity and too small give zero.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1024", 1024.0},      {"-1.5", -1.5},       {"+.5", 0.5},          {"5.", 5.0},
      {"1e3", 1000.0},       {"2E-1", 0.2},        {"", std::nullopt},    {".", std::nullopt},
      {"1e", std::nullopt},  {" 1", std::nullopt}, {"1px", std::nullopt}, {"0x10", std::nullopt},
      {"inf", std::nullopt}, {"1e999", HUGE_VAL},  {"1e-999", 0.0},
  };
  for (const auto& [in, value] : cases) EXPECT_EQ(ql::parse_decimal(in), value) << in;
}

}  // namespace
