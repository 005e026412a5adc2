/*
 * Checks trimming of Unicode white space, UTF-8 validation and the replacement of broken bytes.
 */
#include "text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in, want;
  };
  // Literals are split where a hex digit follows an escape, since the escape would otherwise
  // swallow the letter a.
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\r a \r\n", "a"},
      {"\xC2\x85\xC2\xA0"
       "a\xE2\x80\x80\xE2\x80\xA8\xE3\x80\x80",
       "a"},  // NEL, NBSP, en quad…
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // zero-width space is not white space
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF ", "a\xFF"},
      {"", ""},
      {" \xE3\x80\x80 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(app_lib::text::trim(c.in), c.want) << c.in;
}

TEST(Text, Utf8ValidityAndLossyConversion) {
  EXPECT_TRUE(app_lib::text::is_utf8("plain \xC3\xA9 \xF0\x9F\x93\x9A"));
  EXPECT_TRUE(app_lib::text::is_utf8(std::string("a\0b", 3)));
  // In turn: a byte UTF-8 never uses, an overlong form, a surrogate, a value above U+10FFFF and a
  // cut-off sequence.
  for (const char* bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
    EXPECT_FALSE(app_lib::text::is_utf8(bad)) << bad;
  EXPECT_EQ(app_lib::text::to_utf8_lossy("/home/d\xFFocs"), "/home/d\xEF\xBF\xBDocs");
  // Both bytes of the cut-off sequence become a single U+FFFD.
  EXPECT_EQ(app_lib::text::to_utf8_lossy("a\xE2\x82"
                                         "b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
