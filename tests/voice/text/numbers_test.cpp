/*
 * Pins the exact English wording produced for whole numbers, ordinals, years, clock times and
 * month names. Each test walks its own table of inputs and expected readings with EXPECT_EQ, so
 * one bad row is reported and the rest still run. The rows share no state and their order does not
 * matter. Input that cannot be read has two outcomes here: times and months give nullopt, while
 * large cardinals and ordinals fall back to digits.
 */
#include "voice/text/numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace app_lib::voice::text {
namespace {

// Words stop at 999999; from 1000000 up to the 64-bit maximum the plain digits come back. "and"
// goes before a final part below one hundred, so 2005 has it, but 20100 ends in a whole hundred
// and does not.
TEST(Cardinal, ReadsNumbersBelowAMillionAsWords) {
  struct Case {
    std::uint64_t n;
    const char* words;
  };
  const Case cases[] = {
      {0, "zero"},
      {7, "seven"},
      {19, "nineteen"},
      {20, "twenty"},
      {42, "forty-two"},
      {100, "one hundred"},
      {105, "one hundred and five"},
      {999, "nine hundred and ninety-nine"},
      {1000, "one thousand"},
      {2005, "two thousand and five"},
      {1234, "one thousand two hundred and thirty-four"},
      {20100, "twenty thousand one hundred"},
      {999999, "nine hundred and ninety-nine thousand nine hundred and ninety-nine"},
      {1000000, "1000000"},
      {1500000, "1500000"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(cardinal(c.n), c.words) << c.n;
}

// The last word may be the second half of a hyphenated one: 21 is "twenty-first". Above the word
// range the digits take a plain "th".
TEST(Ordinal, ChangesOnlyTheLastWord) {
  struct Case {
    std::uint64_t n;
    const char* words;
  };
  const Case cases[] = {
      {0, "zeroth"},
      {1, "first"},
      {2, "second"},
      {3, "third"},
      {4, "fourth"},
      {5, "fifth"},
      {8, "eighth"},
      {9, "ninth"},
      {12, "twelfth"},
      {20, "twentieth"},
      {21, "twenty-first"},
      {99, "ninety-ninth"},
      {100, "one hundredth"},
      {103, "one hundred and third"},
      {1000, "one thousandth"},
      {1001, "one thousand and first"},
      {1500000, "1500000th"},
  };
  for (const auto& c : cases) EXPECT_EQ(ordinal(c.n), c.words) << c.n;
}

// 1905 splits into 19 and 05, and a single-digit second half gets "oh"; 1900 has no second half
// and takes "hundred". 1100 and 2099 are the outer edges of pair reading. 1066, 2100 and the years
// 2000 and 2005 read as cardinals, and pairs resume by 2010.
TEST(Year, ReadsInPairsBetween1100And2099OutsideTheTwoThousands) {
  struct Case {
    std::uint64_t n;
    const char* words;
  };
  const Case cases[] = {
      {1999, "nineteen ninety-nine"},
      {2010, "twenty ten"},
      {2025, "twenty twenty-five"},
      {1905, "nineteen oh five"},
      {1900, "nineteen hundred"},
      {2005, "two thousand and five"},
      {2000, "two thousand"},
      {1066, "one thousand and sixty-six"},
      {1100, "eleven hundred"},
      {2099, "twenty ninety-nine"},
      {2100, "two thousand one hundred"},
      {0, "zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(year(c.n), c.words) << c.n;
}

TEST(Clock, ReadsTimesOfDayAndRefusesImpossibleOnes) {
  struct Case {
    std::uint64_t hour, minute;
    // Without a suffix the hour is on the 24-hour clock: 15 is three P M, 0 is valid and 24 is
    // refused. With one it is on the 12-hour clock, so both 0 and 13 are refused.
    std::optional<std::string_view> suffix;
    // nullopt means the time must be refused, as for minute 60 with or without a suffix.
    std::optional<std::string> reading;
  };
  const Case cases[] = {
      {15, 30, std::nullopt, "three thirty P M"},
      {0, 30, std::nullopt, "twelve thirty A M"},
      {3, 5, "pm", "three oh five P M"},
      {12, 0, "am", "midnight"},
      {12, 0, "pm", "midday"},
      {12, 45, "pm", "twelve forty-five P M"},
      {13, 0, "pm", std::nullopt},
      {0, 0, "am", std::nullopt},
      {0, 0, std::nullopt, "midnight"},
      {12, 0, std::nullopt, "midday"},
      {23, 59, std::nullopt, "eleven fifty-nine P M"},
      {24, 0, std::nullopt, std::nullopt},
      {9, 60, std::nullopt, std::nullopt},
      {9, 60, "am", std::nullopt},
      {7, 15, "P.M", "seven fifteen P M"},
      {11, 0, "AM", "eleven A M"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clock(c.hour, c.minute, c.suffix), c.reading)
        << c.hour << ":" << c.minute << " " << c.suffix.value_or("none");
  }
}

// Trailing dots are ignored, even two of them, but a lone "." leaves no name to match. "Marc"
// shows that a longer word starting with an abbreviation is not accepted.
TEST(MonthName, TakesFullNamesAndAbbreviationsWithExactCase) {
  struct Case {
    const char* text;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"Jan", "January"},    {"January", "January"}, {"Mar.", "March"},      {"May", "May"},
      {"Jun", "June"},       {"Sept", "September"},  {"Sep.", "September"},  {"Dec..", "December"},
      {"mar", std::nullopt}, {"MAR", std::nullopt},  {"Marc", std::nullopt}, {".", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(month_name(std::string_view(c.text)), c.name) << c.text;
  // Month numbers count from 1, so 1 and 12 are the edges and 0 and 13 fall just outside. The
  // explicit type selects the numeric form rather than the text one.
  EXPECT_EQ(month_name(std::uint64_t{1}), "January");
  EXPECT_EQ(month_name(std::uint64_t{12}), "December");
  EXPECT_EQ(month_name(std::uint64_t{0}), std::nullopt);
  EXPECT_EQ(month_name(std::uint64_t{13}), std::nullopt);
}

// Unlike cardinal, number_words keeps using words past a million and takes negatives. The minimum
// is the hard row: its magnitude is one more than the maximum, so negating it as a signed 64-bit
// value would overflow. Only a final group below one hundred gets a leading "and": 1000005 has it,
// the "thirty-six billion" in the middle does not.
TEST(NumberWords, SpellsTheWholeSigned64BitRange) {
  struct Case {
    std::int64_t n;
    const char* words;
  };
  const Case cases[] = {
      {0, "zero"},
      {-5, "minus five"},
      {1000, "one thousand"},
      {1234, "one thousand two hundred and thirty-four"},
      {1000000, "one million"},
      {1000005, "one million and five"},
      {1500000, "one million five hundred thousand"},
      {3000000000, "three billion"},
      {std::numeric_limits<std::int64_t>::max(),
       "nine quintillion two hundred and twenty-three quadrillion three hundred and seventy-two "
       "trillion thirty-six billion eight hundred and fifty-four million seven hundred and "
       "seventy-five thousand eight hundred and seven"},
      {std::numeric_limits<std::int64_t>::min(),
       "minus nine quintillion two hundred and twenty-three quadrillion three hundred and "
       "seventy-two trillion thirty-six billion eight hundred and fifty-four million seven "
       "hundred and seventy-five thousand eight hundred and eight"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_words(c.n), c.words) << c.n;
}

}  // namespace
}  // namespace app_lib::voice::text
